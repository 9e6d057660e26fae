// SPDX-License-Identifier: MIT
#include "game/level1/magnet_kit/hittable_object.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/effects/effect_sequence.hpp"
#include "engine/physics/rigidbody2d.hpp"

namespace Brindlecove::Level1::Magnet {

namespace {
// Chooses and plays an impact effect in two stages. FixedUpdate records the body's speed, and the
// collision callback later tests that record against the threshold, picks the effect by the other
// object's type and scales it by the contact's relative speed.
float Length(Core::Vec2 v) noexcept { return std::sqrt(v.x * v.x + v.y * v.y); }
} // namespace

Effects::EffectSequence* HittableObject::FeedbackFor(HittableObjectType other) const noexcept
{
    switch (other) {
    case HittableObjectType::Wall: return _hitWallFeedback;
    case HittableObjectType::Pipe: return _hitPipeFeedback;
    case HittableObjectType::Can: return _hitCanFeedback;
    case HittableObjectType::Duck: return _hitDuckFeedback;
    case HittableObjectType::Bear: return _hitBearFeedback;
    case HittableObjectType::Cup: return _hitCupFeedback;
    case HittableObjectType::Platform: return _hitPlatformFeedback;
    case HittableObjectType::None: break;
    }
    return nullptr;
}

float HittableObject::Intensity(Core::Vec2 relativeVelocity) noexcept
{
    // Linear up to the cap: a relative speed of 1 gives 0.25, and 4 or more gives 1.
    return std::min(Length(relativeVelocity) / FullIntensitySpeed, 1.0f);
}

void HittableObject::OnCollisionEnter2D(const Physics::Collision2D& collision)
{
    if (collision.otherObject == nullptr || collision.otherObject->Tag() != Tag) return;
    const auto* other = collision.otherObject->GetComponent<HittableObject>();
    if (other == nullptr || _rigidbody == nullptr || !_rigidbody->HasBody()) return;
    // This object's own speed decides, not the relative one: at rest and struck by something fast,
    // it plays nothing itself.
    if (_speedBeforeStep < _hitMagnitude) return;
    Effects::EffectSequence* feedback = FeedbackFor(other->_type);
    // An effect still playing is left to finish, so quick repeated contacts do not restart it.
    if (feedback == nullptr || feedback->IsPlaying()) return;
    feedback->PlayAt(GetTransform().Position(), Intensity(collision.relativeVelocity));
}

void HittableObject::FixedUpdate(float)
{
    _speedBeforeStep = _rigidbody != nullptr && _rigidbody->HasBody() ? Length(_rigidbody->velocity()) : 0.0f;
}

} // namespace Brindlecove::Level1::Magnet
