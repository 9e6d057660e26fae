// SPDX-License-Identifier: MIT
#include "engine/input/input_system.hpp"

#include "engine/input/input_action.hpp"

#include <algorithm>
#include <cassert>

namespace Brindlecove::Input {

// Passes device changes and the frame tick to registered actions, which it holds as plain pointers
// without owning them. An action must therefore unregister before it dies, and this assert catches
// leftovers in debug builds. SetControl and RemoveDevice update the state first and then notify,
// so callbacks read the new values.
InputSystem::~InputSystem() {
    assert(_actions.empty() && "an input action outlived its InputSystem: destroy maps and assets first");
}

void InputSystem::SetControl(DeviceRef device, std::uint16_t control, float value, double time) {
    // The stored time never runs backwards, even if an event arrives with an older stamp; actions
    // still receive the event's own time.
    _time = std::max(_time, time);
    if (!_state.Set(device, control, value)) return;
    Notify({device.kind, control}, time);
}

void InputSystem::AddDevice(DeviceRef device) { _state.AddDevice(device); }

void InputSystem::RemoveDevice(DeviceRef device, double time) {
    _time = std::max(_time, time);
    for (ControlId released : _state.RemoveDevice(device)) Notify(released, time);
}

void InputSystem::Update(double time) {
    _time = std::max(_time, time);
    // Callbacks may enable or disable actions: work on copies and re-check membership.
    std::vector<InputAction*> pending;
    // Swapping empties the queue first, so a check requested by a callback waits for the next
    // Update.
    pending.swap(_pendingInitialCheck);
    for (InputAction* action : pending) {
        if (std::find(_actions.begin(), _actions.end(), action) != _actions.end()) action->RunInitialStateCheck(time);
    }
    const std::vector<InputAction*> snapshot = _actions;
    for (InputAction* action : snapshot) {
        if (std::find(_actions.begin(), _actions.end(), action) != _actions.end()) action->Tick(time);
    }
}

void InputSystem::Notify(ControlId control, double time) {
    // An action enabled by a callback misses the current change, and one disabled by a callback is
    // skipped.
    const std::vector<InputAction*> snapshot = _actions;
    for (InputAction* action : snapshot) {
        if (std::find(_actions.begin(), _actions.end(), action) != _actions.end()) action->OnControlChanged(control, time);
    }
}

void InputSystem::Register(InputAction& action, bool initialStateCheck) {
    // Registering again keeps the action's original place in the order.
    if (std::find(_actions.begin(), _actions.end(), &action) == _actions.end()) _actions.push_back(&action);
    if (initialStateCheck) _pendingInitialCheck.push_back(&action);
}

void InputSystem::Unregister(InputAction& action) noexcept {
    std::erase(_actions, &action);
    std::erase(_pendingInitialCheck, &action);
}

} // namespace Brindlecove::Input
