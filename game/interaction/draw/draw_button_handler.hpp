// SPDX-License-Identifier: MIT
#pragma once

#include "engine/core/component.hpp"
#include "engine/input/pointer_events.hpp"

namespace Brindlecove {

class DrawManager;

// A dedicated undo or clear button: works in any mode.
class DrawButtonHandler final : public Core::Component, public Input::IPointerHandler {
public:
    enum class ButtonType : int { Undo = 0, Clear = 1 };

    // Without one the button hides itself when it starts.
    DrawManager* drawManager = nullptr;
    ButtonType buttonType = ButtonType::Undo;

    void OnPointerClick(const Input::PointerEventData& data) override;

protected:
    void Start() override;
};

} // namespace Brindlecove
