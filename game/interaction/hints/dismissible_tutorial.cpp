// SPDX-License-Identifier: MIT
#include "game/interaction/hints/dismissible_tutorial.hpp"

#include "engine/effects/effect_sequence.hpp"
#include "engine/render/renderer_component.hpp"

namespace Brindlecove::UI {

void DismissibleTutorial::OnEnable()
{
    // Only the alpha is set to zero, so the sprite keeps its colour and stays unseen during the
    // delay.
    if (spriteRenderer != nullptr) {
        auto color = spriteRenderer->GetColor();
        color.a = 0.0f;
        spriteRenderer->SetColor(color);
    }
    _scheduled = StartSequence(ShowLater(delay));
}

void DismissibleTutorial::OnDisable()
{
    // Without this the countdown could end and show the tutorial while the component is disabled.
    StopSequence(_scheduled);
    _scheduled = {};
}

Core::Sequence DismissibleTutorial::ShowLater(float seconds)
{
    co_await Core::WaitSeconds{static_cast<double>(seconds)};
    ShowTutorial();
}

void DismissibleTutorial::ShowTutorial()
{
    // Covers direct calls as well as the end of the countdown, so the feedback plays at most once.
    if (dismissed || visible) return;
    visible = true;
    if (showTutorialFeedback != nullptr) showTutorialFeedback->Play();
}

void DismissibleTutorial::DismissTutorial()
{
    if (dismissed) return;
    dismissed = true;
    if (_scheduled.IsRunning()) StopSequence(_scheduled);
    _scheduled = {};
    // Dismissed before it was shown, it goes silently: with the default delay of 11 seconds, a
    // dismissal after 5 stops the countdown and plays nothing.
    if (visible && dismissTutorialFeedback != nullptr) dismissTutorialFeedback->Play();
}

} // namespace Brindlecove::UI
