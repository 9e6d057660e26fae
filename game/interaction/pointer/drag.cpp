// SPDX-License-Identifier: MIT
#include "game/interaction/pointer/drag.hpp"

namespace Brindlecove {

// Scales a pointer delta to a screen 2160 pixels high: 10 pixels at height 1080 become 20, and a
// height of zero or less leaves the delta unchanged.
Core::Vec2 Drag::NormalizedDelta(const Input::PointerEventData& eventData) noexcept
{
    const float height = eventData.screenHeight > 0.0f ? eventData.screenHeight : 2160.0f;
    return eventData.delta / (height / 2160.0f);
}

} // namespace Brindlecove
