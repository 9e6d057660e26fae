// SPDX-License-Identifier: MIT
#pragma once

#include "engine/input/input_controls.hpp"
#include "engine/input/input_state.hpp"

#include <vector>

namespace Brindlecove::Input {

class InputAction;

// Owns the device state and routes control changes to enabled actions.
// Time is passed in (seconds on the caller's clock); nothing here reads a
// clock. Main thread only. Outlives every map and asset built on it.
class InputSystem {
public:
    InputSystem() = default;
    InputSystem(const InputSystem&) = delete;
    InputSystem& operator=(const InputSystem&) = delete;
    ~InputSystem();

    [[nodiscard]] const InputState& state() const noexcept { return _state; }
    // Time of the last change or Update().
    [[nodiscard]] double time() const noexcept { return _time; }

    // Sets one control of one device. Actions that read it re-evaluate, in
    // the order they were enabled. Out-of-range controls are ignored.
    void SetControl(DeviceRef device, std::uint16_t control, float value, double time);
    void SetControl(ControlId control, float value, double time) { SetControl({control.device, 0}, control.control, value, time); }
    void SetKey(Key key, bool down, double time) { SetControl(KeyControl(key), down ? 1.0f : 0.0f, time); }

    void AddDevice(DeviceRef device);
    // Controls of a removed device read zero; actions held by it release.
    void RemoveDevice(DeviceRef device, double time);

    // Once a frame: runs initial state checks of newly enabled actions and
    // the timeouts of interactions ("Tap" held too long cancels).
    void Update(double time);

    std::vector<Touch>& MutableTouches() noexcept { return _state.MutableTouches(); }

    // Called by InputAction.
    void Register(InputAction& action, bool initialStateCheck);
    void Unregister(InputAction& action) noexcept;

private:
    void Notify(ControlId control, double time);

    InputState _state;
    double _time = 0.0;
    std::vector<InputAction*> _actions;
    std::vector<InputAction*> _pendingInitialCheck;
};

} // namespace Brindlecove::Input
