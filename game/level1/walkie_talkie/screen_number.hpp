// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "engine/core/component.hpp"

namespace Brindlecove::Render {
class TextRenderer;
}
namespace Brindlecove::Effects {
class EffectSequence;
}

namespace Brindlecove::Level1::WalkieTalkie {

// One two-digit channel on the radio's screen.
class ScreenNumber final : public Core::Component {
public:
    // Scene settings.
    Render::TextRenderer* _numberText = nullptr;
    Effects::EffectSequence* _changeFeedback = nullptr;

    // "<mspace=0.7em>{0:00}</mspace>": at least two digits, zero-padded, the
    // minus sign in front (-5 gives -05); three digits stay whole.
    [[nodiscard]] static std::string Format(int number);

    // Shows the number; plays the change feedback only when the text really
    // changed and this display is active in the scene.
    void SetText(int number);
    [[nodiscard]] const std::string& Shown() const noexcept { return _shown; }

private:
    std::string _shown;
};

} // namespace Brindlecove::Level1::WalkieTalkie
