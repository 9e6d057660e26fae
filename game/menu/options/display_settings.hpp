// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <optional>

#include "game/menu/options/display.hpp"

namespace Brindlecove::UI {

// The display mode and size last applied in the options, kept across runs
// in their own small file, since the window itself forgets them.
struct StoredDisplay {
    EngineDisplayMode mode = EngineDisplayMode::Windowed;
    int width = 0;
    int height = 0;
};

class DisplaySettings {
public:
    // Sizes outside this range in the file are a damaged or edited file, not a screen.
    static constexpr int MinimumSide = 320;
    static constexpr int MaximumSide = 16384;

    // $XDG_CONFIG_HOME/brindlecove/display.cfg
    [[nodiscard]] static std::filesystem::path DefaultStorage();
    // None for a missing file or one that does not hold an offered mode and a sane size.
    [[nodiscard]] static std::optional<StoredDisplay> Load(const std::filesystem::path& storage);
    // False when the file could not be written.
    static bool Save(const std::filesystem::path& storage, const StoredDisplay& display);
    // Applies the stored settings to `display`; false when nothing is stored.
    static bool Restore(IDisplay& display, const std::filesystem::path& storage);
    // Restore, at most once per process (the first menu that finds a window).
    static bool RestoreOnce(IDisplay& display, const std::filesystem::path& storage = DefaultStorage());
};

} // namespace Brindlecove::UI
