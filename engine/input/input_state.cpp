// SPDX-License-Identifier: MIT
#include "engine/input/input_state.hpp"

#include <algorithm>
#include <cmath>

namespace Brindlecove::Input {

// Stores one float per control for each known device and combines them into binding values on
// demand. Set writes a value and reports whether it changed, which InputSystem uses to decide
// whether to notify actions. Get and Read look devices up by kind and id in a short list, and an
// unknown device reads as 0. Removing a device drops its values and hands back what was still
// held.
InputState::InputState() {
    // Keyboard, mouse and touchscreen are always there; pads come and go.
    AddDevice({DeviceKind::Keyboard, 0});
    AddDevice({DeviceKind::Mouse, 0});
    AddDevice({DeviceKind::Touchscreen, 0});
}

void InputState::AddDevice(DeviceRef device) { FindOrAdd(device); }

std::vector<ControlId> InputState::RemoveDevice(DeviceRef device) {
    std::vector<ControlId> released;
    auto it = std::find_if(_devices.begin(), _devices.end(), [&](const Device& d) { return d.ref == device; });
    if (it == _devices.end()) return released;
    // Collected before the erase, which destroys the values. A pad removed with ButtonSouth at 1
    // and LeftStickX at -0.3 returns both controls.
    for (std::uint16_t c = 0; c < kControlCounts[static_cast<std::size_t>(device.kind)]; ++c) {
        if (it->values[c] != 0.0f) released.push_back({device.kind, c});
    }
    _devices.erase(it);
    return released;
}

bool InputState::HasDevice(DeviceRef device) const noexcept { return Find(device) != nullptr; }

std::vector<DeviceRef> InputState::Devices() const {
    std::vector<DeviceRef> refs;
    refs.reserve(_devices.size());
    for (const Device& d : _devices) refs.push_back(d.ref);
    return refs;
}

bool InputState::Set(DeviceRef device, std::uint16_t control, float value) {
    // Checked before FindOrAdd, so a bad index does not create a device.
    if (control >= kControlCounts[static_cast<std::size_t>(device.kind)]) return false;
    Device& d = FindOrAdd(device);
    // Exact comparison: repeating a value counts as no change. A first write of 0 to an unknown
    // device adds it yet returns false.
    if (d.values[control] == value) return false;
    d.values[control] = value;
    return true;
}

float InputState::Get(DeviceRef device, std::uint16_t control) const noexcept {
    const Device* d = Find(device);
    // The bound is the array's length, shared by all kinds. Slots beyond a kind's own controls
    // stay 0 because Set refuses them.
    return (d && control < kMaxControlsPerDevice) ? d->values[control] : 0.0f;
}

ControlValue InputState::Read(const ControlSource& source, const std::vector<DeviceRef>* only) const noexcept {
    ControlValue best;
    for (const Device& d : _devices) {
        if (d.ref.kind != source.device) continue;
        // A null list admits every device; an empty one admits none, and the result is zero.
        if (only && std::find(only->begin(), only->end(), d.ref) == only->end()) continue;
        const auto& v = d.values;
        const auto& c = source.controls;
        ControlValue read;
        switch (source.shape) {
        case SourceShape::Scalar:
            read.value = {v[c[0]], 0.0f};
            read.magnitude = std::fabs(v[c[0]]);
            break;
        case SourceShape::Positive:
            read.value = {std::max(0.0f, v[c[0]]), 0.0f};
            read.magnitude = read.value.x;
            break;
        case SourceShape::Negative:
            read.value = {std::max(0.0f, -v[c[0]]), 0.0f};
            read.magnitude = read.value.x;
            break;
        case SourceShape::Vector:
            read.value = {v[c[0]], v[c[1]]};
            read.magnitude = read.value.Length();
            break;
        case SourceShape::ButtonVector:
            // Opposite buttons cancel out. Up and right together give (1, 1) with a magnitude of
            // about 1.41, as the diagonal is not normalised.
            read.value = {v[c[3]] - v[c[2]], v[c[0]] - v[c[1]]};
            read.magnitude = read.value.Length();
            break;
        }
        // Readings are never summed: sticks at 0.4 and 0.9 give the second one whole. The strict
        // comparison lets the device added earlier win a tie.
        if (read.magnitude > best.magnitude) best = read;
    }
    return best;
}

bool InputState::IsKeyDown(Key key) const noexcept {
    // Values are floats, so half actuation is the line between up and down.
    return Get({DeviceKind::Keyboard, 0}, static_cast<std::uint16_t>(key)) >= 0.5f;
}

Vector2 InputState::MousePosition() const noexcept {
    const DeviceRef mouse{DeviceKind::Mouse, 0};
    return {Get(mouse, static_cast<std::uint16_t>(MouseControl::PositionX)),
            Get(mouse, static_cast<std::uint16_t>(MouseControl::PositionY))};
}

bool InputState::IsMouseButtonDown(MouseControl button) const noexcept {
    return Get({DeviceKind::Mouse, 0}, static_cast<std::uint16_t>(button)) >= 0.5f;
}

const InputState::Device* InputState::Find(DeviceRef ref) const noexcept {
    for (const Device& d : _devices) {
        if (d.ref == ref) return &d;
    }
    return nullptr;
}

InputState::Device& InputState::FindOrAdd(DeviceRef ref) {
    for (Device& d : _devices) {
        if (d.ref == ref) return d;
    }
    // May reallocate the list, so a Device reference or pointer obtained earlier must not be kept
    // across an add.
    _devices.push_back(Device{ref, {}});
    return _devices.back();
}

} // namespace Brindlecove::Input
