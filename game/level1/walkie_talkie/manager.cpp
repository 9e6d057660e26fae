// SPDX-License-Identifier: MIT
#include "game/level1/walkie_talkie/manager.hpp"

#include "engine/effects/effect_sequence.hpp"
#include "game/level1/walkie_talkie/number_button.hpp"
#include "game/level1/walkie_talkie/power_button.hpp"
#include "game/level1/walkie_talkie/screen_number.hpp"
#include "game/network/command.hpp"
#include "schema/game_state.hpp"

namespace Brindlecove::Level1::WalkieTalkie {

using Network::NetworkManager;

// Connects the radio's buttons to the shared puzzle. Wire installs the callbacks; a power press
// flips a local flag, while number steps go to the server as commands. The resulting state change
// comes back through SyncState, which redraws the screens and follows the solved flag.
void Manager::Awake() { Wire(); }

void Manager::OnValidate() { Wire(); }

void Manager::Wire()
{
    // Assigning replaces the earlier callback, so wiring again from OnValidate does not make one
    // press act twice.
    if (_powerButton != nullptr) _powerButton->ClickAction = [this] { SwitchPower(); };
    for (NumberButton* button : {_upButton, _downButton}) {
        if (button == nullptr) continue;
        button->HoldAction = [this](int change) { SaveNumberChange(change); };
        button->ClickAction = [this] { OnNumberButtonClick(); };
    }
}

void Manager::OnEnableOrConnect(Schema::GameState& state)
{
    Keep(state.level1().walkieTalkie().OnChange([this] { SyncState(); }));
    // Draws what the state holds now, without waiting for its next change.
    SyncState();
}

void Manager::SwitchPower()
{
    _powerOn = !_powerOn;
    auto* feedback = _powerOn ? _powerOnFeedback : _powerOffFeedback;
    if (feedback != nullptr) feedback->Play();
    if (_powerChanged) _powerChanged(_powerOn);
}

void Manager::OnNumberButtonClick()
{
    // A press with the power off fires both callbacks: this one asks for the line, while
    // SaveNumberChange drops the steps.
    if (!_powerOn && _noPowerLine) _noPowerLine();
}

void Manager::SaveNumberChange(int change)
{
    // Checked at every step, so losing power or solving the puzzle in the middle of a hold stops
    // the commands although the button keeps stepping.
    if (!_powerOn || _solved) return;
    // The display waits for the server's number; nothing is predicted here.
    Network::Command::Level1::ChangeWalkieTalkieNumberCommand(change);
}

void Manager::SyncState()
{
    if (!NetworkManager::IsInRoom()) return;
    auto* state = NetworkManager::State();
    if (state == nullptr) return;
    const auto& radios = state->level1().walkieTalkie();
    if (_number1 != nullptr) _number1->SetText(radios.number1());
    if (_number2 != nullptr) _number2->SetText(radios.number2());
    // Number changes come through here too; comparing with the last known flag keeps them from
    // replaying the feedback.
    if (radios.solved() == _solved) return;
    _solved = radios.solved();
    if (_solved && _solvedFeedback != nullptr) _solvedFeedback->Play();
}

} // namespace Brindlecove::Level1::WalkieTalkie
