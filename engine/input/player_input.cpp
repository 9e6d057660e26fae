// SPDX-License-Identifier: MIT
#include "engine/input/player_input.hpp"

#include "engine/input/input_action_asset.hpp"

#include <stdexcept>
#include <string>

namespace Brindlecove::Input {

// Keeps a list of routes, each an action with its handler, and turns them into live subscriptions
// while the component is active. Bind records a route and, when active, subscribes it at once;
// OnEnable subscribes the whole list again, and OnDisable drops the subscriptions but keeps the
// routes. The asset must be set first, since Bind and SwitchCurrentActionMap throw without it.
void PlayerInput::Bind(std::string_view actionName, Handler handler) {
    if (!actions) throw std::logic_error("PlayerInput.actions is not set: give it the asset before binding");
    InputAction* action = actions->FindAction(actionName);
    if (!action) throw std::invalid_argument("PlayerInput: the asset has no action '" + std::string(actionName) + "'");
    _routes.push_back({action, std::move(handler)});
    if (IsActiveAndEnabled()) Subscribe(_routes.back());
}

void PlayerInput::Subscribe(const Route& route) {
    const Handler& handler = route.handler;
    _subscriptions.push_back(route.action->started.Subscribe(handler));
    _subscriptions.push_back(route.action->performed.Subscribe(handler));
    _subscriptions.push_back(route.action->canceled.Subscribe(handler));
}

void PlayerInput::SwitchCurrentActionMap(std::string_view mapName) {
    if (!actions) throw std::logic_error("PlayerInput.actions is not set");
    InputActionMap* next = actions->FindActionMap(mapName);
    if (!next) throw std::invalid_argument("PlayerInput: the asset has no map '" + std::string(mapName) + "'");
    // While inactive only _current changes, and a later OnEnable enables it. Switching to the map
    // that is already current skips the Disable.
    if (_current && _current != next && IsActiveAndEnabled()) _current->Disable();
    _current = next;
    if (IsActiveAndEnabled()) _current->Enable();
}

void PlayerInput::OnEnable() {
    if (!actions) return;
    for (const Route& route : _routes) Subscribe(route);
    // A map chosen before activation wins over defaultActionMap.
    if (!_current && !defaultActionMap.empty()) SwitchCurrentActionMap(defaultActionMap);
    if (_current) _current->Enable();
}

void PlayerInput::OnDisable() {
    _subscriptions.clear();
    if (_current) _current->Disable();
}

} // namespace Brindlecove::Input
