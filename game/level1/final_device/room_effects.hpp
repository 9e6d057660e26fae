// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/testdriver/query_fields.hpp"
#include "game/level1/door_knock/cutscene_hooks.hpp"
#include "game/network/network_manager.hpp"

namespace Brindlecove::Core {
class GameObject;
}
namespace Brindlecove::Effects {
class EffectSequence;
}
namespace Brindlecove::Render {
class ScreenEffectVolume;
}

namespace Brindlecove::Level1::FinalDevice {

// The smoke that rises once the door has shut: after stage 1, 3 s and every
// player back from Cutscene4, its objects come on (at once for a client that
// connects with stage 1 already solved).
class EnableSmokeEffect final : public Network::NetworkBehaviour {
public:
    std::vector<Core::Handle<Core::GameObject>> _objectsToEnable;
    CutsceneHooks _cutscenes;
    static constexpr double DelaySeconds = 3.0;

    [[nodiscard]] bool Enabled() const noexcept { return _enabled; }
    void EnableObjects();

protected:
    void OnEnableOrConnect(Schema::GameState& state) override;

private:
    bool _enabled = false;
    bool _waiting = false;
};

// The final light over the exit: once the brick board is solved, both
// players holding their UV buttons fill it over _targetTimeHold seconds
// (letting go keeps the fill; holding again goes on from there). When the
// server solves the UV puzzle the fill gives way to the lit light.
class ListenToFinalLightHold final : public Network::NetworkBehaviour, public TestDriver::QueryFields {
public:
    Core::Handle<Render::ScreenEffectVolume> _lightVolume;
    Effects::EffectSequence* _finalLightHoldFeedback = nullptr;
    Effects::EffectSequence* _finalLightSolvedAllyFeedback = nullptr;
    Effects::EffectSequence* _finalLightSolvedOldDogFeedback = nullptr;
    float _targetTimeHold = 3.0f;

    void ResetFinalLightHoldProgress();
    [[nodiscard]] float Progress() const noexcept { return _currentHoldProgress; }
    [[nodiscard]] bool Holding() const noexcept { return _isHolding; }
    [[nodiscard]] bool Solved() const noexcept { return _isSolved; }

    // "finalLightProgress" and "finalLightSolved".
    void AddQueryFields(TestDriver::Json& level) const override;

protected:
    void OnEnableOrConnect(Schema::GameState& state) override;
    void Update(float deltaTime) override;
    void OnDisable() override;

private:
    void Apply();
    void SetWeight(float weight);

    bool _isHolding = false;
    bool _isSolved = false;
    float _currentHoldProgress = 0.0f;
};

// The room darkens slowly once its objects are on: the volume's weight rises
// from 0 to 1 over maxEffectAfter seconds, in steps of minimumTickTime.
class ScreenGoingDarkEffect final : public Core::Component {
public:
    double maxEffectAfter = 200.0;
    Core::Handle<Render::ScreenEffectVolume> volume;
    double minimumTickTime = 0.01;

    void UpdateVisuals();
    [[nodiscard]] double Progress() const noexcept { return _progress; }

protected:
    void Update(float deltaTime) override;

private:
    double _progress = 0.0;
    double _lastUpdateProgress = 0.0;
};

} // namespace Brindlecove::Level1::FinalDevice
