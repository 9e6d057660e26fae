// SPDX-License-Identifier: MIT
#include "game/interaction/input_maps/controls.hpp"
#include "game/interaction/input_maps/controls_blocker.hpp"

#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/input/input_runtime.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace Brindlecove {
namespace {

// The character screen's badge handlers: they act on the started phase.
struct Chooser : Controls::IChooseCharacterActions {
    std::vector<std::string> chosen;
    void OnLeft(const Controls::Context& c) override {
        // The callback also runs for later phases of the same press, so without this test one
        // press could add more than one entry.
        if (c.started()) chosen.push_back("Left");
    }
    void OnRight(const Controls::Context& c) override {
        if (c.started()) chosen.push_back("Right");
    }
};

// The real pump on the engine's input hook, SDL without a video device.
class ControlsSdlTest : public ::testing::Test {
protected:
    // Runs once, before the first fixture object exists, so the variable is in place when
    // InputRuntime is constructed. The final 1 overwrites a value already set.
    static void SetUpTestSuite() { setenv("SDL_VIDEODRIVER", "dummy", 1); }

    ControlsSdlTest() {
        // Drops events still queued, for instance from an earlier test, before the chooser starts
        // to listen.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        controls.ChooseCharacter().AddCallbacks(&chooser);
        controls.ChooseCharacter().Enable();
    }
    void Frame() {
        clock.Advance(1.0 / 60.0);
        engine.Tick();
    }

    // Members are built in this order, each needing the one before it from the clock on. The
    // chooser comes first so that it is destroyed last, after the controls that hold a pointer to
    // it.
    Chooser chooser;
    Core::ManualClock clock;
    Core::Engine engine{clock};
    Input::InputRuntime runtime{engine};
    Controls controls{runtime.System()};
};

TEST_F(ControlsSdlTest, ArrowKeysFromSdlChooseACharacter) {
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.scancode = SDL_SCANCODE_RIGHT;
    ASSERT_EQ(SDL_PushEvent(&key), 1);
    // SDL_PushEvent copies the event, so the struct can be reused for the release. Both wait in
    // the queue for the same frame, and the short press must still be noticed.
    key.type = SDL_KEYUP;
    ASSERT_EQ(SDL_PushEvent(&key), 1);
    Frame();
    EXPECT_EQ(chooser.chosen, (std::vector<std::string>{"Right"}));
}

TEST_F(ControlsSdlTest, GamepadDpadAndPlainJoystickStickChooseToo) {
    const int pad = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                              SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(pad, 0) << SDL_GetError();
    SDL_Joystick* padHandle = SDL_JoystickOpen(pad);
    Frame();
    // SDL reads a virtual button's state when joysticks are updated, so press and release each
    // need a frame. Set within one frame, the release would overwrite the press.
    SDL_JoystickSetVirtualButton(padHandle, SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_PRESSED);
    Frame();
    SDL_JoystickSetVirtualButton(padHandle, SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_RELEASED);
    Frame();
    EXPECT_EQ(chooser.chosen, (std::vector<std::string>{"Left"}));

    // A flight stick SDL has no controller mapping for: "<Joystick>/stick/right".
    const int stick = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_FLIGHT_STICK, 2, 1, 0);
    ASSERT_GE(stick, 0) << SDL_GetError();
    SDL_Joystick* stickHandle = SDL_JoystickOpen(stick);
    Frame();
    ASSERT_FALSE(SDL_IsGameController(stick)) << "this SDL maps the stick as a controller";
    // 32767 is the largest axis value, a full push to the right on axis 0.
    SDL_JoystickSetVirtualAxis(stickHandle, 0, 32767);
    Frame();
    EXPECT_EQ(chooser.chosen, (std::vector<std::string>{"Left", "Right"}));

    // The later device goes first, because these are device indexes and removing an earlier device
    // shifts those behind it. The last frame lets the runtime process the removals.
    SDL_JoystickClose(stickHandle);
    SDL_JoystickDetachVirtual(stick);
    SDL_JoystickClose(padHandle);
    SDL_JoystickDetachVirtual(pad);
    Frame();
}

TEST_F(ControlsSdlTest, ControlsBlockerLeavesTheMapsWorking) {
    Core::GameObject& fade = engine.CreateObject("Fade");
    auto& blocker = fade.AddComponent<ControlsBlocker>();
    blocker.maps.push_back(&controls.ChooseCharacter().Get());
    blocker.BlockMap();
    EXPECT_TRUE(controls.ChooseCharacter().enabled());
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.scancode = SDL_SCANCODE_LEFT;
    // The press falls between BlockMap and UnblockMap and still has to reach the chooser.
    ASSERT_EQ(SDL_PushEvent(&key), 1);
    Frame();
    blocker.UnblockMap();
    EXPECT_EQ(chooser.chosen, (std::vector<std::string>{"Left"}));
    EXPECT_TRUE(controls.ChooseCharacter().enabled());
}

} // namespace
} // namespace Brindlecove
