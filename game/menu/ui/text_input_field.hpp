// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/handle.hpp"
#include "engine/input/pointer_events.hpp"

namespace Brindlecove::Render {
class TextRenderer;
}
namespace Brindlecove::Input {
class InputActionAsset;
}

namespace Brindlecove::UI {

// A one-line text field: a click focuses it; while focused it takes letters,
// digits, space and '-' from the keyboard, Backspace, and Ctrl+V or its
// paste button pastes the clipboard. Shows its text (or the placeholder)
// and a caret.
class TextInputField final : public Core::Component, public Input::IPointerHandler {
public:
    Core::Handle<Render::TextRenderer> textElement;
    std::string placeholder;
    // Pasting a whole sentence must not grow the field without end.
    std::size_t characterLimit = 32;
    bool focusOnEnable = true;

    [[nodiscard]] const std::string& Text() const noexcept { return _text; }
    void SetText(std::string text);
    void Insert(std::string_view text);
    void Backspace();
    void Paste();
    void Focus();
    void Blur();
    [[nodiscard]] bool IsFocused() const noexcept { return _focused; }
    Core::Event<const std::string&> OnValueChanged;
    // Enter while focused.
    Core::Event<> OnSubmit;

    void OnPointerClick(const Input::PointerEventData& data) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Refresh();
    void OnKey(std::size_t slot);
    std::string _text;
    bool _focused = false;
    // One button action per typed key: a press is seen however briefly the
    // key was down, even within one frame.
    std::shared_ptr<Input::InputActionAsset> _keys;
    std::vector<Core::Subscription> _keyPresses;
};

} // namespace Brindlecove::UI
