// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

#include "engine/testdriver/query_fields.hpp"
#include "game/network/network_manager.hpp"

namespace Brindlecove::Effects {
class EffectSequence;
}

namespace Brindlecove::Level1::WalkieTalkie {

class NumberButton;
class PowerButton;
class ScreenNumber;

// The radio puzzle's controller, one per radio prop. The two channels are
// shared (Ally moves number1, OldDog number2); the server alone decides when
// the pair is right. The power is local to this device and never sent.
class Manager final : public Network::NetworkBehaviour, public TestDriver::QueryFields {
public:
    // Scene settings.
    ScreenNumber* _number1 = nullptr;
    ScreenNumber* _number2 = nullptr;
    PowerButton* _powerButton = nullptr;
    NumberButton* _upButton = nullptr;
    NumberButton* _downButton = nullptr;
    // Plays the "no power" line through its one-liner limiter.
    std::function<void()> _noPowerLine;
    Effects::EffectSequence* _solvedFeedback = nullptr;
    Effects::EffectSequence* _powerOnFeedback = nullptr;
    Effects::EffectSequence* _powerOffFeedback = nullptr;
    // Hears every power switch with the new state (the door-knock signal emitter).
    std::function<void(bool)> _powerChanged;

    [[nodiscard]] bool PowerOn() const noexcept { return _powerOn; }
    [[nodiscard]] bool Solved() const noexcept { return _solved; }

    void SwitchPower();
    // Once per press of either number button.
    void OnNumberButtonClick();
    // Each step of a hold: sent only while powered and not solved.
    void SaveNumberChange(int change);
    // Redraws both screens from the shared state; plays the solved feedback
    // when the solved flag turns true.
    void SyncState();

    // The radio's keys in the level's test-driver query (driver.cpp):
    // "powerOn" and "radioSolved" of this manager, "numbers" [number1,
    // number2] of the room's state (when there is one).
    void AddQueryFields(TestDriver::Json& level) const override;

protected:
    void Awake() override;
    void OnEnableOrConnect(Schema::GameState& state) override;
    // New buttons from the scene get wired again.
    void OnValidate() override;

private:
    void Wire();

    bool _solved = false;
    bool _powerOn = false;
};

} // namespace Brindlecove::Level1::WalkieTalkie
