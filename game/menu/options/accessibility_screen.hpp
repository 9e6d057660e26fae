// SPDX-License-Identifier: MIT
#pragma once

#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/handle.hpp"

namespace Brindlecove::Render {
class TextRenderer;
}

namespace Brindlecove::UI {

// The options' accessibility page: reduced motion, subtitle size, the
// speaker's name and the colour palette, each stepped with its arrows and
// saved at once.
class AccessibilityOptions final : public Core::Component {
public:
    Core::Handle<Render::TextRenderer> motionValue;
    Core::Handle<Render::TextRenderer> subtitleValue;
    Core::Handle<Render::TextRenderer> speakerValue;
    Core::Handle<Render::TextRenderer> paletteValue;

    void ToggleReducedMotion();
    void NextSubtitleSize();
    void PreviousSubtitleSize();
    void ToggleSpeakerNames();
    void NextPalette();
    void PreviousPalette();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Refresh();
    Core::Subscription _changed;
    Core::Subscription _language;
};

// Builds the accessibility page under `parent` (closed) and returns it.
Core::GameObject& BuildAccessibilityPage(Core::GameObject& parent);

} // namespace Brindlecove::UI
