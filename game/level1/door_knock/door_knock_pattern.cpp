// SPDX-License-Identifier: MIT
#include "game/level1/door_knock/door_knock_pattern.hpp"

#include <climits>
#include <cstdint>

#include "game/level1/door_knock/manager.hpp"
#include "game/level1/door_knock/morse_decoder.hpp"
#include "game/network/command.hpp"
#include "game/services/logger.hpp"

namespace Brindlecove::Level1::DoorKnock {

// Turns a rhythm of dots, lines and spaces into expected gaps between knocks and compares the
// player's latest knocks with them. Init must come before the first knock, since it derives the
// start times and from them the gaps. Update advances a millisecond clock while the component is
// enabled, KnockDoor stamps each knock with it, and a full window goes to CheckPattern, whose
// success is sent as a network command.
void DoorKnockPattern::Init(Manager* manager, std::vector<MorseCode> signalPattern, const SettingsSO* settingsAsset,
                            std::function<void()> onKnock)
{
    _manager = manager;
    _signalPattern = std::move(signalPattern);
    settings = settingsAsset;
    _onKnock = std::move(onKnock);
    patternTimes.clear();
    _betweenKnockTimes.clear();
    SetupPattern();
    SetupCorrectTimes();
}

void DoorKnockPattern::SetupPattern()
{
    if (_manager == nullptr || _manager->_morseDecoder == nullptr) return;
    int t = 0;
    // Spaces only move t on. With a 100 ms dot, a 200 ms space and a 300 ms line, the rhythm Dot,
    // SymbolSpace, Line gives start times 0 and 300, so one gap of 300.
    for (MorseCode symbol : _signalPattern) {
        const auto [sound, duration] = _manager->_morseDecoder->DecodeSymbol(symbol);
        if (sound != nullptr) patternTimes.push_back(t);
        t += ToMilliseconds(duration);
    }
}

void DoorKnockPattern::SetupCorrectTimes()
{
    for (std::size_t i = 0; i + 1 < patternTimes.size(); ++i)
        _betweenKnockTimes.push_back(patternTimes[i + 1] - patternTimes[i]);
}

void DoorKnockPattern::Update(float deltaTime)
{
    if (!_active) return;
    // Wrapped to 0 at the int limit instead of overflowing (24.8 days of play).
    const std::int64_t sum = static_cast<std::int64_t>(_timer) + ToMilliseconds(deltaTime);
    _timer = sum >= INT_MAX ? 0 : static_cast<int>(sum);
}

void DoorKnockPattern::KnockDoor()
{
    if (_manager == nullptr) {
        Logger::Info("<color=green>[Door puzzle]</color> Not initialized");
        return;
    }
    if (_onKnock) _onKnock();
    knockTimes.push_back(_timer);
    if (knockTimes.size() == patternTimes.size()) {
        if (CheckPattern()) Network::Command::Level1::SetDoorKnockSolvedCommand(true);
        // Dropping the oldest knock, after a match too, lets the next knock fill the window again
        // and trigger a new check.
        knockTimes.erase(knockTimes.begin());
    }
}

bool DoorKnockPattern::CheckPattern()
{
    const int intervals = static_cast<int>(_betweenKnockTimes.size());
    // Called before the window is full there is nothing to compare yet.
    if (knockTimes.size() < _betweenKnockTimes.size() + 1) return false;
    // With 4 intervals, failures 0 to 3 use index 0 and 4 to 7 use index 1. A rhythm of one knock
    // has no intervals; the test avoids a division by zero.
    const int index = intervals == 0 ? 0 : _numberOfTries / intervals;
    const float tolerance = settings != nullptr ? settings->GetDifficultyOffset(index) : 0.0f;
    for (int i = 0; i < intervals; ++i) {
        const auto actual = static_cast<float>(knockTimes[i + 1] - knockTimes[i]);
        const auto expected = static_cast<float>(_betweenKnockTimes[i]);
        if (expected - tolerance <= actual && actual <= expected + tolerance) {
            Logger::Info("<color=green>[Door puzzle]</color> Correct knock");
            continue;
        }
        Logger::Info("<color=green>[Door puzzle]</color> Wrong pattern");
        ++_numberOfTries;
        return false;
    }
    return true;
}

} // namespace Brindlecove::Level1::DoorKnock
