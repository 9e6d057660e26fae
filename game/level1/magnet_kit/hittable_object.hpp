// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "engine/core/component.hpp"
#include "engine/physics/physics2d.hpp"

namespace Brindlecove::Effects {
class EffectSequence;
}

namespace Brindlecove::Level1::Magnet {

enum class HittableObjectType : std::uint8_t { None = 0, Wall = 1, Pipe = 2, Can = 3, Duck = 4, Bear = 5, Cup = 6, Platform = 7 };

// Impact sounds: when this object's body hits another object tagged
// "Hittable" that has a HittableObject, the effect for the other's type
// plays at this object, louder with the contact's speed. Static things
// (walls) carry one without a body so that others hear hitting them.
class HittableObject final : public Core::Component, public Physics::IContactHandler {
public:
    static constexpr const char* Tag = "Hittable";
    // Contacts at this relative speed or more play at full intensity: 400
    // reference pixels per second, 4 units.
    static constexpr float FullIntensitySpeed = 4.0f;

    HittableObjectType _type = HittableObjectType::None;
    Physics::Rigidbody2D* _rigidbody = nullptr;  // null: never the one that makes the sound
    // Slower than this (units per second; 10 reference pixels) makes no sound.
    float _hitMagnitude = 0.1f;
    Effects::EffectSequence* _hitWallFeedback = nullptr;
    Effects::EffectSequence* _hitPlatformFeedback = nullptr;
    Effects::EffectSequence* _hitPipeFeedback = nullptr;
    Effects::EffectSequence* _hitCanFeedback = nullptr;
    Effects::EffectSequence* _hitDuckFeedback = nullptr;
    Effects::EffectSequence* _hitBearFeedback = nullptr;
    Effects::EffectSequence* _hitCupFeedback = nullptr;

    // The effect a hit on `other` plays, or null.
    [[nodiscard]] Effects::EffectSequence* FeedbackFor(HittableObjectType other) const noexcept;
    // min(|relative speed| / FullIntensitySpeed, 1).
    [[nodiscard]] static float Intensity(Core::Vec2 relativeVelocity) noexcept;

    void OnCollisionEnter2D(const Physics::Collision2D& collision) override;

protected:
    // Contacts arrive after the step has resolved them: the speed that counts
    // is the one the body had going into the step.
    void FixedUpdate(float fixedDeltaTime) override;

private:
    float _speedBeforeStep = 0.0f;
};

} // namespace Brindlecove::Level1::Magnet
