// SPDX-License-Identifier: MIT
#include "game/interaction/pointer/gamepad_pointer.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/input_controls.hpp"
#include "engine/input/input_runtime.hpp"
#include "engine/input/pointer_events.hpp"
#include "engine/input/pointer_target.hpp"
#include "engine/render/shape_renderer.hpp"
#include "tests/engine/core/engine_fixture.hpp"

namespace Brindlecove {
namespace {

using Input::GamepadControl;

// Counts what reaches it, as a button or a draggable prop would.
class Probe final : public Core::Component, public Input::IPointerHandler {
public:
    int clicks = 0;
    int drags = 0;
    void OnPointerClick(const Input::PointerEventData&) override { ++clicks; }
    void OnDrag(const Input::PointerEventData&) override { ++drags; }
    [[nodiscard]] bool HandlesDrag() const noexcept override { return true; }
};

// A 1920x1080 screen onto a world 19.2 units wide, y up, origin in the middle.
Core::Vec2 ToWorld(Core::Vec2 screen) { return {(screen.x - 960.0f) / 100.0f, (540.0f - screen.y) / 100.0f}; }

// Drives the gamepad pointer through an input runtime: a test sets a control, a frame runs, and
// the pad moves its position or acts on what lies beneath it. The same ToWorld goes to the pointer
// input and to the pad, so hit tests and the drawn ring agree on where a pixel lies in the world.
class GamepadPointerTest : public Core::Testing::EngineTest {
protected:
    GamepadPointerTest()
    {
        input.Pointers().SetScreenToWorld(ToWorld);
        input.Pointers().dragThreshold = 5.0f;
        auto& object = engine.CreateObject("GamepadPointer");
        pad = &object.AddComponent<GamepadPointer>();
        pad->screenToWorld = ToWorld;
        pad->screenSize = [] { return Core::Vec2{1920.0f, 1080.0f}; };
        auto& ring = object.CreateChild("Ring").AddComponent<Render::ShapeRenderer>();
        pad->ring = Core::Handle<Render::ShapeRenderer>(&ring);
        // A backdrop under everything, as a modal's shade or a swipe area.
        auto& backdrop = engine.CreateObject("Backdrop");
        backdrop.AddComponent<Input::PointerTarget>().size = {19.2f, 10.8f};
        // Below the buttons in sorting order, so a button wins wherever the two overlap although
        // the backdrop covers the whole screen.
        backdrop.GetComponent<Input::PointerTarget>()->sortingOrder = -1;
        backdropProbe = &backdrop.AddComponent<Probe>();
    }
    Probe& Button(const std::string& name, Core::Vec2 at)
    {
        auto& object = engine.CreateObject(name);
        object.GetTransform().SetPosition(at);
        object.AddComponent<Input::PointerTarget>().size = {1.2f, 0.8f};
        return object.AddComponent<Probe>();
    }
    // Runs a frame after the change, so the pad has had a chance to react by the time this
    // returns.
    void Set(GamepadControl control, float value)
    {
        input.System().SetControl(Input::GamepadControlId(control), value, engine.UnscaledTime());
        Frame();
    }
    // Press and release fall in separate frames; set within one frame, the press could be
    // overwritten before the pad saw it.
    void Tap(GamepadControl control)
    {
        Set(control, 1.0f);
        Set(control, 0.0f);
    }
    // Names the topmost target at the pad's pixel position. Between buttons that is the backdrop;
    // the empty string means that no pointer target was hit at all.
    [[nodiscard]] std::string Under()
    {
        const auto* target = dynamic_cast<const Input::PointerTarget*>(input.Pointers().TopmostAt(pad->Position()));
        return target != nullptr ? target->GetGameObject().Name() : std::string();
    }

    Input::InputRuntime input{engine, Input::InputRuntime::Options{false, {}}};
    GamepadPointer* pad = nullptr;
    Probe* backdropProbe = nullptr;
};

TEST_F(GamepadPointerTest, TheDpadJumpsFromButtonToButtonAndATapClicksWhereTheRingIs)
{
    Probe& left = Button("Left", {-4.0f, 0.0f});
    Probe& middle = Button("Middle", {0.0f, 0.0f});
    Probe& right = Button("Right", {4.0f, 0.0f});
    Probe& below = Button("Below", {0.3f, -3.0f});
    Frame();
    EXPECT_FALSE(pad->Shown()) << "the ring before the pad was touched";

    Tap(GamepadControl::DpadRight);  // from the middle of the screen: the middle button is under it
    EXPECT_EQ(Under(), "Right");
    EXPECT_TRUE(pad->Shown());
    EXPECT_TRUE(pad->ring->GetGameObject().ActiveSelf());
    Tap(GamepadControl::DpadLeft);
    EXPECT_EQ(Under(), "Middle") << "the nearest one that way, over the backdrop";
    Tap(GamepadControl::DpadLeft);
    EXPECT_EQ(Under(), "Left");
    Tap(GamepadControl::DpadLeft);
    EXPECT_EQ(Under(), "Left") << "nothing further left: the pointer stays";
    Tap(GamepadControl::DpadRight);
    Tap(GamepadControl::DpadDown);
    EXPECT_EQ(Under(), "Below") << "straight ahead first, then off to the side";

    Tap(GamepadControl::ButtonSouth);
    EXPECT_EQ(below.clicks, 1);
    // A sum of zero shows that the click reached one target alone: the backdrop lies under the
    // same point and must not hear it too.
    EXPECT_EQ(left.clicks + middle.clicks + right.clicks + backdropProbe->clicks, 0);
    // The ring lives in world units while the pad's position is in screen pixels, so the
    // comparison has to go through ToWorld.
    const Core::Vec2 ring = pad->ring->GetGameObject().GetTransform().Position();
    EXPECT_NEAR(ring.x, ToWorld(pad->Position()).x, 1e-4f);
    EXPECT_NEAR(ring.y, ToWorld(pad->Position()).y, 1e-4f);

    PlayFor(GamepadPointer::ShownFor + 0.5);
    EXPECT_FALSE(pad->ring->GetGameObject().ActiveSelf()) << "the ring stays after the pad was put down";
}

TEST_F(GamepadPointerTest, HoldingTheDpadRepeatsAndTheStickDragsWithAHeld)
{
    // Five keys in a row, 3 units apart, with their centres at x = -6, -3, 0, 3 and 6.
    for (int i = 0; i < 5; ++i)
        (void)Button("Key" + std::to_string(i), {-6.0f + 3.0f * static_cast<float>(i), 2.0f});
    Probe& prop = Button("Prop", {0.0f, -2.0f});
    Frame();
    // Pixel (360, 340) is world (-6, 2), the centre of the first key.
    pad->MoveTo({360.0f, 340.0f});  // on Key0
    ASSERT_EQ(Under(), "Key0");
    Set(GamepadControl::DpadRight, 1.0f);
    EXPECT_EQ(Under(), "Key1");
    // The wait ends halfway between two repeats. One jump comes after the delay and another one
    // period later, taking the pointer from Key1 to Key3; a third would need two full periods.
    PlayFor(GamepadPointer::RepeatDelay + GamepadPointer::RepeatEvery * 1.5);
    EXPECT_EQ(Under(), "Key3") << "held: one jump, a pause, then one every repeat";
    Set(GamepadControl::DpadRight, 0.0f);

    pad->MoveTo({960.0f, 740.0f});  // on the prop
    ASSERT_EQ(Under(), "Prop");
    const Core::Vec2 start = pad->Position();
    // The button goes down before the stick moves and comes up after the stick is centred, so the
    // whole movement happens with A held.
    Set(GamepadControl::ButtonSouth, 1.0f);
    Set(GamepadControl::LeftStickX, 1.0f);
    PlayFor(0.25);
    Set(GamepadControl::LeftStickX, 0.0f);
    Set(GamepadControl::ButtonSouth, 0.0f);
    EXPECT_GT(pad->Position().x, start.x + 100.0f) << "the stick did not move the pointer";
    EXPECT_GT(prop.drags, 0) << "A held with the stick moving is a drag";
    EXPECT_EQ(prop.clicks, 0) << "a drag is not a click";

    Set(GamepadControl::LeftStickX, 0.1f);  // inside the dead zone
    // Read after Set has already run a frame, so the exact comparison below covers the half second
    // that follows.
    const Core::Vec2 resting = pad->Position();
    PlayFor(0.5);
    EXPECT_EQ(pad->Position().x, resting.x);
}

} // namespace
} // namespace Brindlecove
