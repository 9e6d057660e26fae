// SPDX-License-Identifier: MIT
#include "game/services/display_targets.hpp"

#include "engine/core/game_object.hpp"

namespace Brindlecove {

// Reads and writes the local position of the object behind a handle; when the object is gone,
// reading gives a default vector and writing does nothing.
Core::Vec2 TransformAnchoredPosition::GetAnchoredPosition() const {
    const Core::GameObject* o = _object.Get();
    return o ? o->GetTransform().LocalPosition() : Core::Vec2{};
}

void TransformAnchoredPosition::SetAnchoredPosition(Core::Vec2 position) {
    if (Core::GameObject* o = _object.Get()) o->GetTransform().SetLocalPosition(position);
}

} // namespace Brindlecove
