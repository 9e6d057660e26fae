// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

namespace Brindlecove::Schema {

// The two values of Brick.orientation; anything but Horizontal counts as vertical.
struct BrickOrientation {
    static constexpr std::string_view Horizontal = "Horizontal";
    static constexpr std::string_view Vertical = "Vertical";
};

struct MovementDirection {
    static constexpr std::string_view Up = "Up";
    static constexpr std::string_view Down = "Down";
    static constexpr std::string_view Left = "Left";
    static constexpr std::string_view Right = "Right";
    static constexpr std::string_view Stop = "Stop";
};

} // namespace Brindlecove::Schema
