// SPDX-License-Identifier: MIT
#include "engine/input/sdl_input.hpp"

#include "engine/input/input_system.hpp"
#include "engine/input/pointer_events.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>
#include <string>

namespace Brindlecove::Input {

namespace {

// Translates SDL events into control values on the InputSystem and, for mouse and touch, into
// calls on the PointerDispatcher. The free functions map SDL codes to the engine's enums, while
// Impl holds the open devices, the fingers now down and the flags that last between events. Pump
// drains SDL's queue through Impl::Handle, and events that it does not claim go to the handler
// given to SetOtherEventHandler. A gamepad or joystick must have been opened by its added event
// before its buttons and axes count. Mouse events that SDL makes from touches, and touches it
// makes from the mouse, are dropped so that nothing arrives twice.
Key KeyFromScancode(SDL_Scancode code) noexcept {
    // The three range mappings need Key to list its letters, digits 1 to 9 and function keys
    // without gaps and in SDL's order. SDL_SCANCODE_C lies 2 after SDL_SCANCODE_A, so it becomes
    // Key::A + 2. Scancodes name physical key positions, so the result does not depend on the
    // keyboard layout.
    if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z) {
        return static_cast<Key>(static_cast<int>(Key::A) + (code - SDL_SCANCODE_A));
    }
    if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9) {
        return static_cast<Key>(static_cast<int>(Key::Digit1) + (code - SDL_SCANCODE_1));
    }
    if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F12) {
        return static_cast<Key>(static_cast<int>(Key::F1) + (code - SDL_SCANCODE_F1));
    }
    switch (code) {
    // SDL places 0 after 9, outside the range handled above.
    case SDL_SCANCODE_0: return Key::Digit0;
    case SDL_SCANCODE_SPACE: return Key::Space;
    // Both Enter keys share one Key, so bindings cannot tell them apart.
    case SDL_SCANCODE_RETURN: case SDL_SCANCODE_KP_ENTER: return Key::Enter;
    case SDL_SCANCODE_ESCAPE: return Key::Escape;
    case SDL_SCANCODE_TAB: return Key::Tab;
    case SDL_SCANCODE_BACKSPACE: return Key::Backspace;
    case SDL_SCANCODE_DELETE: return Key::Delete;
    case SDL_SCANCODE_INSERT: return Key::Insert;
    case SDL_SCANCODE_HOME: return Key::Home;
    case SDL_SCANCODE_END: return Key::End;
    case SDL_SCANCODE_PAGEUP: return Key::PageUp;
    case SDL_SCANCODE_PAGEDOWN: return Key::PageDown;
    case SDL_SCANCODE_UP: return Key::UpArrow;
    case SDL_SCANCODE_DOWN: return Key::DownArrow;
    case SDL_SCANCODE_LEFT: return Key::LeftArrow;
    case SDL_SCANCODE_RIGHT: return Key::RightArrow;
    case SDL_SCANCODE_LSHIFT: return Key::LeftShift;
    case SDL_SCANCODE_RSHIFT: return Key::RightShift;
    case SDL_SCANCODE_LCTRL: return Key::LeftCtrl;
    case SDL_SCANCODE_RCTRL: return Key::RightCtrl;
    case SDL_SCANCODE_LALT: return Key::LeftAlt;
    case SDL_SCANCODE_RALT: return Key::RightAlt;
    case SDL_SCANCODE_MINUS: return Key::Minus;
    case SDL_SCANCODE_EQUALS: return Key::Equals;
    case SDL_SCANCODE_LEFTBRACKET: return Key::LeftBracket;
    case SDL_SCANCODE_RIGHTBRACKET: return Key::RightBracket;
    case SDL_SCANCODE_SEMICOLON: return Key::Semicolon;
    case SDL_SCANCODE_APOSTROPHE: return Key::Quote;
    case SDL_SCANCODE_COMMA: return Key::Comma;
    case SDL_SCANCODE_PERIOD: return Key::Period;
    case SDL_SCANCODE_SLASH: return Key::Slash;
    case SDL_SCANCODE_BACKSLASH: return Key::Backslash;
    case SDL_SCANCODE_GRAVE: return Key::Backquote;
    // Handle drops keys that come back as None.
    default: return Key::None;
    }
}

// Maps by position instead of by printed letter: SDL's A is the bottom face button, hence
// ButtonSouth. Buttons without a counterpart give nullopt, and Handle then sets no control.
std::optional<GamepadControl> GamepadButton(Uint8 button) noexcept {
    switch (button) {
    case SDL_CONTROLLER_BUTTON_A: return GamepadControl::ButtonSouth;
    case SDL_CONTROLLER_BUTTON_B: return GamepadControl::ButtonEast;
    case SDL_CONTROLLER_BUTTON_X: return GamepadControl::ButtonWest;
    case SDL_CONTROLLER_BUTTON_Y: return GamepadControl::ButtonNorth;
    case SDL_CONTROLLER_BUTTON_START: return GamepadControl::Start;
    case SDL_CONTROLLER_BUTTON_BACK: return GamepadControl::Select;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return GamepadControl::LeftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return GamepadControl::RightShoulder;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK: return GamepadControl::LeftStickPress;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return GamepadControl::RightStickPress;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return GamepadControl::DpadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return GamepadControl::DpadDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return GamepadControl::DpadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return GamepadControl::DpadRight;
    default: return std::nullopt;
    }
}

// Extra mouse buttons give nullopt, and Handle then ignores the whole event, its position
// included.
std::optional<PointerButton> MouseButton(Uint8 button) noexcept {
    switch (button) {
    case SDL_BUTTON_LEFT: return PointerButton::Left;
    case SDL_BUTTON_RIGHT: return PointerButton::Right;
    case SDL_BUTTON_MIDDLE: return PointerButton::Middle;
    default: return std::nullopt;
    }
}

MouseControl MouseButtonControl(PointerButton button) noexcept {
    switch (button) {
    case PointerButton::Left: return MouseControl::LeftButton;
    case PointerButton::Right: return MouseControl::RightButton;
    case PointerButton::Middle: return MouseControl::MiddleButton;
    }
    // Reached only by a value outside the enum, since the switch covers every enumerator.
    return MouseControl::LeftButton;
}

// SetControl takes a plain 16-bit control number for every kind of device, so the typed enums are
// converted here.
constexpr std::uint16_t C(auto control) noexcept { return static_cast<std::uint16_t>(control); }

} // namespace

// State and event handling behind SdlInput. Neither system nor pointers is owned, so both must
// stay alive while events are handled. pointers may be null: control values are then still set,
// but no pointer events are sent.
struct SdlInput::Impl {
    InputSystem* system;
    PointerDispatcher* pointers;
    Settings settings;
    // Receives the events for which Handle returns false; may be empty.
    std::function<void(const SDL_Event&)> other;
    // When empty, window coordinates are used as screen coordinates unchanged.
    std::function<Vector2(Vector2)> windowToScreen;
    // Keyed by SDL's instance id, which the removal, button and axis events carry. Each entry is
    // an open handle, closed on removal or in the destructor; the same holds for joysticks.
    std::map<SDL_JoystickID, SDL_GameController*> gamepads;
    std::map<SDL_JoystickID, SDL_Joystick*> joysticks;
    // Touch ids start at 0, so they never meet kMousePointerId, which is -1.
    std::map<SDL_FingerID, int> fingers;  // SDL finger -> small touch id
    bool quit = false;
    // Set by a wheel event so that the next Pump knows it has to zero the scroll controls.
    bool scrolled = false;
    // Counts the left, right and middle buttons together; leaving the window cancels the mouse
    // pointer only at zero.
    int mouseButtonsDown = 0;

    [[nodiscard]] Vector2 ToScreen(Vector2 window) const { return windowToScreen ? windowToScreen(window) : window; }

    // Turns a raw SDL axis value into -1 to 1 for a stick, or 0 to 1 for a trigger. The dead zone
    // applies to sticks only, and to each axis by itself.
    [[nodiscard]] float Axis(Sint16 raw, bool trigger) const noexcept {
        // The lowest raw value, -32768, divides to slightly less than -1, hence the clamp.
        float v = std::clamp(static_cast<float>(raw) / 32767.0f, -1.0f, 1.0f);
        if (trigger) return std::max(0.0f, v);
        const float dz = settings.stickDeadZone;
        const float mag = std::fabs(v);
        // Also guards the division below: mag is at most 1, so a dead zone of 1 returns here
        // before 1 - dz could be a zero divisor.
        if (mag <= dz) return 0.0f;
        // Rescales what lies beyond the dead zone so that the output starts at 0 instead of
        // jumping. With a dead zone of 0.2, an input of 0.6 gives 0.4 / 0.8 = 0.5, and -0.6 gives
        // -0.5.
        return std::copysign(std::min(1.0f, (mag - dz) / (1.0f - dz)), v);
    }

    void Mouse(MouseControl control, float value, double now) {
        system->SetControl({DeviceKind::Mouse, 0}, C(control), value, now);
    }

    // SDL reports fingers as fractions of the window, so 0.25 across a window 800 wide is x = 200.
    // The fallback size serves when the window is not found or reports an empty size.
    Vector2 FingerPosition(const SDL_TouchFingerEvent& f) const {
        Vector2 size = settings.fallbackWindowSize;
        if (SDL_Window* window = SDL_GetWindowFromID(f.windowID)) {
            int w = 0, h = 0;
            SDL_GetWindowSize(window, &w, &h);
            if (w > 0 && h > 0) size = {static_cast<float>(w), static_cast<float>(h)};
        }
        return ToScreen({f.x * size.x, f.y * size.y});
    }

    // Keeps three views of a touch in step: the system's touch list, the Touchscreen controls,
    // which follow one primary finger, and the dispatcher, where each finger is its own pointer.
    void Finger(const SDL_TouchFingerEvent& f, double now) {
        if (f.touchId == SDL_MOUSE_TOUCHID) return;  // SDL's mouse-made touches: the mouse path has them
        const Vector2 pos = FingerPosition(f);
        auto& touches = system->MutableTouches();
        if (f.type == SDL_FINGERDOWN) {
            // A second down for a finger already held would otherwise give it two entries in the
            // touch list.
            if (fingers.count(f.fingerId)) return;
            // Takes the smallest id not in use: with 0 and 2 held, the new finger gets 1.
            int id = 0;
            while (std::any_of(fingers.begin(), fingers.end(), [id](const auto& e) { return e.second == id; })) ++id;
            fingers[f.fingerId] = id;
            touches.push_back(Touch{id, pos, pos, now});
            // Only a finger that lands alone becomes primary; later ones leave the Touchscreen
            // controls as they are.
            if (touches.size() == 1) PrimaryTouch(pos, true, now);
            if (pointers) pointers->PointerDown(id, pos, PointerButton::Left, now);
            return;
        }
        auto it = fingers.find(f.fingerId);
        if (it == fingers.end()) return;
        const int id = it->second;
        // New touches go to the back and removal keeps the order, so the front is the finger held
        // longest.
        const bool primary = !touches.empty() && touches.front().touchId == id;
        if (f.type == SDL_FINGERMOTION) {
            for (Touch& t : touches) {
                if (t.touchId == id) t.position = pos;
            }
            if (primary) PrimaryTouch(pos, true, now);
            if (pointers) pointers->PointerMove(id, pos, now);
            return;
        }
        // Frees the small id for the next finger. The iterator is invalid from here on, which is
        // why the id was copied earlier.
        fingers.erase(it);
        std::erase_if(touches, [id](const Touch& t) { return t.touchId == id; });
        if (primary) {
            if (touches.empty()) {
                PrimaryTouch(pos, false, now);
            } else {
                // The next finger takes over as primary. Press stays at 1, so lifting one of two
                // fingers moves the position but does not read as a release.
                PrimaryTouch(touches.front().position, true, now);
            }
        }
        if (pointers) pointers->PointerUp(id, pos, PointerButton::Left, now);
    }

    // The position is set before the press, so whatever reacts to the press value finds this
    // touch's position in place.
    void PrimaryTouch(Vector2 pos, bool pressed, double now) {
        const DeviceRef touch{DeviceKind::Touchscreen, 0};
        system->SetControl(touch, C(TouchControl::PositionX), pos.x, now);
        system->SetControl(touch, C(TouchControl::PositionY), pos.y, now);
        system->SetControl(touch, C(TouchControl::Press), pressed ? 1.0f : 0.0f, now);
    }

    // Takes a device index, which is what SDL's added event carries, and stores the pad under its
    // instance id, which the later events use. The two numbers are different things and must not
    // be mixed.
    void OpenController(int deviceIndex) {
        SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
        if (!pad) return;
        const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
        if (gamepads.count(id)) {
            SDL_GameControllerClose(pad);  // SDL counts opens; keep one
            return;
        }
        gamepads[id] = pad;
        system->AddDevice({DeviceKind::Gamepad, id});
    }

    // SDL announces a game controller as a joystick too, so without this test one pad would be
    // registered as two devices.
    void OpenJoystick(int deviceIndex) {
        if (SDL_IsGameController(deviceIndex)) return;  // handled as a gamepad
        SDL_Joystick* stick = SDL_JoystickOpen(deviceIndex);
        if (!stick) return;
        const SDL_JoystickID id = SDL_JoystickInstanceID(stick);
        if (joysticks.count(id)) {
            SDL_JoystickClose(stick);
            return;
        }
        joysticks[id] = stick;
        system->AddDevice({DeviceKind::Joystick, id});
    }

    // Returns true when the event belongs to input, even if it was ignored, and false when Pump
    // should offer it to the other handler.
    bool Handle(const SDL_Event& e, double now) {
        switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // A held key repeats its down event, but its state has not changed.
            if (e.key.repeat) return true;
            const Key key = KeyFromScancode(e.key.keysym.scancode);
            if (key != Key::None) system->SetKey(key, e.type == SDL_KEYDOWN, now);
            return true;
        }
        case SDL_MOUSEMOTION: {
            if (e.motion.which == SDL_TOUCH_MOUSEID) return true;  // the touch path has it
            const Vector2 pos = ToScreen({static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)});
            Mouse(MouseControl::PositionX, pos.x, now);
            Mouse(MouseControl::PositionY, pos.y, now);
            if (pointers) pointers->PointerMove(kMousePointerId, pos, now);
            return true;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) return true;
            const auto button = MouseButton(e.button.button);
            if (!button) return true;
            const bool down = e.type == SDL_MOUSEBUTTONDOWN;
            // Kept from going below zero by a release whose press was never seen, which would
            // leave later counts too low.
            mouseButtonsDown = std::max(0, mouseButtonsDown + (down ? 1 : -1));
            const Vector2 pos = ToScreen({static_cast<float>(e.button.x), static_cast<float>(e.button.y)});
            // The position goes first, so a reaction to the button value finds where the press
            // happened.
            Mouse(MouseControl::PositionX, pos.x, now);
            Mouse(MouseControl::PositionY, pos.y, now);
            Mouse(MouseButtonControl(*button), down ? 1.0f : 0.0f, now);
            if (pointers) {
                if (down) {
                    pointers->PointerDown(kMousePointerId, pos, *button, now);
                } else {
                    pointers->PointerUp(kMousePointerId, pos, *button, now);
                }
            }
            return true;
        }
        case SDL_MOUSEWHEEL:
            if (e.wheel.which == SDL_TOUCH_MOUSEID) return true;
            Mouse(MouseControl::ScrollX, e.wheel.preciseX, now);
            Mouse(MouseControl::ScrollY, e.wheel.preciseY, now);
            scrolled = true;
            return true;
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION:
            Finger(e.tfinger, now);
            return true;
        case SDL_CONTROLLERDEVICEADDED:
            OpenController(e.cdevice.which);
            return true;
        case SDL_CONTROLLERDEVICEREMOVED: {
            // Removal events carry the instance id, so it serves directly as the map key. A pad
            // that was never opened has no entry, and RemoveDevice is not called for it.
            auto it = gamepads.find(e.cdevice.which);
            if (it != gamepads.end()) {
                SDL_GameControllerClose(it->second);
                gamepads.erase(it);
                system->RemoveDevice({DeviceKind::Gamepad, e.cdevice.which}, now);
            }
            return true;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            // Skips events from pads that are not open, for instance ones still queued after the
            // removal.
            if (!gamepads.count(e.cbutton.which)) return true;
            if (auto control = GamepadButton(e.cbutton.button)) {
                system->SetControl({DeviceKind::Gamepad, e.cbutton.which}, C(*control),
                                   e.type == SDL_CONTROLLERBUTTONDOWN ? 1.0f : 0.0f, now);
            }
            return true;
        }
        case SDL_CONTROLLERAXISMOTION: {
            if (!gamepads.count(e.caxis.which)) return true;
            const DeviceRef pad{DeviceKind::Gamepad, e.caxis.which};
            // SDL's stick y grows downwards; ours grows upwards like the world.
            switch (e.caxis.axis) {
            case SDL_CONTROLLER_AXIS_LEFTX: system->SetControl(pad, C(GamepadControl::LeftStickX), Axis(e.caxis.value, false), now); break;
            // A stick pushed fully up reads -32768, which Axis turns into -1 and the minus sign
            // into 1.
            case SDL_CONTROLLER_AXIS_LEFTY: system->SetControl(pad, C(GamepadControl::LeftStickY), -Axis(e.caxis.value, false), now); break;
            case SDL_CONTROLLER_AXIS_RIGHTX: system->SetControl(pad, C(GamepadControl::RightStickX), Axis(e.caxis.value, false), now); break;
            case SDL_CONTROLLER_AXIS_RIGHTY: system->SetControl(pad, C(GamepadControl::RightStickY), -Axis(e.caxis.value, false), now); break;
            case SDL_CONTROLLER_AXIS_TRIGGERLEFT: system->SetControl(pad, C(GamepadControl::LeftTrigger), Axis(e.caxis.value, true), now); break;
            case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: system->SetControl(pad, C(GamepadControl::RightTrigger), Axis(e.caxis.value, true), now); break;
            default: break;
            }
            return true;
        }
        case SDL_JOYDEVICEADDED:
            OpenJoystick(e.jdevice.which);
            return true;
        case SDL_JOYDEVICEREMOVED: {
            auto it = joysticks.find(e.jdevice.which);
            if (it != joysticks.end()) {
                SDL_JoystickClose(it->second);
                joysticks.erase(it);
                system->RemoveDevice({DeviceKind::Joystick, e.jdevice.which}, now);
            }
            return true;
        }
        case SDL_JOYAXISMOTION: {
            // Only the first two axes are used, as X and Y. The lookup also filters out the
            // joystick events that SDL sends alongside those of an open gamepad, since gamepads
            // are not in this map.
            if (!joysticks.count(e.jaxis.which) || e.jaxis.axis > 1) return true;
            const float v = Axis(e.jaxis.value, false);
            const DeviceRef stick{DeviceKind::Joystick, e.jaxis.which};
            if (e.jaxis.axis == 0) {
                system->SetControl(stick, C(JoystickControl::StickX), v, now);
            } else {
                system->SetControl(stick, C(JoystickControl::StickY), -v, now);
            }
            return true;
        }
        case SDL_JOYBUTTONDOWN:
        case SDL_JOYBUTTONUP: {
            if (!joysticks.count(e.jbutton.which)) return true;
            const int index = e.jbutton.button;
            // Needs the controls from Trigger to Button8 to be numbered without gaps. SDL button 0
            // becomes Trigger, button 1 the control after it, and buttons beyond last are ignored.
            const int last = C(JoystickControl::Button8) - C(JoystickControl::Trigger);
            if (index <= last) {
                system->SetControl({DeviceKind::Joystick, e.jbutton.which}, static_cast<std::uint16_t>(C(JoystickControl::Trigger) + index),
                                   e.type == SDL_JOYBUTTONDOWN ? 1.0f : 0.0f, now);
            }
            return true;
        }
        case SDL_WINDOWEVENT:
            // The mouse left the window: it is over nothing (a held button
            // keeps the capture, and the drag, going).
            if (e.window.event == SDL_WINDOWEVENT_LEAVE && mouseButtonsDown == 0 && pointers) {
                pointers->PointerCancel(kMousePointerId, now);
            }
            // Returned even after a cancel, so the other handler sees every window event that Pump
            // reads.
            return false;
        case SDL_QUIT:
            // Nothing here resets the flag, so QuitRequested stays true from now on.
            quit = true;
            return false;
        default:
            return false;
        }
    }
};

SdlInput::SdlInput(InputSystem& system, PointerDispatcher* pointers) : SdlInput(system, pointers, Settings{}) {}

SdlInput::SdlInput(InputSystem& system, PointerDispatcher* pointers, Settings settings)
    : _impl(std::make_unique<Impl>()) {
    _impl->system = &system;
    _impl->pointers = pointers;
    _impl->settings = settings;
    // Must succeed before any device can be opened; zero means success.
    if (SDL_InitSubSystem(SDL_INIT_EVENTS | SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) != 0) {
        throw std::runtime_error(std::string("SDL input did not start: ") + SDL_GetError());
    }
}

SdlInput::~SdlInput() {
    // Devices are closed before their subsystems shut down. The InputSystem is not told of their
    // removal here.
    for (auto& [id, pad] : _impl->gamepads) SDL_GameControllerClose(pad);
    for (auto& [id, stick] : _impl->joysticks) SDL_JoystickClose(stick);
    // SDL counts subsystem starts, so this undoes only the constructor's own start and leaves the
    // subsystems running for other users.
    SDL_QuitSubSystem(SDL_INIT_EVENTS | SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
}

// All events read in one call share the same time, so their order within it comes only from the
// queue.
void SdlInput::Pump(double now) {
    // The reset comes before the polling: done afterwards, it would wipe out a wheel turn read in
    // this same call.
    if (_impl->scrolled) {
        // A wheel turn is a delta: it reads for one frame, then goes back to zero.
        _impl->Mouse(MouseControl::ScrollX, 0.0f, now);
        _impl->Mouse(MouseControl::ScrollY, 0.0f, now);
        _impl->scrolled = false;
    }
    SDL_Event event;
    while (SDL_PollEvent(&event) == 1) {
        if (!HandleEvent(event, now) && _impl->other) _impl->other(event);
    }
}

// For events taken from SDL elsewhere. Unlike Pump it neither resets the scroll controls nor calls
// the other handler, so the caller must act on a false result itself.
bool SdlInput::HandleEvent(const SDL_Event& event, double now) { return _impl->Handle(event, now); }

void SdlInput::SetOtherEventHandler(std::function<void(const SDL_Event&)> handler) { _impl->other = std::move(handler); }
// Applies to mouse and finger positions from the next event on; positions already stored are not
// converted again.
void SdlInput::SetWindowToScreen(std::function<Vector2(Vector2)> mapping) { _impl->windowToScreen = std::move(mapping); }
bool SdlInput::QuitRequested() const noexcept { return _impl->quit; }
int SdlInput::OpenGamepadCount() const noexcept { return static_cast<int>(_impl->gamepads.size()); }

} // namespace Brindlecove::Input
