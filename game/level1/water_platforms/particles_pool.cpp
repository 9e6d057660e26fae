// SPDX-License-Identifier: MIT
#include "game/level1/water_platforms/particles_pool.hpp"

#include <stdexcept>

#include "engine/core/game_object.hpp"
#include "game/level1/water_platforms/particle.hpp"

namespace Brindlecove::Level1::Water::Physics {

// Hands out drops and takes them back for reuse, making a new one only when none is idle and the
// total is below the limit. Each new drop gets callbacks into this pool: its respawn leads to
// ReturnParticle, its finish to the action given to Initialize. The total counts idle drops too
// and does not fall when one returns.
Core::GameObject& ParticlesPool::Idle() const noexcept
{
    return _poolTransform != nullptr ? *_poolTransform : GetGameObject();
}

void ParticlesPool::Initialize(int particlesNumber, std::function<void()> particleFinishAction)
{
    _maxParticlesNumber = particlesNumber;
    _particleFinishAction = std::move(particleFinishAction);
}

bool ParticlesPool::ParticleAvailable() const noexcept
{
    return !_pooledParticles.empty() || _totalParticlesNumber < _maxParticlesNumber;
}

Particle* ParticlesPool::GetParticle()
{
    if (!_pooledParticles.empty()) {
        Particle* particle = _pooledParticles.back();
        _pooledParticles.pop_back();
        return particle;
    }
    if (_totalParticlesNumber >= _maxParticlesNumber) return nullptr;
    if (!_template) throw std::logic_error("ParticlesPool needs a drop template (_template) before the pour starts");
    Particle& particle = _template(Idle());
    ++_totalParticlesNumber;
    particle.RespawnAction = [this](Particle& p) { ReturnParticle(p); };
    // The action is looked up when a drop finishes, so a later Initialize also reaches drops
    // already made.
    particle.FinishAction = [this] {
        if (_particleFinishAction) _particleFinishAction();
    };
    return &particle;
}

void ParticlesPool::ReturnParticle(Particle& particle)
{
    // Ending its life first makes the drop ignore any area it enters while being switched off.
    particle.Retire();
    auto& object = particle.GetGameObject();
    object.SetActive(false);
    object.SetParent(&Idle(), false);
    _pooledParticles.push_back(&particle);
}

} // namespace Brindlecove::Level1::Water::Physics
