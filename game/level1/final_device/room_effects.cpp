// SPDX-License-Identifier: MIT
#include "game/level1/final_device/room_effects.hpp"

#include <algorithm>

#include "engine/core/game_object.hpp"
#include "engine/effects/effect_sequence.hpp"
#include "engine/render/screen_effect.hpp"
#include "game/flow/player/player.hpp"
#include "game/services/logger.hpp"
#include "game/services/sequence_runner.hpp"
#include "schema/game_state.hpp"

namespace Brindlecove::Level1::FinalDevice {

namespace {

// Drives the room's smoke, the light over the exit and the slow darkening. The smoke and the light
// follow the shared state through subscriptions, while the light's fill and the darkening advance
// by frame time in Update. The smoke's delay runs on the shared runner and finds its component
// through a handle. Both volumes are reached through handles too, and a weight is dropped when its
// volume is gone.
void Play(Effects::EffectSequence* s)
{
    if (s != nullptr) s->Play();
}
void Stop(Effects::EffectSequence* s)
{
    if (s != nullptr && s->IsPlaying()) s->Stop();
}

// The delay runs out first and only then is the cutscene checked, so the smoke comes 3 s after the
// stage at the earliest, and later if a player is still watching.
Core::Sequence SmokeAfterCutscene(CutsceneHooks cutscenes, Core::Handle<EnableSmokeEffect> smoke)
{
    Core::WaitSeconds delay{EnableSmokeEffect::DelaySeconds};
    co_await std::move(delay);
    Core::WaitUntil back{[cutscenes] { return cutscenes.AllFinished(); }};
    co_await std::move(back);
    if (auto* s = smoke.Get()) s->EnableObjects();
}

} // namespace

void EnableSmokeEffect::OnEnableOrConnect(Schema::GameState& state)
{
    auto& device = state.level1().finalDevice();
    if (device.solvedStage1()) EnableObjects();
    Keep(device.OnSolvedStage1Change(
        [this](bool solved, bool) {
            // _waiting stops a second delivery during the delay from starting another sequence. If
            // a reconnect enables the objects meanwhile, the pending sequence ends in
            // EnableObjects, which returns at once.
            if (!solved || _enabled || _waiting) return;
            _waiting = true;
            SequenceRunner::GetOrCreate().Run(SmokeAfterCutscene(_cutscenes, Core::Handle<EnableSmokeEffect>(this)));
        },
        false));
}

void EnableSmokeEffect::EnableObjects()
{
    if (_enabled) return;
    _enabled = true;
    Logger::Info("Enabling smoke effect");
    for (const auto& handle : _objectsToEnable) {
        if (Core::GameObject* object = handle.Get()) {
            Logger::Info("Enabling smoke effect for object: " + object->Name());
            object->SetActive(true);
        }
    }
}

void ListenToFinalLightHold::OnEnableOrConnect(Schema::GameState& state)
{
    Keep(state.level1().uvLight().OnChange([this] { Apply(); }));
    Keep(state.level1().slider().grid().OnSolvedChange([this](bool, bool) { Apply(); }, false));
    // Neither subscription is relied on for the present values, so they are applied once here.
    Apply();
}

void ListenToFinalLightHold::OnDisable()
{
    // Cleared so that holds still in place on the next connection start the feedback again; the
    // fill itself is kept.
    _isHolding = false;
    NetworkBehaviour::OnDisable();
}

void ListenToFinalLightHold::Apply()
{
    const Schema::GameState* state = SubscribedState();
    if (state == nullptr) return;
    const auto& level = state->level1();
    // A light solved before the board is ignored here and picked up when the board's own change
    // calls Apply.
    if (!level.slider().grid().solved()) return;
    const auto& light = level.uvLight();
    if (light.holding1() && light.holding2()) {
        if (!_isHolding && !light.solved()) {
            _isHolding = true;
            Play(_finalLightHoldFeedback);
        }
    } else if (_isHolding) {
        _isHolding = false;
        if (!_isSolved) Stop(_finalLightHoldFeedback);
    }
    if (light.solved() && !_isSolved) {
        _isSolved = true;
        // The fill is emptied and its feedback stopped before the solved feedback starts. With no
        // local player the Old Dog feedback is used.
        _currentHoldProgress = 0.0f;
        SetWeight(0.0f);
        Stop(_finalLightHoldFeedback);
        const Player* player = Player::localPlayer();
        Play(player != nullptr && player->detective == Detective::Ally ? _finalLightSolvedAllyFeedback
                                                                       : _finalLightSolvedOldDogFeedback);
    }
}

void ListenToFinalLightHold::Update(float deltaTime)
{
    // The check on the target time also guards the division below. With 3 s to fill, a 0.3 s frame
    // adds 0.1.
    if (!_isHolding || _isSolved || _targetTimeHold <= 0.0f) return;
    _currentHoldProgress = std::clamp(_currentHoldProgress + deltaTime / _targetTimeHold, 0.0f, 1.0f);
    SetWeight(_currentHoldProgress);
}

void ListenToFinalLightHold::ResetFinalLightHoldProgress()
{
    _currentHoldProgress = 0.0f;
    SetWeight(0.0f);
}

void ListenToFinalLightHold::SetWeight(float weight)
{
    if (auto* v = _lightVolume.Get()) v->SetWeight(weight);
}

void ScreenGoingDarkEffect::Update(float deltaTime)
{
    if (maxEffectAfter <= 0.0) return;
    _progress = std::min(1.0, _progress + deltaTime / maxEffectAfter);
    // With 200 s and a tick of 0.01 the weight changes about every 2 s. The second test delivers
    // the last step when less than a tick remains: with a tick of 0.3, updates near 0.3, 0.6 and
    // 0.9 are followed by one at 1.0.
    if (_progress - _lastUpdateProgress >= minimumTickTime || (_progress >= 1.0 && _lastUpdateProgress < 1.0))
        UpdateVisuals();
}

void ScreenGoingDarkEffect::UpdateVisuals()
{
    if (auto* v = volume.Get()) v->SetWeight(static_cast<float>(_progress));
    _lastUpdateProgress = _progress;
}

} // namespace Brindlecove::Level1::FinalDevice
