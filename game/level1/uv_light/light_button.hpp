// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

#include "engine/core/component.hpp"
#include "engine/input/pointer_events.hpp"

namespace Brindlecove::Effects {
class EffectSequence;
}

namespace Brindlecove::Level1::UVLight {

// The local detective's UV button: held down it asks the room to shine the
// light, released it lets go. Press and release are both sent every time,
// whatever the light shows; the light itself follows the room.
class LightButton final : public Core::Component, public Input::IPointerHandler {
public:
    // Scene settings.
    Effects::EffectSequence* _pressFeedback = nullptr;
    Effects::EffectSequence* _releaseFeedback = nullptr;

    void Press();
    void Release();
    [[nodiscard]] bool Held() const noexcept { return _held; }

    void OnPointerDown(const Input::PointerEventData& data) override;
    void OnPointerUp(const Input::PointerEventData& data) override;

protected:
    // A button taken out of sight while held lets go: the room would
    // otherwise keep this side holding with no finger on it.
    void OnDisable() override;

private:
    bool _held = false;
};

} // namespace Brindlecove::Level1::UVLight
