// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

#include "engine/core/component.hpp"
#include "engine/input/pointer_events.hpp"

namespace Brindlecove {
class DrawManager;
class TransformXAnimation;
}
namespace Brindlecove::Animation {
class Animator;
}
namespace Brindlecove::Effects {
class EffectSequence;
}
namespace Brindlecove::Input {
struct CallbackContext;
}

namespace Brindlecove::UI {

// The draw buttons on every view: the toggle that opens the drawing surface
// and slides its panel in, and the undo and reset buttons; each also answers
// its shortcut of the "Draw On Anything" map on the started phase.
class DrawOnAnythingButton final : public Core::Component, public Input::IPointerHandler {
public:
    enum class Variant : int { Toggle = 0, Undo = 1, Reset = 2 };
    static constexpr const char* HOVERED = "hovered";

    Variant variant = Variant::Toggle;
    bool showTutorial = false;
    Animation::Animator* animator = nullptr;
    Core::GameObject* drawManagerCanvas = nullptr;
    DrawManager* drawManager = nullptr;
    TransformXAnimation* transformX = nullptr;
    Core::GameObject* textEnable = nullptr;
    Core::GameObject* textDisable = nullptr;
    Effects::EffectSequence* onShowTutorialFeedback = nullptr;
    Effects::EffectSequence* onHideTutorialFeedback = nullptr;
    bool tutorialVisible = false;
    bool drawModeEnabled = false;
    // Puts the pointer's cursor back to its default shape.
    std::function<void()> resetCursor;

    void Toggle();
    // On the Toggle variant only while drawing; on the Undo and Reset variants always.
    void Undo();
    void Reset();
    void InputToggle(const Input::CallbackContext& context);
    void InputUndo(const Input::CallbackContext& context);
    void InputReset(const Input::CallbackContext& context);

    void OnPointerEnter(const Input::PointerEventData& data) override;
    void OnPointerExit(const Input::PointerEventData& data) override;
    void OnPointerClick(const Input::PointerEventData& data) override;

protected:
    void OnEnable() override;

private:
    [[nodiscard]] bool MayEdit() const noexcept { return variant != Variant::Toggle || drawModeEnabled; }
};

// Sends the draw shortcut to whichever of the two round buttons is showing.
class DrawToggle final : public Core::Component {
public:
    Core::GameObject* _openButton = nullptr;
    Core::GameObject* _closeButton = nullptr;
    // The buttons' click rules (a round button clicks only when it may).
    std::function<void()> _openClick;
    std::function<void()> _closeClick;

    void Toggle(const Input::CallbackContext& context);
};

} // namespace Brindlecove::UI
