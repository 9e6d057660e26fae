// SPDX-License-Identifier: MIT
#pragma once

#include "engine/core/math.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Brindlecove::Input {

using Vector2 = Core::Vec2;

// Kinds of device a binding path can name ("<Keyboard>/d", "<Gamepad>/dpad/left").
enum class DeviceKind : std::uint8_t { Keyboard, Mouse, Touchscreen, Gamepad, Joystick, Count };

// Physical keys, named as in binding paths ("upArrow", "escape", "a").
// The values index InputState's keyboard array; Count is not a key.
enum class Key : std::uint16_t {
    None,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
    Space, Enter, Escape, Tab, Backspace, Delete, Insert, Home, End, PageUp, PageDown,
    UpArrow, DownArrow, LeftArrow, RightArrow,
    LeftShift, RightShift, LeftCtrl, RightCtrl, LeftAlt, RightAlt,
    Minus, Equals, LeftBracket, RightBracket, Semicolon, Quote, Comma, Period, Slash, Backslash,
    Backquote,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Count
};

enum class MouseControl : std::uint16_t {
    LeftButton, RightButton, MiddleButton, PositionX, PositionY, ScrollX, ScrollY, Count
};

// The primary touch only: binding paths address "the" touch, polling lists all.
enum class TouchControl : std::uint16_t { Press, PositionX, PositionY, Count };

// Positional names (south = bottom face button), as SDL's game-controller API maps them.
enum class GamepadControl : std::uint16_t {
    ButtonSouth, ButtonEast, ButtonWest, ButtonNorth,
    Start, Select, LeftShoulder, RightShoulder, LeftStickPress, RightStickPress,
    DpadUp, DpadDown, DpadLeft, DpadRight,
    LeftTrigger, RightTrigger,
    LeftStickX, LeftStickY, RightStickX, RightStickY,
    Count
};

// Plain joysticks that SDL does not recognise as game controllers.
enum class JoystickControl : std::uint16_t {
    StickX, StickY, Trigger,
    Button2, Button3, Button4, Button5, Button6, Button7, Button8,
    Count
};

inline constexpr std::array<std::uint16_t, static_cast<std::size_t>(DeviceKind::Count)> kControlCounts{
    static_cast<std::uint16_t>(Key::Count), static_cast<std::uint16_t>(MouseControl::Count),
    static_cast<std::uint16_t>(TouchControl::Count), static_cast<std::uint16_t>(GamepadControl::Count),
    static_cast<std::uint16_t>(JoystickControl::Count)};
inline constexpr std::uint16_t kMaxControlsPerDevice = static_cast<std::uint16_t>(Key::Count);

// One scalar control of one device kind.
struct ControlId {
    DeviceKind device = DeviceKind::Keyboard;
    std::uint16_t control = 0;
    [[nodiscard]] constexpr bool operator==(const ControlId&) const = default;
};

[[nodiscard]] constexpr ControlId KeyControl(Key key) noexcept {
    return {DeviceKind::Keyboard, static_cast<std::uint16_t>(key)};
}
[[nodiscard]] constexpr ControlId MouseControlId(MouseControl c) noexcept {
    return {DeviceKind::Mouse, static_cast<std::uint16_t>(c)};
}
[[nodiscard]] constexpr ControlId TouchControlId(TouchControl c) noexcept {
    return {DeviceKind::Touchscreen, static_cast<std::uint16_t>(c)};
}
[[nodiscard]] constexpr ControlId GamepadControlId(GamepadControl c) noexcept {
    return {DeviceKind::Gamepad, static_cast<std::uint16_t>(c)};
}
[[nodiscard]] constexpr ControlId JoystickControlId(JoystickControl c) noexcept {
    return {DeviceKind::Joystick, static_cast<std::uint16_t>(c)};
}

// How a binding reads its controls into a value.
enum class SourceShape : std::uint8_t {
    Scalar,        // controls[0] as it is (buttons 0..1, axes -1..1)
    Positive,      // max(0, controls[0]): "stick/right" from the x axis
    Negative,      // max(0, -controls[0]): "stick/left"
    Vector,        // (controls[0], controls[1]): a stick
    ButtonVector,  // (c3 - c2, c0 - c1) from up, down, left, right buttons: the d-pad
};

// What a binding path resolves to: which controls it reads and how.
struct ControlSource {
    DeviceKind device = DeviceKind::Keyboard;
    SourceShape shape = SourceShape::Scalar;
    std::uint8_t count = 1;
    std::array<std::uint16_t, 4> controls{};

    [[nodiscard]] bool Reads(ControlId id) const noexcept;
    [[nodiscard]] bool IsVector() const noexcept {
        return shape == SourceShape::Vector || shape == SourceShape::ButtonVector;
    }
};

// Parses a control path such as "<Keyboard>/upArrow" or "<Gamepad>/leftStick/up".
// Device and control names are matched without regard to case. Paths from
// outside may be anything, so failure is a nullopt, never a throw.
[[nodiscard]] std::optional<ControlSource> ParseControlPath(std::string_view path);

// The path that binds one key or gamepad button ("<Keyboard>/space",
// "<Gamepad>/dpad/left"); nullopt for axes and other devices.
[[nodiscard]] std::optional<std::string> ButtonPath(ControlId control);

[[nodiscard]] std::string_view KeyName(Key key) noexcept;
[[nodiscard]] std::optional<Key> KeyFromName(std::string_view name) noexcept;
[[nodiscard]] std::string_view DeviceKindName(DeviceKind kind) noexcept;

} // namespace Brindlecove::Input
