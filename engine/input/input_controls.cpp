// SPDX-License-Identifier: MIT
#include "engine/input/input_controls.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace Brindlecove::Input {

namespace {

// Translates binding path text into a ControlSource, and key or gamepad button ids back into
// paths. ParseControlPath splits off the device name and hands the remainder to that device's
// parser, which looks for a named button and then, where the device has axes, tries StickPath. The
// resulting source only says which control indices to read and in what shape; InputState::Read
// applies it to live values. Both directions share these constant tables, and this one is indexed
// by Key, so its order must follow that enum exactly.
constexpr std::array<std::string_view, static_cast<std::size_t>(Key::Count)> kKeyNames{
    "none",
    "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m",
    "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "space", "enter", "escape", "tab", "backspace", "delete", "insert", "home", "end", "pageUp", "pageDown",
    "upArrow", "downArrow", "leftArrow", "rightArrow",
    "leftShift", "rightShift", "leftCtrl", "rightCtrl", "leftAlt", "rightAlt",
    "minus", "equals", "leftBracket", "rightBracket", "semicolon", "quote", "comma", "period", "slash",
    "backslash", "backquote",
    "f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9", "f10", "f11", "f12",
};

// The size test comes first because std::equal takes its length from a alone and would otherwise
// run past a shorter b.
bool EqualsNoCase(std::string_view a, std::string_view b) noexcept {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char l, char r) {
               // The casts matter: std::tolower is undefined for a negative char, which a
               // non-ASCII byte in a path can be.
               return std::tolower(static_cast<unsigned char>(l)) == std::tolower(static_cast<unsigned char>(r));
           });
}

struct NamedControl {
    std::string_view name;
    std::uint16_t control;
};

// Flattens enums of different devices into one entry type, so a table no longer knows its device;
// FindButton takes the kind separately.
template <class E>
constexpr NamedControl Named(std::string_view name, E control) {
    return {name, static_cast<std::uint16_t>(control)};
}

// Two names may share a control: "press" and "leftButton" both resolve to LeftButton.
constexpr std::array kMouseButtons{
    Named("leftButton", MouseControl::LeftButton), Named("rightButton", MouseControl::RightButton),
    Named("middleButton", MouseControl::MiddleButton), Named("press", MouseControl::LeftButton)};

// Names are matched against everything after "<Gamepad>/", so d-pad directions carry their slash
// here. ButtonPath searches the same table by control and takes the first hit, so if a control
// ever gets an alias, the name listed first is the one written out.
constexpr std::array kGamepadButtons{
    Named("buttonSouth", GamepadControl::ButtonSouth), Named("buttonEast", GamepadControl::ButtonEast),
    Named("buttonWest", GamepadControl::ButtonWest), Named("buttonNorth", GamepadControl::ButtonNorth),
    Named("start", GamepadControl::Start), Named("select", GamepadControl::Select),
    Named("leftShoulder", GamepadControl::LeftShoulder), Named("rightShoulder", GamepadControl::RightShoulder),
    Named("leftStickPress", GamepadControl::LeftStickPress),
    Named("rightStickPress", GamepadControl::RightStickPress),
    Named("leftTrigger", GamepadControl::LeftTrigger), Named("rightTrigger", GamepadControl::RightTrigger),
    Named("dpad/up", GamepadControl::DpadUp), Named("dpad/down", GamepadControl::DpadDown),
    Named("dpad/left", GamepadControl::DpadLeft), Named("dpad/right", GamepadControl::DpadRight)};

constexpr std::array kJoystickButtons{
    Named("trigger", JoystickControl::Trigger), Named("button2", JoystickControl::Button2),
    Named("button3", JoystickControl::Button3), Named("button4", JoystickControl::Button4),
    Named("button5", JoystickControl::Button5), Named("button6", JoystickControl::Button6),
    Named("button7", JoystickControl::Button7), Named("button8", JoystickControl::Button8)};

ControlSource Scalar(DeviceKind device, std::uint16_t control, SourceShape shape = SourceShape::Scalar) {
    ControlSource s;
    s.device = device;
    s.shape = shape;
    // Unused slots stay 0, which is itself a valid control index. The count keeps Reads from
    // matching them: the source for "a" holds {1, 0, 0, 0} but reads only control 1.
    s.count = 1;
    s.controls[0] = control;
    return s;
}

template <class E>
ControlSource VectorOf(DeviceKind device, E x, E y) {
    ControlSource s;
    s.device = device;
    s.shape = SourceShape::Vector;
    s.count = 2;
    // InputState::Read takes slot 0 as x and slot 1 as y.
    s.controls[0] = static_cast<std::uint16_t>(x);
    s.controls[1] = static_cast<std::uint16_t>(y);
    return s;
}

// "<stick>", "<stick>/x", "<stick>/up" ... for a two-axis control named `stick`.
template <class E>
std::optional<ControlSource> StickPath(DeviceKind device, std::string_view stick, E x, E y,
                                       std::string_view rest) {
    // substr clamps to the text's length, so a rest shorter than the stick name fails the size
    // comparison instead of reading past the end.
    if (rest.substr(0, stick.size()).size() != stick.size() || !EqualsNoCase(rest.substr(0, stick.size()), stick)) {
        return std::nullopt;
    }
    std::string_view tail = rest.substr(stick.size());
    const auto cx = static_cast<std::uint16_t>(x);
    const auto cy = static_cast<std::uint16_t>(y);
    if (tail.empty()) return VectorOf(device, x, y);
    // A longer name that merely starts with the stick's name is no match: "positionX" leaves the
    // tail "X" and is rejected, while "position/x" passes.
    if (tail.front() != '/') return std::nullopt;
    tail.remove_prefix(1);
    if (EqualsNoCase(tail, "x")) return Scalar(device, cx);
    if (EqualsNoCase(tail, "y")) return Scalar(device, cy);
    // Half axes read one side of the axis as a 0-based amount. With y at 0.6, "up" gives 0.6 and
    // "down" gives 0; with y at -0.6 it is the reverse.
    if (EqualsNoCase(tail, "up")) return Scalar(device, cy, SourceShape::Positive);
    if (EqualsNoCase(tail, "down")) return Scalar(device, cy, SourceShape::Negative);
    if (EqualsNoCase(tail, "left")) return Scalar(device, cx, SourceShape::Negative);
    if (EqualsNoCase(tail, "right")) return Scalar(device, cx, SourceShape::Positive);
    return std::nullopt;
}

template <std::size_t N>
std::optional<ControlSource> FindButton(DeviceKind device, const std::array<NamedControl, N>& table,
                                        std::string_view rest) {
    for (const NamedControl& entry : table) {
        if (EqualsNoCase(entry.name, rest)) return Scalar(device, entry.control);
    }
    return std::nullopt;
}

std::optional<ControlSource> ParseKeyboard(std::string_view rest) {
    auto key = KeyFromName(rest);
    // KeyFromName skips index 0, so the text "none" gives no source and cannot bind to Key::None.
    if (!key || *key == Key::None) return std::nullopt;
    return Scalar(DeviceKind::Keyboard, static_cast<std::uint16_t>(*key));
}

// StickPath serves any pair of axes, so "<Mouse>/scroll/up" works too and reads the positive part
// of ScrollY.
std::optional<ControlSource> ParseMouse(std::string_view rest) {
    if (auto b = FindButton(DeviceKind::Mouse, kMouseButtons, rest)) return b;
    if (auto p = StickPath(DeviceKind::Mouse, "position", MouseControl::PositionX, MouseControl::PositionY, rest)) return p;
    return StickPath(DeviceKind::Mouse, "scroll", MouseControl::ScrollX, MouseControl::ScrollY, rest);
}

std::optional<ControlSource> ParseTouch(std::string_view rest) {
    constexpr std::string_view kPrimary = "primaryTouch/";
    // The prefix is optional: "primaryTouch/press" and "press" give the same source. The strict
    // size test leaves a bare "primaryTouch/" unstripped, and it then matches nothing.
    if (rest.size() > kPrimary.size() && EqualsNoCase(rest.substr(0, kPrimary.size()), kPrimary)) {
        rest.remove_prefix(kPrimary.size());
    }
    if (EqualsNoCase(rest, "press")) return Scalar(DeviceKind::Touchscreen, static_cast<std::uint16_t>(TouchControl::Press));
    return StickPath(DeviceKind::Touchscreen, "position", TouchControl::PositionX, TouchControl::PositionY, rest);
}

std::optional<ControlSource> ParseGamepad(std::string_view rest) {
    // Only the bare name yields the four-button vector; "dpad/up" and its siblings fall through to
    // the button table as single scalars.
    if (EqualsNoCase(rest, "dpad")) {
        ControlSource s;
        s.device = DeviceKind::Gamepad;
        s.shape = SourceShape::ButtonVector;
        s.count = 4;
        // The order up, down, left, right is fixed by the ButtonVector case of InputState::Read;
        // swapping entries would turn or mirror the d-pad.
        s.controls = {static_cast<std::uint16_t>(GamepadControl::DpadUp), static_cast<std::uint16_t>(GamepadControl::DpadDown),
                      static_cast<std::uint16_t>(GamepadControl::DpadLeft),
                      static_cast<std::uint16_t>(GamepadControl::DpadRight)};
        return s;
    }
    if (auto b = FindButton(DeviceKind::Gamepad, kGamepadButtons, rest)) return b;
    if (auto l = StickPath(DeviceKind::Gamepad, "leftStick", GamepadControl::LeftStickX, GamepadControl::LeftStickY, rest)) return l;
    return StickPath(DeviceKind::Gamepad, "rightStick", GamepadControl::RightStickX, GamepadControl::RightStickY, rest);
}

std::optional<ControlSource> ParseJoystick(std::string_view rest) {
    if (auto b = FindButton(DeviceKind::Joystick, kJoystickButtons, rest)) return b;
    return StickPath(DeviceKind::Joystick, "stick", JoystickControl::StickX, JoystickControl::StickY, rest);
}

// Indexed by DeviceKind, so the order must follow the enum. ParseControlPath compares against its
// own literals, so a renamed or added kind has to be changed there as well.
constexpr std::array<std::string_view, static_cast<std::size_t>(DeviceKind::Count)> kDeviceNames{
    "Keyboard", "Mouse", "Touchscreen", "Gamepad", "Joystick"};

} // namespace

// Compares the device kind only, since a ControlId carries no device id: a change on one gamepad
// matches the sources of every gamepad binding that uses that control.
bool ControlSource::Reads(ControlId id) const noexcept {
    if (id.device != device) return false;
    for (std::uint8_t i = 0; i < count; ++i) {
        if (controls[i] == id.control) return true;
    }
    return false;
}

// Returned paths parse back to the same control through ParseControlPath. Triggers have table
// entries, so LeftTrigger gives "<Gamepad>/leftTrigger"; stick axes have none and give nullopt.
std::optional<std::string> ButtonPath(ControlId control) {
    if (control.device == DeviceKind::Keyboard) {
        // Index 0 is Key::None, which has a name in the table but no bindable path.
        if (control.control == 0 || control.control >= kKeyNames.size()) return std::nullopt;
        return "<Keyboard>/" + std::string(kKeyNames[control.control]);
    }
    if (control.device == DeviceKind::Gamepad) {
        for (const NamedControl& named : kGamepadButtons)
            if (named.control == control.control) return "<Gamepad>/" + std::string(named.name);
    }
    return std::nullopt;
}

// The view points at a string literal, so it stays valid for the whole run; an out-of-range key
// gives an empty view.
std::string_view KeyName(Key key) noexcept {
    const auto index = static_cast<std::size_t>(key);
    return index < kKeyNames.size() ? kKeyNames[index] : std::string_view{};
}

std::optional<Key> KeyFromName(std::string_view name) noexcept {
    // Starts at 1 to leave out "none".
    for (std::size_t i = 1; i < kKeyNames.size(); ++i) {
        if (EqualsNoCase(kKeyNames[i], name)) return static_cast<Key>(i);
    }
    return std::nullopt;
}

std::string_view DeviceKindName(DeviceKind kind) noexcept {
    const auto index = static_cast<std::size_t>(kind);
    return index < kDeviceNames.size() ? kDeviceNames[index] : std::string_view{};
}

std::optional<ControlSource> ParseControlPath(std::string_view path) {
    // Four characters is the shortest text that can hold both brackets, the slash and one more
    // character.
    if (path.size() < 4 || path.front() != '<') return std::nullopt;
    const auto close = path.find('>');
    // The length test must precede path[close + 1], or a path ending in '>' would be indexed past
    // its end.
    if (close == std::string_view::npos || close + 1 >= path.size() || path[close + 1] != '/') return std::nullopt;
    // For "<Keyboard>/upArrow" close is 9, so the device is the 8 characters from 1 and the rest
    // starts at 11. The leading '<' puts close at 1 or more, so close - 1 cannot wrap.
    const std::string_view device = path.substr(1, close - 1);
    const std::string_view rest = path.substr(close + 2);
    if (rest.empty()) return std::nullopt;
    if (EqualsNoCase(device, "Keyboard")) return ParseKeyboard(rest);
    if (EqualsNoCase(device, "Mouse")) return ParseMouse(rest);
    if (EqualsNoCase(device, "Touchscreen")) return ParseTouch(rest);
    if (EqualsNoCase(device, "Gamepad")) return ParseGamepad(rest);
    if (EqualsNoCase(device, "Joystick")) return ParseJoystick(rest);
    return std::nullopt;
}

} // namespace Brindlecove::Input
