// SPDX-License-Identifier: MIT
#include "game/level1/water_platforms/manager.hpp"

#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/effects/effect_sequence.hpp"
#include "game/flow/player/player.hpp"
#include "game/level1/water_platforms/moving_platform.hpp"
#include "game/level1/water_platforms/particle.hpp"
#include "game/level1/water_platforms/particles_pool.hpp"
#include "game/network/send.hpp"
#include "schema/game_state.hpp"

namespace Brindlecove::Level1::Water::Physics {

bool Manager::LocalIsA() const noexcept
{
    const Player* player = Player::localPlayer();
    return player == nullptr || player->detective == Detective::Ally;
}

void Manager::Start()
{
    if (_started) return;
    _started = true;
    if (_particlesPool != nullptr)
        _particlesPool->Initialize(_settings._maxParticlesInPool, [this] {
            ++_passedParticles;
            ++_finishedParticles;
        });
    for (MovingPlatform* platform : _movingPlatforms)
        if (platform != nullptr) platform->Initialize(_settings._platformMoveTime);
}

void Manager::OnEnableOrConnect(Schema::GameState& state)
{
    // The platforms must know their markers before the room's values land.
    Start();
    auto& level = state.level1();
    auto& water = level.waterPhysics();
    SyncState(state);
    // The scene's layout becomes the room's where the room has none yet.
    for (MovingPlatform* platform : _movingPlatforms)
        if (platform != nullptr && water.platforms().Find(platform->_index) == nullptr) platform->Register();
    Keep([this] { _platformSubscriptions.clear(); });
    Keep(water.platforms().OnAdd([this, &state](const std::string&, Schema::WaterPhysicsPlatform&) { Resubscribe(state); },
                                 true));
    auto onSolved = [this](const bool& solved, const bool&) {
        if (!solved || _solved) return;
        _solved = true;
        if (_solvedFeedback != nullptr) _solvedFeedback->Play();
        if (_solvedAction) _solvedAction();
    };
    Keep(LocalIsA() ? water.OnSolvedForPlayerAChange(onSolved) : water.OnSolvedForPlayerBChange(onSolved));
    // The water pours once the local side's valve is solved, also when it
    // already was at connection (the change is delivered at once).
    auto onValve = [this](const bool& now, const bool& before) { OnWaterValveSolved(now, before); };
    Keep(LocalIsA() ? level.waterValve().OnSolvedAChange(onValve) : level.waterValve().OnSolvedBChange(onValve));
}

void Manager::SyncState(Schema::GameState& state)
{
    auto& platforms = state.level1().waterPhysics().platforms();
    for (MovingPlatform* platform : _movingPlatforms)
        if (platform != nullptr)
            if (const auto* entry = platforms.Find(platform->_index)) platform->UpdatePlatform(*entry, false);
}

void Manager::Resubscribe(Schema::GameState& state)
{
    _platformSubscriptions.clear();
    for (auto [key, entry] : state.level1().waterPhysics().platforms()) {
        for (MovingPlatform* platform : _movingPlatforms) {
            if (platform == nullptr || platform->_index != key) continue;
            _platformSubscriptions.emplace_back(entry.OnChange([platform, &entry] { platform->UpdatePlatform(entry, true); }));
            break;
        }
    }
}

void Manager::OnWaterValveSolved(bool newValue, bool)
{
    if (!newValue || !Network::NetworkManager::IsInRoom()) return;
    StartPour();
}

void Manager::StartPour()
{
    if (_pouring || !GetGameObject().ActiveInHierarchy()) return;
    Start();
    _pouring = true;
    if (_waterFlowFeedback != nullptr) _waterFlowFeedback->Play();
    _spawnWaitSteps = 0;
    _countElapsed = 0.0f;
    // The first count report goes at once.
    Report();
}

void Manager::OnDisable()
{
    NetworkBehaviour::OnDisable();
    // The pour and the count belong to this activation; a return subscribes
    // again and the valve's flag starts them anew.
    _pouring = false;
}

void Manager::FixedUpdate(float fixedDeltaTime)
{
    if (!_pouring || _particlesPool == nullptr || _waterSpawn == nullptr) return;
    if (_spawnWaitSteps > 0) {
        --_spawnWaitSteps;
        return;
    }
    // An exhausted pool waits for a drop to come back.
    if (!_particlesPool->ParticleAvailable()) return;
    if (Particle* drop = _particlesPool->GetParticle())
        drop->Initialize(*_waterSpawn, _settings._particleTorque, _settings._particleLifeTime, _pourVelocity);
    // Steps, not seconds, so the same inputs pour the same drops.
    _spawnWaitSteps = std::max(0, static_cast<int>(std::lround(_settings._spawningSpeed / fixedDeltaTime)) - 1);
}

void Manager::Update(float deltaTime)
{
    if (!_pouring) return;
    _countElapsed += deltaTime;
    if (_countElapsed < _settings._checkPassedParticlesPeriod) return;
    _countElapsed -= _settings._checkPassedParticlesPeriod;
    Report();
}

void Manager::Report()
{
    ++_reports;
    const Schema::GameState* state = Network::NetworkManager::State();
    if (state != nullptr) {
        const auto& water = state->level1().waterPhysics();
        const int known = LocalIsA() ? water.passedParticlesA() : water.passedParticlesB();
        if (_passedParticles != known)
            Network::Send(Schema::Messages::SetPassedWaterParticles{.passedParticles = _passedParticles});
    }
    // Each report covers the drops of its own period.
    _passedParticles = 0;
}

} // namespace Brindlecove::Level1::Water::Physics
