// SPDX-License-Identifier: MIT
#pragma once

#include "engine/input/input_controls.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace Brindlecove::Input {

// A device of a kind: kind plus the id the platform gave it (0 for the
// keyboard, the mouse and the touchscreen; the joystick instance id for pads).
struct DeviceRef {
    DeviceKind kind = DeviceKind::Keyboard;
    int id = 0;
    [[nodiscard]] constexpr bool operator==(const DeviceRef&) const = default;
};

// A binding's reading: the value and how far it is actuated (|x| or length).
struct ControlValue {
    Vector2 value{};
    float magnitude = 0.0f;
};

struct Touch {
    int touchId = 0;  // small id, stable while the finger is down
    Vector2 position{};
    Vector2 startPosition{};
    double startTime = 0.0;
};

// Current values of every control of every connected device. Written by the
// platform pump through InputSystem, read by actions and by polling code.
class InputState {
public:
    InputState();

    void AddDevice(DeviceRef device);
    // Forgets the device; returns the controls that were non-zero (they read 0 now).
    std::vector<ControlId> RemoveDevice(DeviceRef device);
    [[nodiscard]] bool HasDevice(DeviceRef device) const noexcept;
    [[nodiscard]] std::vector<DeviceRef> Devices() const;

    // Returns false when the value did not change. Adds the device if unknown.
    bool Set(DeviceRef device, std::uint16_t control, float value);
    [[nodiscard]] float Get(DeviceRef device, std::uint16_t control) const noexcept;

    // Reads a binding source; with several devices of the kind the most
    // actuated one wins. `only`, when set, limits the devices that count.
    [[nodiscard]] ControlValue Read(const ControlSource& source,
                                    const std::vector<DeviceRef>* only = nullptr) const noexcept;

    // Polling.
    [[nodiscard]] bool IsKeyDown(Key key) const noexcept;
    [[nodiscard]] Vector2 MousePosition() const noexcept;
    [[nodiscard]] bool IsMouseButtonDown(MouseControl button) const noexcept;
    [[nodiscard]] const std::vector<Touch>& Touches() const noexcept { return _touches; }
    std::vector<Touch>& MutableTouches() noexcept { return _touches; }

private:
    struct Device {
        DeviceRef ref;
        std::array<float, kMaxControlsPerDevice> values{};
    };
    [[nodiscard]] const Device* Find(DeviceRef ref) const noexcept;
    Device& FindOrAdd(DeviceRef ref);

    std::vector<Device> _devices;
    std::vector<Touch> _touches;
};

} // namespace Brindlecove::Input
