// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <functional>
#include <string_view>

namespace Brindlecove::MainMenu {

// The furthest save point reached on this device, as the starting-level
// chooser needs it: 0 (Intro) to 4 (Cutscene5), the order of the save points.
// By default it is read from the stored preference "ReachedSavePoint" the
// way the save manager stores it; a game that has its save manager installs
// it as the source instead.
inline constexpr std::string_view ReachedSavePointKey = "ReachedSavePoint";
inline constexpr std::array<std::string_view, 5> SavePointNames{"Intro", "Cutscene2", "Cutscene3", "Cutscene4", "Cutscene5"};

[[nodiscard]] int ReachedSavePointIndex();
// Null goes back to the stored preference.
void SetReachedSavePointSource(std::function<int()> source);

// The preference reader on its own: the default "Intro" when absent; an
// unrecognised or wrongly cased name logs "Failed parsing save point enum"
// and counts as Intro.
[[nodiscard]] int ReadReachedSavePointPreference();

} // namespace Brindlecove::MainMenu
