// SPDX-License-Identifier: MIT
#include "game/interaction/draw/draw_on_anything_button.hpp"

#include "engine/animation/animator.hpp"
#include "engine/core/game_object.hpp"
#include "engine/effects/effect_sequence.hpp"
#include "engine/input/input_action.hpp"
#include "game/interaction/draw/draw_manager.hpp"
#include "game/services/toggled_animations.hpp"

namespace Brindlecove::UI {

void DrawOnAnythingButton::OnEnable()
{
    // tutorialVisible keeps a repeated enable from playing the feedback again while the tutorial
    // is still up.
    if (showTutorial && !tutorialVisible) {
        if (onShowTutorialFeedback != nullptr) onShowTutorialFeedback->Play();
        tutorialVisible = true;
    }
}

void DrawOnAnythingButton::OnPointerEnter(const Input::PointerEventData&)
{
    if (animator != nullptr) animator->SetBool(HOVERED, true);
}

void DrawOnAnythingButton::OnPointerExit(const Input::PointerEventData&)
{
    if (animator != nullptr) animator->SetBool(HOVERED, false);
}

void DrawOnAnythingButton::OnPointerClick(const Input::PointerEventData&)
{
    // Only pointer clicks depend on the variant; the Input methods call their action directly
    // whichever variant is set.
    switch (variant) {
    case Variant::Toggle: Toggle(); break;
    case Variant::Undo: Undo(); break;
    case Variant::Reset: Reset(); break;
    }
}

void DrawOnAnythingButton::Toggle()
{
    // Flipped first, because the canvas, the panel and both labels below are set from the new
    // value. Turning the mode on shows textDisable and hides textEnable.
    drawModeEnabled = !drawModeEnabled;
    // Only the canvas is switched; the strokes are neither undone nor cleared here.
    if (drawManagerCanvas != nullptr) drawManagerCanvas->SetActive(drawModeEnabled);
    if (transformX != nullptr) transformX->SetToggle(drawModeEnabled);
    if (textDisable != nullptr) textDisable->SetActive(drawModeEnabled);
    if (textEnable != nullptr) textEnable->SetActive(!drawModeEnabled);
    if (resetCursor) resetCursor();
    // The first toggle with the tutorial up ends it. Clearing showTutorial as well keeps OnEnable
    // from bringing it back; Undo and Reset do not dismiss it.
    if (tutorialVisible) {
        if (onHideTutorialFeedback != nullptr) onHideTutorialFeedback->Play();
        showTutorial = false;
        tutorialVisible = false;
    }
}

void DrawOnAnythingButton::Undo()
{
    // For the Toggle variant MayEdit requires draw mode, so the undo shortcut cannot remove
    // strokes while the surface is closed.
    if (MayEdit() && drawManager != nullptr) drawManager->Undo();
}

void DrawOnAnythingButton::Reset()
{
    if (MayEdit() && drawManager != nullptr) drawManager->Clear();
}

void DrawOnAnythingButton::InputToggle(const Input::CallbackContext& context)
{
    // Other phases are ignored, so one press that reports several phases flips the mode once and
    // not back again.
    if (context.started()) Toggle();
}

void DrawOnAnythingButton::InputUndo(const Input::CallbackContext& context)
{
    if (context.started()) Undo();
}

void DrawOnAnythingButton::InputReset(const Input::CallbackContext& context)
{
    if (context.started()) Reset();
}

void DrawToggle::Toggle(const Input::CallbackContext& context)
{
    if (!context.started()) return;
    // The open button is tested first, so at most one click is sent even if both are active.
    // ActiveInHierarchy also takes inactive parents into account, and with neither button showing
    // the shortcut does nothing.
    if (_openButton != nullptr && _openButton->ActiveInHierarchy()) {
        if (_openClick) _openClick();
    } else if (_closeButton != nullptr && _closeButton->ActiveInHierarchy()) {
        if (_closeClick) _closeClick();
    }
}

} // namespace Brindlecove::UI
