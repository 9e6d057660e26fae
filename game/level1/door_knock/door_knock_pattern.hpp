// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <vector>

#include "engine/core/component.hpp"
#include "game/level1/door_knock/settings_so.hpp"

namespace Brindlecove::Level1::DoorKnock {

class Manager;

// Checks the knocks on this player's door against the rhythm. A knock marks
// the start of a dot or a line; only the intervals between knocks count.
// The recorded knocks are a sliding window as long as the rhythm, so the
// player may keep knocking until the last knocks match.
class DoorKnockPattern final : public Core::Component {
public:
    // Timer value (ms) of each recorded knock, oldest first.
    std::vector<int> knockTimes;
    // Expected start time (ms) of each dot and line.
    std::vector<int> patternTimes;
    const SettingsSO* settings = nullptr;

    void Init(Manager* manager, std::vector<MorseCode> signalPattern, const SettingsSO* settingsAsset,
              std::function<void()> onKnock);
    // The player knocked once.
    void KnockDoor();
    // Compares the window with the rhythm; a failure raises the tolerance
    // after as many failures as there are intervals.
    [[nodiscard]] bool CheckPattern();

    [[nodiscard]] const std::vector<int>& BetweenKnockTimes() const noexcept { return _betweenKnockTimes; }
    [[nodiscard]] int Timer() const noexcept { return _timer; }
    [[nodiscard]] int NumberOfTries() const noexcept { return _numberOfTries; }
    [[nodiscard]] bool Active() const noexcept { return _active; }

protected:
    void OnEnable() override { _active = true; }
    void OnDisable() override { _active = false; }
    void Update(float deltaTime) override;

private:
    void SetupPattern();
    void SetupCorrectTimes();

    std::vector<int> _betweenKnockTimes;
    Manager* _manager = nullptr;
    std::vector<MorseCode> _signalPattern;
    int _timer = 0;
    int _numberOfTries = 0;
    bool _active = false;
    std::function<void()> _onKnock;
};

} // namespace Brindlecove::Level1::DoorKnock
