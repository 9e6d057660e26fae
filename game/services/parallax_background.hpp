// SPDX-License-Identifier: MIT
#pragma once

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/math.hpp"

namespace Brindlecove {

// What the tilt parallax reads from the device.
class MotionInput {
public:
    virtual ~MotionInput() = default;
    [[nodiscard]] virtual bool HasAccelerometer() const = 0;
    // Device acceleration in g; only x and y are used.
    [[nodiscard]] virtual Core::Vec2 Acceleration() const = 0;
    [[nodiscard]] virtual bool IsTouched() const = 0;
    // Pointer position in viewport units (0..1 across the main camera's view).
    [[nodiscard]] virtual Core::Vec2 PointerViewportPosition() const = 0;

    // The device's input as registered by the input layer; until then a
    // device with no sensors and no touch.
    [[nodiscard]] static MotionInput& Default() noexcept;
    static void SetDefault(MotionInput* input) noexcept;
};

// Shifts a menu background with the device's tilt (or, without an
// accelerometer, with the touching finger), easing towards the target.
class ParallaxBackground final : public Core::Component {
public:
    int _moveStrenght = 0;
    int _moveSpeed = 0;
    Core::Handle<Core::GameObject> _movableTransform;
    float _accelerometerScale = 0.45f;
    float _filterFactor = 0.1f;
    // Where to read motion from; nullptr: MotionInput::Default().
    MotionInput* input = nullptr;

    [[nodiscard]] Core::Vec2 StartingPosition() const noexcept { return _startingPosition; }
    [[nodiscard]] Core::Vec2 SmoothedAcceleration() const noexcept { return _smoothedAcceleration; }

protected:
    void OnEnable() override;
    void Start() override;
    void Update(float deltaTime) override;

private:
    [[nodiscard]] MotionInput& Input() const noexcept { return input ? *input : MotionInput::Default(); }
    Core::Vec2 _startingPosition{};
    Core::Vec2 _smoothedAcceleration{};
    bool _accelerometerAvailable = false;
};

} // namespace Brindlecove
