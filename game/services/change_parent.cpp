// SPDX-License-Identifier: MIT
#include "game/services/change_parent.hpp"

#include "engine/core/game_object.hpp"

namespace Brindlecove {

// Awake, OnEnable and Start each pass their own moment to Move, which reparents the object only
// for the configured one.
void ChangeParent::Awake() { Move(ChangeParentEventFunction::OnCreate); }
void ChangeParent::OnEnable() { Move(ChangeParentEventFunction::OnActivate); }
void ChangeParent::Start() { Move(ChangeParentEventFunction::OnStart); }

void ChangeParent::Move(ChangeParentEventFunction moment) {
    // With eventFunction at OnStart, the calls from Awake and OnEnable return here.
    if (moment != eventFunction) return;
    GetGameObject().SetParent(newParent.Get(), true);
}

void RemoveParentOnEnable::OnEnable() { GetGameObject().SetParent(nullptr, true); }

} // namespace Brindlecove
