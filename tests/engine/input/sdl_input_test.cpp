// SPDX-License-Identifier: MIT
#include "engine/input/sdl_input.hpp"

#include "engine/input/input_action_map.hpp"
#include "engine/input/input_system.hpp"
#include "engine/input/pointer_events.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace Brindlecove::Input {
namespace {

// A full-screen world target that logs what reaches it.
class Everywhere final : public IPointerTarget {
public:
    std::vector<std::string> log;
    Vector2 lastPosition;
    PointerLayer GetPointerLayer() const noexcept override { return PointerLayer::World; }
    int GetPointerSortingOrder() const noexcept override { return 0; }
    // Hit at every point, so these tests depend on how SDL events are translated and not on any
    // layout.
    bool HitTest(Vector2, Vector2) const noexcept override { return true; }
    void OnPointerDown(const PointerEventData& d) override { Note("down", d); }
    void OnPointerUp(const PointerEventData& d) override { Note("up", d); }
    void OnPointerClick(const PointerEventData& d) override { Note("click", d); }

private:
    // Records the kind of pointer along with the event, so that a finger reported as a mouse, or
    // the reverse, fails a test. The position of the latest event replaces the earlier one.
    void Note(const char* what, const PointerEventData& d) {
        log.push_back(std::string(d.isTouch ? "touch " : "mouse ") + what);
        lastPosition = d.position;
    }
};

class SdlInputTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite. SDL reads this variable when its video
    // subsystem starts, and the dummy driver needs no display.
    static void SetUpTestSuite() { setenv("SDL_VIDEODRIVER", "dummy", 1); }

    SdlInputTest() : sdl(system, &pointers) {
        // SDL's event queue is shared by the whole process. Events left by an earlier test or by
        // starting up would otherwise be handled by this test's first Pump.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        targetId = pointers.Add(target);
    }
    // The body runs before any member is destroyed, so the map is disabled while the system, the
    // subscriptions and the vectors they write to still exist.
    ~SdlInputTest() override { map.Disable(); }

    // Adds an action with a single binding and records its name in started and canceled. The tests
    // call it before map.Enable(). The callbacks capture the name as a pointer, so pass a string
    // literal.
    InputAction& Watch(const char* name, const char* path) {
        InputAction& action = map.AddAction(name);
        InputBinding binding;
        binding.path = path;
        binding.action = name;
        action.AddBinding(binding);
        subs.push_back(action.started.Subscribe([this, name](const CallbackContext&) { started.push_back(name); }));
        subs.push_back(action.canceled.Subscribe([this, name](const CallbackContext&) { canceled.push_back(name); }));
        return action;
    }
    // Takes the event by value because SDL_PushEvent wants a non-const pointer; SDL copies the
    // event into its queue. A result of 1 means queued, 0 means filtered out, and a negative value
    // is an error.
    void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }
    // Moves the clock on by 0.016 s first, so every pump has a later time than the one before.
    void Pump() { sdl.Pump(now += 0.016); }

    InputSystem system;
    PointerDispatcher pointers;
    Everywhere target;
    PointerDispatcher::TargetId targetId = 0;
    // Declared after system and pointers, which its constructor takes, so it is built after them
    // and destroyed before them.
    SdlInput sdl;
    InputActionMap map{system, "Test", "t"};
    std::vector<Core::Subscription> subs;
    std::vector<std::string> started, canceled;
    double now = 0.0;
};

// Builds a key event from zeroed memory. Only the scancode identifies the key; the virtual key
// code stays 0.
SDL_Event Key(Uint32 type, SDL_Scancode code, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.scancode = code;
    return e;
}

TEST_F(SdlInputTest, PushedKeyEventsReachActions) {
    Watch("Toggle", "<Keyboard>/d");
    map.Enable();
    Push(Key(SDL_KEYDOWN, SDL_SCANCODE_D));
    Push(Key(SDL_KEYDOWN, SDL_SCANCODE_D, true));  // auto-repeat is not a new press
    Pump();
    EXPECT_EQ(started, (std::vector<std::string>{"Toggle"}));
    // The key still counts as held after the pump, until its release arrives.
    EXPECT_TRUE(system.state().IsKeyDown(Input::Key::D));
    Push(Key(SDL_KEYUP, SDL_SCANCODE_D));
    Pump();
    EXPECT_EQ(canceled, (std::vector<std::string>{"Toggle"}));
}

TEST_F(SdlInputTest, MouseButtonsBecomePointerClicksAndControls) {
    Watch("Press", "<Mouse>/leftButton");
    map.Enable();
    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.button = SDL_BUTTON_LEFT;
    down.button.x = 300;
    down.button.y = 200;
    // A copy, so the release has the same button and position as the press and differs only in
    // type.
    SDL_Event up = down;
    up.type = SDL_MOUSEBUTTONUP;
    Push(down);
    Push(up);
    // Press and release are handled in one pump, yet the action must still report started: a tap
    // shorter than a frame may not get lost.
    Pump();
    EXPECT_EQ(target.log, (std::vector<std::string>{"mouse down", "mouse up", "mouse click"}));
    // No motion event was pushed, so both positions must come from the button events themselves.
    EXPECT_EQ(target.lastPosition, Vector2(300, 200));
    EXPECT_EQ(system.state().MousePosition(), Vector2(300, 200));
    EXPECT_EQ(started, (std::vector<std::string>{"Press"}));
}

TEST_F(SdlInputTest, FingersBecomeTouchPointersInWindowPixels) {
    SDL_Event finger{};
    finger.type = SDL_FINGERDOWN;
    finger.tfinger.touchId = 1;
    finger.tfinger.fingerId = 77;
    // SDL reports finger positions as fractions of the window from 0 to 1, so they have to be
    // scaled: 0.25 of 1920 is 480 and 0.5 of 1080 is 540.
    finger.tfinger.x = 0.25f;
    finger.tfinger.y = 0.5f;
    Push(finger);
    Pump();
    // An ASSERT, because the check of element 0 below needs a touch to be there.
    ASSERT_EQ(system.state().Touches().size(), 1u);
    const Vector2 expected(0.25f * 1920.0f, 0.5f * 1080.0f);  // no window: the fallback size
    EXPECT_EQ(system.state().Touches()[0].position, expected);
    // The same event with its finger id unchanged, so the release is matched to the touch that
    // began above.
    finger.type = SDL_FINGERUP;
    Push(finger);
    Pump();
    EXPECT_EQ(target.log, (std::vector<std::string>{"touch down", "touch up", "touch click"}));
    EXPECT_EQ(target.lastPosition, expected);
    EXPECT_TRUE(system.state().Touches().empty());
}

TEST_F(SdlInputTest, VirtualGameControllerDrivesGamepadBindings) {
    Watch("Left", "<Gamepad>/dpad/left");
    Watch("StickLeft", "<Gamepad>/leftStick/left");
    map.Enable();
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    // The virtual buttons and axes are set through an open joystick handle. This one belongs to
    // the test, which closes it below.
    SDL_Joystick* device = SDL_JoystickOpen(index);
    ASSERT_NE(device, nullptr) << SDL_GetError();
    // Handles the event announcing the new device, upon which SdlInput opens the pad.
    Pump();
    EXPECT_EQ(sdl.OpenGamepadCount(), 1);

    SDL_JoystickSetVirtualButton(device, SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_PRESSED);
    Pump();
    EXPECT_EQ(started, (std::vector<std::string>{"Left"}));
    SDL_JoystickSetVirtualButton(device, SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_RELEASED);
    // The lowest value of the axis is the stick pushed fully left. The d-pad release and this push
    // are handled by the same pump.
    SDL_JoystickSetVirtualAxis(device, SDL_CONTROLLER_AXIS_LEFTX, -32768);
    Pump();
    EXPECT_EQ(canceled, (std::vector<std::string>{"Left"}));
    EXPECT_EQ(started, (std::vector<std::string>{"Left", "StickLeft"}));

    SDL_JoystickClose(device);
    // StickLeft is still held at this point, so its cancel has to come from the disconnect. Left
    // was released earlier and must not be cancelled a second time.
    SDL_JoystickDetachVirtual(index);
    Pump();
    EXPECT_EQ(sdl.OpenGamepadCount(), 0);
    EXPECT_EQ(canceled, (std::vector<std::string>{"Left", "StickLeft"})) << "an unplugged pad lets go of its actions";
}

TEST_F(SdlInputTest, OtherEventsGoToTheirHandlerAndQuitIsNoted) {
    std::vector<Uint32> others;
    sdl.SetOtherEventHandler([&](const SDL_Event& e) { others.push_back(e.type); });
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);
    // Input events are consumed by SdlInput itself, so this key press must not show up in others.
    // The quit event is both passed on and remembered.
    Push(Key(SDL_KEYDOWN, SDL_SCANCODE_A));
    Pump();
    EXPECT_EQ(others, (std::vector<Uint32>{SDL_QUIT}));
    EXPECT_TRUE(sdl.QuitRequested());
}

} // namespace
} // namespace Brindlecove::Input
