// SPDX-License-Identifier: MIT
#pragma once

#include "engine/core/component.hpp"

namespace Brindlecove::Effects {
class EffectSequence;
}
namespace Brindlecove::Render {
class RendererComponent;
}

namespace Brindlecove::UI {

// A sprite that fades in after a delay unless the player has already done
// what it explains. Once dismissed it stays dismissed for the object's life.
class DismissibleTutorial final : public Core::Component {
public:
    float delay = 11.0f;
    Render::RendererComponent* spriteRenderer = nullptr;
    Effects::EffectSequence* showTutorialFeedback = nullptr;
    Effects::EffectSequence* dismissTutorialFeedback = nullptr;
    bool visible = false;
    bool dismissed = false;

    void ShowTutorial();
    void DismissTutorial();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    Core::Sequence ShowLater(float seconds);
    Core::SequenceHandle _scheduled;
};

} // namespace Brindlecove::UI
