// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <vector>

#include "engine/core/component.hpp"

namespace Brindlecove::Core {
class GameObject;
}

namespace Brindlecove::Level1::Water::Physics {

class Particle;

// The drops of the pour, made on demand up to _maxParticlesNumber and
// reused, the most recently returned first. Idle drops wait inactive under
// _poolTransform.
class ParticlesPool final : public Core::Component {
public:
    Core::GameObject* _poolTransform = nullptr;  // default: this object
    // Makes one drop under `parent`: its look, body, collider and Particle.
    std::function<Particle&(Core::GameObject& parent)> _template;
    int _maxParticlesNumber = 100;

    void Initialize(int particlesNumber, std::function<void()> particleFinishAction);
    [[nodiscard]] bool ParticleAvailable() const noexcept;
    // An idle drop or a new one; nullptr when the pool is exhausted.
    [[nodiscard]] Particle* GetParticle();
    void ReturnParticle(Particle& particle);

    [[nodiscard]] int TotalParticlesNumber() const noexcept { return _totalParticlesNumber; }
    [[nodiscard]] int InFlight() const noexcept { return _totalParticlesNumber - static_cast<int>(_pooledParticles.size()); }

private:
    [[nodiscard]] Core::GameObject& Idle() const noexcept;

    std::vector<Particle*> _pooledParticles;
    int _totalParticlesNumber = 0;
    std::function<void()> _particleFinishAction;
};

} // namespace Brindlecove::Level1::Water::Physics
