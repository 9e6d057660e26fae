// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "engine/core/component.hpp"

namespace Brindlecove {

// Ordered: a larger value is further in the story.
enum class SavePoint : int { Intro = 0, Cutscene2 = 1, Cutscene3 = 2, Cutscene4 = 3, Cutscene5 = 4 };

inline constexpr std::array<std::string_view, 5> SavePointNames{"Intro", "Cutscene2", "Cutscene3", "Cutscene4",
                                                                 "Cutscene5"};

[[nodiscard]] constexpr std::string_view ToName(SavePoint point) noexcept
{
    const auto index = static_cast<std::size_t>(point);
    return index < SavePointNames.size() ? SavePointNames[index] : "Intro";
}

// Exact names only ("cutscene2" is not one).
[[nodiscard]] constexpr std::optional<SavePoint> ParseSavePoint(std::string_view name) noexcept
{
    for (std::size_t i = 0; i < SavePointNames.size(); ++i)
        if (SavePointNames[i] == name)
            return static_cast<SavePoint>(i);
    return std::nullopt;
}

// The furthest save point reached on this device (not in the game room: the
// two players may have different ones), in the device preferences.
class SaveManager {
public:
    static constexpr std::string_view ReachedSavePointKey = "ReachedSavePoint";

    // Intro when nothing is stored or the stored text is no save point name.
    [[nodiscard]] static SavePoint GetReachedSavePoint();
    // Never moves backwards; a failed write keeps the old value.
    static void TriggerSavePoint(SavePoint savePoint);
    static void Reset();
};

// Records its save point each time it becomes active.
class SavePointTrigger final : public Core::Component {
public:
    SavePoint savePointToTrigger = SavePoint::Intro;

protected:
    void OnEnable() override;
};

} // namespace Brindlecove
