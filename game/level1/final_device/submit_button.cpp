// SPDX-License-Identifier: MIT
#include "game/level1/final_device/submit_button.hpp"

#include "engine/effects/effect_sequence.hpp"
#include "engine/input/input_runtime.hpp"
#include "game/network/send.hpp"
#include "schema/messages/game_messages.hpp"

namespace Brindlecove::Level1::FinalDevice {

// Merges pointer and key into one held state and sends the room a message only when that state
// changes, so a repeated press or release plays and sends nothing.
void SubmitButton::Press()
{
    if (_held) return;
    _held = true;
    if (_pressFeedback != nullptr) _pressFeedback->Play();
    Network::Send(Schema::Messages::SetFinalDeviceHolding{.holding = true});
}

void SubmitButton::Release()
{
    if (!_held) return;
    _held = false;
    if (_releaseFeedback != nullptr) _releaseFeedback->Play();
    Network::Send(Schema::Messages::SetFinalDeviceHolding{.holding = false});
}

void SubmitButton::Update(float)
{
    auto* runtime = Input::InputRuntime::TryCurrent();
    if (runtime == nullptr || _key == Input::Key::None) return;
    const bool down = runtime->System().state().IsKeyDown(_key);
    // Acts on the key's change, not its level; otherwise an idle key would release a pointer's
    // hold on the next frame.
    if (down == _keyDown) return;
    _keyDown = down;
    if (down)
        Press();
    else
        Release();
}

void SubmitButton::OnDisable()
{
    // Forgotten so that a key still down after re-enabling counts as a new press.
    _keyDown = false;
    Release();
}

} // namespace Brindlecove::Level1::FinalDevice
