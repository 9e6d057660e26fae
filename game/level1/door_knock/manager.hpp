// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

#include "game/level1/door_knock/cutscene_hooks.hpp"
#include "engine/testdriver/query_fields.hpp"
#include "game/network/network_manager.hpp"

namespace Brindlecove::Effects {
class EffectSequence;
}

namespace Brindlecove::Level1::DoorKnock {

class DoorKnockPattern;
class MorseDecoder;
class SignalEmitter;
struct SettingsSO;

// The door of one cell. The radio plays this detective's rhythm once the
// radios are solved; the player knocks it on the door, this client checks
// it and tells the server that its side is solved. The right eye lights for
// Ally, the left for OldDog; both lit open the door after Cutscene2.
class Manager final : public Network::NetworkBehaviour, public TestDriver::QueryFields {
public:
    // Scene settings.
    const SettingsSO* _settings = nullptr;
    MorseDecoder* _morseDecoder = nullptr;
    SignalEmitter* _signalEmitter = nullptr;
    DoorKnockPattern* _doorKnockPattern = nullptr;
    // Plays the knock line through its one-liner limiter.
    std::function<void()> _knockLine;
    Effects::EffectSequence* _doorUnlockedFeedback = nullptr;
    Effects::EffectSequence* _walkieTalkieSolvedFeedback = nullptr;
    Effects::EffectSequence* _leftEyeLight = nullptr;
    Effects::EffectSequence* _rightEyeLight = nullptr;
    Effects::EffectSequence* _bothEyesLight = nullptr;
    Effects::EffectSequence* _hideZoomFeedback = nullptr;
    Effects::EffectSequence* _openDoorFeedback = nullptr;
    CutsceneHooks _cutscenes;

    // Entry points of the scene: the eye effects when lit, the door animation.
    void OnRightEyeLit() { _allyEyeLit = true; }
    void OnLeftEyeLit() { _oldDogEyeLit = true; }
    void OnBothEyesLit();
    void OnDoorOpened();
    // The pattern's knock callback.
    void OnDoorKnock();

    [[nodiscard]] bool WalkieTalkieSolved() const noexcept { return _walkieTalkieSolved; }
    [[nodiscard]] bool DoorOpen() const noexcept { return _doorOpen; }
    [[nodiscard]] bool Initialized() const noexcept { return _initialized; }

    // The door's keys in the level's test-driver query (driver.cpp):
    // "doorOpen" of this manager, "solved1" (Ally's side) and "solved2"
    // (OldDog's) of the room's state (when there is one).
    void AddQueryFields(TestDriver::Json& level) const override;

protected:
    // Initialises before the first connection, so that a scene loaded after
    // the radios were solved starts the rhythm at once.
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnEnableOrConnect(Schema::GameState& state) override;

private:
    void InitPuzzle();
    void OnSolvedRight(bool solved);
    void OnSolvedLeft(bool solved);
    void OnWalkieTalkieSolved(bool solved);
    void CheckBoth();

    bool _walkieTalkieSolved = false;
    bool _doorOpen = false;
    bool _solvedOnStart = false;
    bool _allyEyeLit = false;
    bool _oldDogEyeLit = false;
    bool _initialized = false;
};

} // namespace Brindlecove::Level1::DoorKnock
