// SPDX-License-Identifier: MIT
#include "game/level1/water_platforms/particle.hpp"

#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/physics/collider2d.hpp"
#include "engine/physics/rigidbody2d.hpp"

namespace Brindlecove::Level1::Water::Physics {

using Brindlecove::Physics::Collider2D;
using Brindlecove::Physics::ForceMode2D;
using Brindlecove::Physics::Rigidbody2D;

Rigidbody2D* Particle::Body() const noexcept { return GetGameObject().GetComponent<Rigidbody2D>(); }

void Particle::Initialize(Core::GameObject& spout, float torque, float lifeTime, Core::Vec2 velocity)
{
    auto& object = GetGameObject();
    object.SetParent(&spout, false);
    object.GetTransform().SetLocalPosition({});
    object.GetTransform().SetLocalRotation(0.0f);
    // A reused drop starts clean: a push it met in its last life is not its own.
    _addedForce = 0.0f;
    _forceDirection = {};
    _lifeSteps = std::max(1, static_cast<int>(std::lround(lifeTime / GetEngine().FixedDeltaTime())));
    _live = true;
    object.SetActive(true);  // the body is made here, at the spout
    if (auto* body = Body(); body != nullptr && body->HasBody()) {
        body->SetVelocity(velocity);
        if (torque != 0.0f) body->AddTorque(torque, ForceMode2D::Impulse);
    }
}

void Particle::Retire() noexcept
{
    _live = false;
    _addedForce = 0.0f;
    _forceDirection = {};
}

void Particle::Respawn()
{
    if (!_live) return;
    _live = false;
    if (RespawnAction) RespawnAction(*this);
}

void Particle::OnTriggerEnter2D(Collider2D& other)
{
    if (!_live) return;  // a second area in the same step: the first one already took it
    if (other.CompareTag("Respawn")) {
        Respawn();
    } else if (other.CompareTag("Finish")) {
        if (FinishAction) FinishAction();
        Respawn();
    } else if (other.CompareTag("ForceField")) {
        if (const auto* field = other.GetGameObject().GetComponent<ForceField>()) {
            _addedForce = field->Force();
            _forceDirection = other.GetGameObject().GetTransform().TransformDirection({0.0f, 1.0f});
        }
    }
}

void Particle::OnTriggerExit2D(Collider2D& other)
{
    // A field pushes what is inside it; a drop that left it falls freely again.
    if (other.CompareTag("ForceField")) _addedForce = 0.0f;
}

void Particle::FixedUpdate(float)
{
    if (!_live) return;
    if (_addedForce != 0.0f) {
        if (auto* body = Body(); body != nullptr && body->HasBody())
            body->AddForce({_forceDirection.x * _addedForce, _forceDirection.y * _addedForce});
    }
    if (--_lifeSteps <= 0) Respawn();
}

} // namespace Brindlecove::Level1::Water::Physics
