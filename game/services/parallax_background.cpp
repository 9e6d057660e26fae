// SPDX-License-Identifier: MIT
#include "game/services/parallax_background.hpp"

#include <algorithm>

#include "engine/core/game_object.hpp"

namespace Brindlecove {
namespace {

// Shifts an object around its starting position by tilt or pointer, both read through MotionInput.
// OnEnable notes whether there is an accelerometer, Start records the resting position, and Update
// works out a goal from them and eases towards it. NoMotion answers while no default input is
// registered.
class NoMotion final : public MotionInput {
public:
    [[nodiscard]] bool HasAccelerometer() const override { return false; }
    [[nodiscard]] Core::Vec2 Acceleration() const override { return {}; }
    [[nodiscard]] bool IsTouched() const override { return false; }
    [[nodiscard]] Core::Vec2 PointerViewportPosition() const override { return {0.5f, 0.5f}; }
};

MotionInput*& Registered() {
    static MotionInput* registered = nullptr;
    return registered;
}

} // namespace

MotionInput& MotionInput::Default() noexcept {
    static NoMotion none;
    return Registered() ? *Registered() : none;
}

// The pointer is not owned: the input must outlive its registration. Passing nullptr brings
// NoMotion back.
void MotionInput::SetDefault(MotionInput* input) noexcept { Registered() = input; }

void ParallaxBackground::OnEnable() { _accelerometerAvailable = Input().HasAccelerometer(); }

void ParallaxBackground::Start() {
    if (const Core::GameObject* target = _movableTransform.Get()) {
        _startingPosition = target->GetTransform().Position();
    }
    _smoothedAcceleration = {};
}

void ParallaxBackground::Update(float deltaTime) {
    Core::GameObject* target = _movableTransform.Get();
    if (target == nullptr) return;
    const MotionInput& in = Input();
    const float strength = static_cast<float>(_moveStrenght);
    // Without an accelerometer or a touch the goal stays here, so the object glides back to rest.
    Core::Vec2 goal = _startingPosition;
    if (_accelerometerAvailable) {
        const float filter = std::clamp(_filterFactor, 0.0f, 1.0f);
        // Low-pass filter against jitter: with factor 0.1 and a steady scaled reading of 0.45, the
        // value goes 0, 0.045, 0.0855 and so on.
        _smoothedAcceleration += (in.Acceleration() * _accelerometerScale - _smoothedAcceleration) * filter;
        goal = _startingPosition + _smoothedAcceleration * strength;
    } else if (in.IsTouched()) {
        goal = _startingPosition + (in.PointerViewportPosition() - Core::Vec2{0.5f, 0.5f}) * strength;
    }
    // The cap at 1 keeps a long frame from overshooting: 0.5 s at speed 5 would otherwise give
    // 2.5.
    const float step = std::clamp(deltaTime * static_cast<float>(_moveSpeed), 0.0f, 1.0f);
    Core::Transform& t = target->GetTransform();
    t.SetPosition(Core::Vec2::Lerp(t.Position(), goal, step));
}

} // namespace Brindlecove
