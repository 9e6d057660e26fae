// SPDX-License-Identifier: MIT
#include "game/menu/options/controls_screen.hpp"

#include <algorithm>
#include <cctype>
#include <map>

#include "engine/core/game_object.hpp"
#include "engine/input/input_runtime.hpp"
#include "engine/input/input_state.hpp"
#include "engine/input/input_system.hpp"
#include "engine/localization/string_store.hpp"
#include "engine/render/text_renderer.hpp"
#include "game/interaction/input_maps/binding_overrides.hpp"
#include "game/menu/options/overlay_page.hpp"
#include "game/menu/options/widgets.hpp"

namespace Brindlecove::UI {

namespace W = Widgets;
using InputMaps::BindingOverrides;
using InputMaps::BindingRow;

namespace {

// Shows one input map at a time as rows of actions, with a keyboard and a gamepad cell in each,
// and rebinds a clicked cell to the next control pressed. The click runs Capture, which notes the
// row and device to wait for; Update then polls that device and hands the new path to
// BindingOverrides. Lines is worked out afresh from the store's rows at each use, so a row number
// has meaning for the current map alone. Refresh redraws everything from _map, _capture and the
// store. BuildControlsPage creates a fixed number of row views, and Refresh hides those the map
// does not fill.
constexpr std::string_view Table = "Main";
constexpr float FirstRowY = 1.95f;
constexpr float RowStep = 0.64f;
constexpr float LabelX = -2.7f;
constexpr float KeyX = 1.5f;
constexpr float PadX = 4.2f;
constexpr Core::Vec2 CellSize{2.3f, 0.56f};
const Core::Color ConflictColor{0.78f, 0.16f, 0.12f, 1.0f};
const Core::Color InkColor{0.16f, 0.13f, 0.2f, 1.0f};

std::string Text(std::string_view key)
{
    const auto& store = L10n::StringStore::Shared();
    return store.HasKey(Table, key) ? store.GetText(Table, key) : std::string(key);
}

// "Draw On Anything" -> "DRAW_ON_ANYTHING": the keys of the names' texts.
std::string KeyPart(std::string_view name)
{
    std::string out;
    char previous = ' ';
    for (const char c : name) {
        if (c == ' ')
            out += '_';
        else {
            // An underscore goes in where a capital follows a small letter, so "DrawOn" gives
            // "DRAW_ON" while a run of capitals stays whole. After a space, previous is the space
            // itself, so "Draw On" does not get two. The casts matter because the cctype functions
            // are undefined for negative char values.
            if (std::isupper(static_cast<unsigned char>(c)) && std::islower(static_cast<unsigned char>(previous)))
                out += '_';
            out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        previous = c;
    }
    return out;
}

Render::TextRenderer& TextOf(Core::GameObject& object)
{
    auto* text = object.GetComponent<Render::TextRenderer>();
    // The text may sit on a child instead of the object itself. One of the two must have it, as
    // the result is dereferenced.
    if (text == nullptr)
        text = object.GetComponentInChildren<Render::TextRenderer>(true);
    return *text;
}

} // namespace

// Turns a binding path into the text for a cell. "<Keyboard>/leftShift" gives the translation of
// UI_KEY_SHIFT, "<Keyboard>/e" is in no list and gives "E", and a path of another device comes
// back unchanged.
std::string ControlsRemap::ControlName(std::string_view path)
{
    // Keys and values are views of string literals, which live as long as the program, so the
    // static map never dangles. A value starting with UI_ is a key of the text table; the others
    // show as they stand in all languages.
    static const std::map<std::string_view, std::string_view> keys{
        {"upArrow", "\u2191"}, {"downArrow", "\u2193"}, {"leftArrow", "\u2190"}, {"rightArrow", "\u2192"},
        {"space", "UI_KEY_SPACE"}, {"escape", "Esc"}, {"enter", "UI_KEY_ENTER"}, {"tab", "Tab"},
        {"backspace", "\u232B"}, {"leftShift", "UI_KEY_SHIFT"}, {"rightShift", "UI_KEY_SHIFT"},
        {"leftCtrl", "Ctrl"}, {"rightCtrl", "Ctrl"}, {"leftAlt", "Alt"}, {"rightAlt", "Alt Gr"},
        {"minus", "-"}, {"equals", "="}, {"leftBracket", "["}, {"rightBracket", "]"}, {"semicolon", ";"},
        {"quote", "'"}, {"comma", ","}, {"period", "."}, {"slash", "/"}, {"backslash", "\\"}, {"backquote", "`"},
        {"pageUp", "PgUp"}, {"pageDown", "PgDn"}, {"delete", "Del"}, {"insert", "Ins"}, {"home", "Home"}, {"end", "End"}};
    static const std::map<std::string_view, std::string_view> pad{
        {"buttonSouth", "A"}, {"buttonEast", "B"}, {"buttonWest", "X"}, {"buttonNorth", "Y"},
        {"start", "Start"}, {"select", "Back"}, {"leftShoulder", "LB"}, {"rightShoulder", "RB"},
        {"leftTrigger", "LT"}, {"rightTrigger", "RT"}, {"leftStickPress", "L3"}, {"rightStickPress", "R3"},
        {"dpad/up", "\u2191"}, {"dpad/down", "\u2193"}, {"dpad/left", "\u2190"}, {"dpad/right", "\u2192"}};
    constexpr std::string_view keyboard = "<Keyboard>/", gamepad = "<Gamepad>/";
    if (path.starts_with(keyboard)) {
        const std::string_view name = path.substr(keyboard.size());
        if (const auto found = keys.find(name); found != keys.end())
            return found->second.starts_with("UI_") ? Text(found->second) : std::string(found->second);
        std::string shown(name);
        if (!shown.empty())
            shown[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(shown[0])));
        return shown;
    }
    if (path.starts_with(gamepad)) {
        const std::string_view name = path.substr(gamepad.size());
        const auto found = pad.find(name);
        // The button's name is put into a translated pattern when the table has one and stands
        // alone otherwise. A button missing from the list goes by the end of its path.
        return L10n::StringStore::Shared().HasKey(Table, "UI_PAD_BUTTON")
                   ? L10n::StringStore::Shared().Format(Table, "UI_PAD_BUTTON",
                                                       std::string(found != pad.end() ? found->second : name))
                   : std::string(found != pad.end() ? found->second : name);
    }
    return std::string(path);
}

void ControlsRemap::OnEnable()
{
    // The maps are listed in the order in which they first appear among the rows, without
    // duplicates. That order is the one the arrows step through.
    _maps.clear();
    for (const BindingRow& row : BindingOverrides::Shared().Rows())
        if (std::find(_maps.begin(), _maps.end(), row.map) == _maps.end())
            _maps.push_back(row.map);
    // _map outlives a disable, so the page comes back on the same map. It is limited in case there
    // are now fewer maps, and the test for an empty list keeps size() - 1 from wrapping to a huge
    // number.
    _map = std::min(_map, _maps.empty() ? 0 : _maps.size() - 1);
    _capture.reset();
    _changed = BindingOverrides::Shared().changed.Subscribe([this] { Refresh(); });
    _language = L10n::StringStore::Shared().OnTargetLanguageChanged().Subscribe([this] { Refresh(); });
    Refresh();
}

void ControlsRemap::OnDisable()
{
    _changed.Unsubscribe();
    _language.Unsubscribe();
    // A wait left standing would go on when the page is enabled again and take the next key as a
    // binding.
    _capture.reset();
}

void ControlsRemap::NextMap()
{
    if (_maps.empty())
        return;
    _map = (_map + 1) % _maps.size();
    // The wait holds a row number of the old map; kept, it would rebind a different action on the
    // new one.
    _capture.reset();
    Refresh();
}

void ControlsRemap::PreviousMap()
{
    if (_maps.empty())
        return;
    // The size is added first so that the unsigned index cannot drop below zero: with four maps, 0
    // gives (0 + 4 - 1) % 4 = 3.
    _map = (_map + _maps.size() - 1) % _maps.size();
    _capture.reset();
    Refresh();
}

void ControlsRemap::CancelCapture()
{
    _capture.reset();
    Refresh();
}

void ControlsRemap::ResetAll()
{
    _capture.reset();
    BindingOverrides::Shared().ResetAll();
    Refresh();
}

// Gathers the current map's bindings into one line per action and part. The slots hold indices
// into Rows(), not copies, so a result is good only until the rows change. If rows 0 and 2 are
// keyboard bindings of one action and row 1 its gamepad binding, the line gets key 0 and pad 1,
// and row 2 is left out.
std::vector<ControlsRemap::Line> ControlsRemap::Lines() const
{
    std::vector<Line> lines;
    if (_maps.empty())
        return lines;
    const auto& rows = BindingOverrides::Shared().Rows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].map != _maps[_map])
            continue;
        auto line = std::find_if(lines.begin(), lines.end(),
                                 [&](const Line& l) { return l.action == rows[i].action && l.part == rows[i].part; });
        if (line == lines.end()) {
            lines.push_back(Line{rows[i].action, rows[i].part, {}, {}});
            // push_back may move the elements, so the iterator is taken again.
            line = lines.end() - 1;
        }
        auto& slot = rows[i].device == Input::DeviceKind::Keyboard ? line->key : line->pad;
        // The first binding of a device wins. The slot is an optional because 0 is a valid index.
        if (!slot)
            slot = i;
    }
    return lines;
}

// Builds the text key from the names: map "Menu" with action "GoBack" and no part gives
// UI_ACTION_MENU_GO_BACK. Without an entry in the table the key itself is shown.
std::string ControlsRemap::ActionName(std::string_view map, std::string_view action, std::string_view part) const
{
    std::string key = "UI_ACTION_" + KeyPart(map) + "_" + KeyPart(action);
    if (!part.empty())
        key += "_" + KeyPart(part);
    return Text(key);
}

// Starts the wait for a new control. It is ignored for a row past the map's lines or a cell
// without a binding, because Update replaces an existing binding and never adds one. A wait
// already running is replaced.
void ControlsRemap::Capture(std::size_t row, Input::DeviceKind device)
{
    const auto lines = Lines();
    if (row >= lines.size())
        return;
    const auto& slot = device == Input::DeviceKind::Keyboard ? lines[row].key : lines[row].pad;
    if (!slot)
        return;
    _capture = Waiting{row, device, Held(device)};
    Refresh();
}

// Lists the numbers of the device's buttons that are down now, in rising order, by trying each
// control in turn. Without an input runtime the list is empty, so a wait simply goes on.
std::vector<std::uint16_t> ControlsRemap::Held(Input::DeviceKind device) const
{
    std::vector<std::uint16_t> held;
    auto* runtime = Input::InputRuntime::TryCurrent();
    if (runtime == nullptr)
        return held;
    const Input::InputState& state = runtime->System().state();
    const std::uint16_t count = Input::kControlCounts[static_cast<std::size_t>(device)];
    for (std::uint16_t control = 0; control < count; ++control) {
        if (!Input::ButtonPath({device, control}))
            continue;  // an axis, not a key or button
        Input::ControlSource source;
        source.device = device;
        source.controls[0] = control;
        // Half of the full range counts as pressed: a reading of 0.4 is up, 0.5 is down.
        if (state.Read(source).magnitude >= 0.5f)
            held.push_back(control);
    }
    return held;
}

void ControlsRemap::Update(float)
{
    if (!_capture)
        return;
    const std::vector<std::uint16_t> held = Held(_capture->device);
    // Keys held when the wait began (the click's own key, say) count only
    // once let go and pressed again.
    std::erase_if(_capture->heldAtStart, [&](std::uint16_t c) { return std::find(held.begin(), held.end(), c) == held.end(); });
    // The first newly pressed control ends the wait, so of two pressed in the same frame the one
    // with the lower number is taken.
    for (const std::uint16_t control : held) {
        if (std::find(_capture->heldAtStart.begin(), _capture->heldAtStart.end(), control) != _capture->heldAtStart.end())
            continue;
        // Escape gives up the wait (the page's shortcut sees it too).
        if (_capture->device == Input::DeviceKind::Keyboard && control == static_cast<std::uint16_t>(Input::Key::Escape))
            continue;
        const auto path = Input::ButtonPath({_capture->device, control});
        // The lines are read again because the bindings may have changed since the click; the row
        // number is checked against them before use.
        const auto lines = Lines();
        if (!path || _capture->line >= lines.size())
            break;
        const auto& slot = _capture->device == Input::DeviceKind::Keyboard ? lines[_capture->line].key : lines[_capture->line].pad;
        // The id is copied so that it does not depend on the row list while Set changes the store.
        const std::string id = slot ? BindingOverrides::Shared().Rows()[*slot].id : std::string();
        // The wait ends before Set, because a change event from the store runs Refresh, which
        // would still draw the cell as waiting.
        _capture.reset();
        if (!id.empty())
            (void)BindingOverrides::Shared().Set(id, *path);
        // Also needed when the binding stays as it was: the cell has to lose its waiting sign.
        Refresh();
        return;
    }
}

void ControlsRemap::Refresh()
{
    const auto& store = BindingOverrides::Shared();
    const auto& rows = store.Rows();
    const auto lines = Lines();
    const auto conflicts = store.Conflicts();
    // Finds the partner of a binding in the conflict pairs. The binding can stand on either side,
    // and the first pair counts: with (2, 5) and (5, 7), index 5 gives 2.
    const auto conflictOf = [&](std::optional<std::size_t> index) -> std::optional<std::size_t> {
        if (!index)
            return std::nullopt;
        for (const auto& [a, b] : conflicts) {
            if (a == *index)
                return b;
            if (b == *index)
                return a;
        }
        return std::nullopt;
    };
    if (auto* label = mapLabel.Get())
        label->SetText(_maps.empty() ? std::string() : Text("UI_MAP_" + KeyPart(_maps[_map])));

    std::string message = Text("UI_CONTROLS_HINT");
    // this-> is needed, since the local rows, the store's bindings, hides the member of the same
    // name, the row views.
    for (std::size_t r = 0; r < this->rows.size(); ++r) {
        RowView& view = this->rows[r];
        const bool shown = r < lines.size();
        if (auto* object = view.row.Get())
            object->SetActive(shown);
        if (!shown)
            continue;
        const Line& line = lines[r];
        // A shown row means that Lines found something, so _maps is not empty and the index is
        // valid.
        const std::string name = ActionName(_maps[_map], line.action, line.part);
        if (auto* label = view.label.Get())
            label->SetText(name);
        // Both cells of the row go through the same steps, the keyboard's first.
        for (const auto& [slot, text, mark, device] :
             {std::tuple{line.key, view.key, view.keyConflict, Input::DeviceKind::Keyboard},
              std::tuple{line.pad, view.pad, view.padConflict, Input::DeviceKind::Gamepad}}) {
            const bool waiting = _capture && _capture->line == r && _capture->device == device;
            if (auto* cell = text.Get()) {
                cell->SetText(waiting ? std::string("\u2026") : slot ? ControlName(rows[*slot].path) : std::string("\u2013"));
                // The text sits on a child of the button, so its parent is the whole cell. Without
                // a binding the cell disappears and cannot be clicked, in line with Capture, which
                // refuses it.
                cell->GetGameObject().Parent()->SetActive(slot.has_value());
            }
            const auto other = conflictOf(slot);
            if (auto* m = mark.Get())
                m->SetActive(other.has_value());
            if (other) {
                const BindingRow& with = rows[*other];
                message = L10n::StringStore::Shared().Format(Table, "UI_CONTROLS_CONFLICT", name,
                                                             ActionName(with.map, with.action, with.part),
                                                             Text("UI_MAP_" + KeyPart(with.map)),
                                                             ControlName(rows[*slot].path));
            }
            if (waiting)
                message = L10n::StringStore::Shared().Format(
                    Table, device == Input::DeviceKind::Keyboard ? "UI_CONTROLS_PRESS_KEY" : "UI_CONTROLS_PRESS_BUTTON", name);
        }
    }
    // A conflict on another page is still worth a word.
    if (!_capture && message == Text("UI_CONTROLS_HINT") && !conflicts.empty()) {
        // Reached only if no wait runs and the visible rows left the hint in place. Just the first
        // pair is named, with the map of its second binding.
        const BindingRow& a = rows[conflicts.front().first];
        const BindingRow& b = rows[conflicts.front().second];
        message = L10n::StringStore::Shared().Format(Table, "UI_CONTROLS_CONFLICT", ActionName(a.map, a.action, a.part),
                                                     ActionName(b.map, b.action, b.part), Text("UI_MAP_" + KeyPart(b.map)),
                                                     ControlName(a.path));
    }
    if (auto* line = status.Get())
        line->SetText(message);
}

Core::GameObject& BuildControlsPage(Core::GameObject& parent)
{
    auto& page = OverlayPage::Begin(parent, "ControlsPage", "UI_CONTROLS");
    auto& remap = page.AddComponent<ControlsRemap>();
    // The callbacks hold a handle, not a reference, so a click after the component is gone does
    // nothing.
    const Core::Handle<ControlsRemap> self(&remap);
    const auto call = [self](void (ControlsRemap::*action)()) {
        return [self, action] {
            if (ControlsRemap* r = self.Get())
                (r->*action)();
        };
    };

    auto& mapRow = page.CreateChild("MapRow");
    mapRow.GetTransform().SetLocalPosition({0.0f, 3.35f});
    W::Button(mapRow, "PreviousButton", {-3.0f, 0.0f}, {0.7f, 0.7f}, "menu/options/arrow_left", "", false,
              call(&ControlsRemap::PreviousMap));
    W::Button(mapRow, "NextButton", {3.0f, 0.0f}, {0.7f, 0.7f}, "menu/options/arrow_right", "", false,
              call(&ControlsRemap::NextMap));
    remap.mapLabel = Core::Handle<Render::TextRenderer>(&TextOf(W::Label(mapRow, "Map", {0.0f, 0.0f}, 0.42f, "", false)));

    W::Label(page, "KeyboardHeader", {KeyX, 2.6f}, 0.3f, "UI_CONTROLS_KEYBOARD", true);
    W::Label(page, "GamepadHeader", {PadX, 2.6f}, 0.3f, "UI_CONTROLS_GAMEPAD", true);
    auto& rowsObject = page.CreateChild("Rows");
    // The views are made once and reused for all maps. Lines beyond MaxRows have no view and are
    // not shown, so the limit has to cover the largest map.
    for (std::size_t r = 0; r < ControlsRemap::MaxRows; ++r) {
        auto& row = rowsObject.CreateChild("Row" + std::to_string(r + 1));
        // Rows go downwards from FirstRowY: 1.95, 1.31, 0.67 and so on.
        row.GetTransform().SetLocalPosition({0.0f, FirstRowY - RowStep * static_cast<float>(r)});
        ControlsRemap::RowView view;
        view.row = row.GetHandle();
        auto& label = W::Label(row, "Action", {LabelX, 0.0f}, 0.3f, "", false);
        TextOf(label).boxSize = {5.0f, 0.6f};
        view.label = Core::Handle<Render::TextRenderer>(&TextOf(label));
        for (const auto& [name, x, device] : {std::tuple{"Key", KeyX, Input::DeviceKind::Keyboard},
                                              std::tuple{"Pad", PadX, Input::DeviceKind::Gamepad}}) {
            // The captured r is the row's place on the page, which Capture reads as an index into
            // the current map's lines. Inside the callback, page is the ControlsRemap and hides
            // the page object outside.
            auto& cell = W::Button(row, name, {x, 0.0f}, CellSize, "menu/options/button", " ", false,
                                   [self, r, device = device] {
                                       if (ControlsRemap* page = self.Get())
                                           page->Capture(r, device);
                                   });
            // The mark stands just left of its cell: 1.5 - 1.15 - 0.25 = 0.1 for the keyboard and
            // 2.8 for the gamepad.
            auto& mark = W::Label(row, std::string(name) + "Conflict", {x - CellSize.x / 2 - 0.25f, 0.0f}, 0.42f, "!",
                                  false, ConflictColor);
            mark.SetActive(false);
            (device == Input::DeviceKind::Keyboard ? view.key : view.pad) =
                Core::Handle<Render::TextRenderer>(&TextOf(*cell.FindChild("Label")));
            (device == Input::DeviceKind::Keyboard ? view.keyConflict : view.padConflict) = mark.GetHandle();
        }
        // The order matters: Refresh pairs view r with line r, and the cells' callbacks carry the
        // same r.
        remap.rows.push_back(view);
    }

    auto& status = W::Label(page, "Status", {0.0f, -3.15f}, 0.28f, "", false, InkColor);
    TextOf(status).boxSize = {11.6f, 0.8f};
    remap.status = Core::Handle<Render::TextRenderer>(&TextOf(status));
    W::Button(page, "ResetButton", {-3.4f, -3.7f}, {3.4f, 0.6f}, "menu/options/button", "UI_CONTROLS_RESET", true,
              call(&ControlsRemap::ResetAll));
    // Escape first gives up a wait for a key, then closes the page.
    const Core::Handle<Core::GameObject> pageHandle = page.GetHandle();
    // Both handles are looked up when the action runs. If the component is gone, the page can
    // still be closed.
    OverlayPage::Finish(page, {3.4f, -3.7f}, [self, pageHandle] {
        ControlsRemap* r = self.Get();
        if (r != nullptr && r->Capturing())
            r->CancelCapture();
        else if (Core::GameObject* p = pageHandle.Get())
            OverlayPage::Close(*p);
    });
    return page;
}

} // namespace Brindlecove::UI
