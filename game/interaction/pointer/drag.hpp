// SPDX-License-Identifier: MIT
#pragma once

#include "engine/core/math.hpp"
#include "engine/input/pointer_events.hpp"

namespace Brindlecove {

class Drag {
public:
    // Pointer movement since its last event as it would be on a screen 2160
    // pixels high, so a drag turns a knob equally far on every display.
    [[nodiscard]] static Core::Vec2 NormalizedDelta(const Input::PointerEventData& eventData) noexcept;
};

} // namespace Brindlecove
