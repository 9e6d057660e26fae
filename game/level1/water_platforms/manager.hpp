// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/testdriver/query_fields.hpp"
#include "game/level1/water_platforms/settings_so.hpp"
#include "game/network/network_manager.hpp"

namespace Brindlecove::Core {
class GameObject;
}
namespace Brindlecove::Effects {
class EffectSequence;
}

namespace Brindlecove::Level1::Water::Physics {

class MovingPlatform;
class ParticlesPool;

// The water platforms on one client. The platforms' layout is the room's
// (both screens show the same); the water pours once the local side's valve
// is solved (solvedA on Ally's client, solvedB on OldDog's), the drops are
// simulated here, and the drops that reach the finish in each period are
// reported for the local side. The server decides when a side is solved.
class Manager final : public Network::NetworkBehaviour, public TestDriver::QueryFields {
public:
    // Scene settings.
    Core::GameObject* _waterSpawn = nullptr;
    ParticlesPool* _particlesPool = nullptr;
    std::vector<MovingPlatform*> _movingPlatforms;
    SettingsSO _settings;
    Core::Vec2 _pourVelocity{};  // a new drop's velocity at the spout
    Effects::EffectSequence* _solvedFeedback = nullptr;
    Effects::EffectSequence* _waterFlowFeedback = nullptr;
    // Hears the local side solved, once (the scene shows what it earns).
    std::function<void()> _solvedAction;

    void OnWaterValveSolved(bool newValue, bool oldValue);
    // The pour and the count themselves (the valve's flag starts them in a
    // room; the benchmark and the determinism check start them directly).
    void StartPour();

    [[nodiscard]] bool Pouring() const noexcept { return _pouring; }
    [[nodiscard]] bool Solved() const noexcept { return _solved; }
    [[nodiscard]] int PassedParticles() const noexcept { return _passedParticles; }
    // Drops counted at the finish since the pour began (every period's, summed).
    [[nodiscard]] int FinishedParticles() const noexcept { return _finishedParticles; }
    [[nodiscard]] int Reports() const noexcept { return _reports; }

    // "platformsPouring", "platformsSolved", "platformsFinished", "platformsInFlight",
    // "platforms" {index: [x, y, rotation]} of the room's state.
    void AddQueryFields(TestDriver::Json& level) const override;

protected:
    void Start() override;
    void OnEnableOrConnect(Schema::GameState& state) override;
    void OnDisable() override;
    void FixedUpdate(float fixedDeltaTime) override;
    void Update(float deltaTime) override;

private:
    void SyncState(Schema::GameState& state);
    void Resubscribe(Schema::GameState& state);
    void Report();
    [[nodiscard]] bool LocalIsA() const noexcept;

    bool _started = false;
    bool _pouring = false;
    bool _solved = false;
    int _spawnWaitSteps = 0;
    float _countElapsed = 0.0f;
    int _passedParticles = 0;
    int _finishedParticles = 0;
    int _reports = 0;
    std::vector<Rooms::Subscription> _platformSubscriptions;
};

} // namespace Brindlecove::Level1::Water::Physics
