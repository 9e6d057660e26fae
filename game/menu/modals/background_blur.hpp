// SPDX-License-Identifier: MIT
#pragma once

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"

namespace Brindlecove::Effects {
class EffectSequence;
}

namespace Brindlecove::UI {

// The translucent blur behind menus and close-ups: its effects fade a blur
// panel in and out. Calls that would not change the state do nothing.
class BackgroundBlur final : public Core::Component {
public:
    Core::Handle<Effects::EffectSequence> showFeedback;
    Core::Handle<Effects::EffectSequence> hideFeedback;
    bool blurActive = false;

    // On the first blur found among the loaded scenes, if any.
    static void Enable();
    static void Disable();
    [[nodiscard]] static BackgroundBlur* Find();

    void Show();
    void Hide();
};

} // namespace Brindlecove::UI
