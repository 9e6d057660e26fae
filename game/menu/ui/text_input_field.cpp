// SPDX-License-Identifier: MIT
#include "game/menu/ui/text_input_field.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/input/input_action.hpp"
#include "engine/input/input_action_asset.hpp"
#include "engine/input/input_action_map.hpp"
#include "engine/input/input_runtime.hpp"
#include "engine/platform/clipboard.hpp"
#include "engine/render/text_renderer.hpp"

#include <array>

namespace Brindlecove::UI {

namespace {

using Input::Key;

// Turns key presses into edits of one line of text and draws the result in a label. While enabled,
// the field owns an input asset with one action per typed key plus Enter, and each action reports
// its slot to OnKey. OnKey ignores presses without focus and otherwise routes them to Backspace,
// Paste or Insert, which build a new string and hand it to SetText. SetText alone changes _text,
// so the limit, the redraw and the change event apply to every edit.
struct TypedKey {
    Key key;
    char lower;
    char upper;
};

// The keys a code or a name is typed with; slot i of the edge detector is entry i.
constexpr std::array<TypedKey, 39> TypedKeys{{
    {Key::A, 'a', 'A'}, {Key::B, 'b', 'B'}, {Key::C, 'c', 'C'}, {Key::D, 'd', 'D'}, {Key::E, 'e', 'E'},
    {Key::F, 'f', 'F'}, {Key::G, 'g', 'G'}, {Key::H, 'h', 'H'}, {Key::I, 'i', 'I'}, {Key::J, 'j', 'J'},
    {Key::K, 'k', 'K'}, {Key::L, 'l', 'L'}, {Key::M, 'm', 'M'}, {Key::N, 'n', 'N'}, {Key::O, 'o', 'O'},
    {Key::P, 'p', 'P'}, {Key::Q, 'q', 'Q'}, {Key::R, 'r', 'R'}, {Key::S, 's', 'S'}, {Key::T, 't', 'T'},
    {Key::U, 'u', 'U'}, {Key::V, 'v', 'V'}, {Key::W, 'w', 'W'}, {Key::X, 'x', 'X'}, {Key::Y, 'y', 'Y'},
    {Key::Z, 'z', 'Z'}, {Key::Digit0, '0', '0'}, {Key::Digit1, '1', '1'}, {Key::Digit2, '2', '2'},
    {Key::Digit3, '3', '3'}, {Key::Digit4, '4', '4'}, {Key::Digit5, '5', '5'}, {Key::Digit6, '6', '6'},
    {Key::Digit7, '7', '7'}, {Key::Digit8, '8', '8'}, {Key::Digit9, '9', '9'}, {Key::Space, ' ', ' '},
    {Key::Minus, '-', '_'}, {Key::Backspace, '\b', '\b'},
}};
// Enter has no character, so it takes the slot one past the table: 39 for 39 entries. It must
// never be used to index TypedKeys.
constexpr std::size_t EnterSlot = TypedKeys.size();

} // namespace

// The text is cut before it is compared. Typing a 33rd letter into a field full at 32 gives the
// same text again, so nothing is redrawn and no event fires. Listeners run last and already see
// the new text in place.
void TextInputField::SetText(std::string text)
{
    if (text.size() > characterLimit)
        text.resize(characterLimit);
    if (text == _text)
        return;
    _text = std::move(text);
    Refresh();
    OnValueChanged.Invoke(_text);
}

void TextInputField::Insert(std::string_view text)
{
    std::string next = _text;
    // The unsigned cast matters: where char is signed, UTF-8 bytes from 0x80 up would be negative
    // and be dropped with the control characters.
    for (char c : text) {
        // Control characters (a pasted line break) never enter the field.
        if (static_cast<unsigned char>(c) >= 0x20)
            next.push_back(c);
    }
    SetText(std::move(next));
}

void TextInputField::Backspace()
{
    if (_text.empty())
        return;
    std::string next = _text;
    // Drop a whole UTF-8 sequence, not half of it.
    std::size_t cut = next.size() - 1;
    // Continuation bytes have the form 10xxxxxx. For the bytes 61 C3 A9 the cut starts at 2, steps
    // back over A9 to 1 and stops at C3, which leaves only 61.
    while (cut > 0 && (static_cast<unsigned char>(next[cut]) & 0xC0) == 0x80)
        --cut;
    next.resize(cut);
    SetText(std::move(next));
}

// Going through Insert appends the clipboard at the end, strips line breaks and applies the limit.
void TextInputField::Paste() { Insert(Platform::GetClipboardText()); }

void TextInputField::Focus()
{
    _focused = true;
    Refresh();
}

void TextInputField::Blur()
{
    _focused = false;
    Refresh();
}

void TextInputField::OnPointerClick(const Input::PointerEventData&) { Focus(); }

void TextInputField::OnEnable()
{
    if (focusOnEnable)
        Focus();
    else
        Refresh();
    auto* runtime = Input::InputRuntime::TryCurrent();
    // Without an input runtime the field still shows its text but gets no keys.
    if (runtime == nullptr)
        return;
    _keys = std::make_shared<Input::InputActionAsset>(runtime->System(), "TextField");
    auto& map = _keys->AddActionMap("Typing");
    // The bound is inclusive so that the last pass adds Enter.
    for (std::size_t slot = 0; slot <= TypedKeys.size(); ++slot) {
        const Key key = slot == EnterSlot ? Key::Enter : TypedKeys[slot].key;
        auto& action = map.AddAction(std::string(Input::KeyName(key)));
        Input::InputBinding binding;
        binding.path = "<Keyboard>/" + std::string(Input::KeyName(key));
        action.AddBinding(binding);
        _keyPresses.push_back(action.started.Subscribe([this, slot](const Input::CallbackContext&) { OnKey(slot); }));
    }
    map.Enable();
}

void TextInputField::OnDisable()
{
    _focused = false;
    // The callbacks capture this, so they are dropped here at once, while the asset itself lives
    // on in the posted lambda.
    _keyPresses.clear();
    if (!_keys)
        return;
    // Often disabled from inside a key's own callback (Enter sends the code,
    // the overlay hides the screen): the asset goes after this frame's input.
    std::shared_ptr<Input::InputActionAsset> doomed = std::move(_keys);
    GetEngine().Post([doomed] { doomed->Disable(); });
}

// The caret is part of the label only, never of _text. Empty and unfocused shows the placeholder,
// empty and focused shows just the caret, and "abc" with focus shows "abc|".
void TextInputField::Refresh()
{
    auto* label = textElement.Get();
    if (label == nullptr)
        return;
    if (_text.empty() && !_focused)
        label->SetText("<color=#8A8270>" + placeholder + "</color>");
    else
        label->SetText(_text + (_focused ? "|" : ""));
}

void TextInputField::OnKey(std::size_t slot)
{
    if (!_focused)
        return;
    // This must come before the table lookup below, which has no entry for Enter.
    if (slot == EnterSlot) {
        OnSubmit.Invoke();
        return;
    }
    auto* runtime = Input::InputRuntime::TryCurrent();
    const auto* state = runtime ? &runtime->System().state() : nullptr;
    const bool shift = state && (state->IsKeyDown(Key::LeftShift) || state->IsKeyDown(Key::RightShift));
    const bool ctrl = state && (state->IsKeyDown(Key::LeftCtrl) || state->IsKeyDown(Key::RightCtrl));
    const TypedKey& typed = TypedKeys[slot];
    // Backspace is tested first, so it deletes with Ctrl held too. Ctrl with any other key than V
    // types nothing. Shift turns '-' into '_' but leaves digits as they are.
    if (typed.key == Key::Backspace)
        Backspace();
    else if (ctrl && typed.key == Key::V)
        Paste();
    else if (!ctrl)
        Insert(std::string(1, shift ? typed.upper : typed.lower));
}

} // namespace Brindlecove::UI
