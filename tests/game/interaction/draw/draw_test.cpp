// SPDX-License-Identifier: MIT
#include "game/interaction/draw/draw_manager.hpp"

#include <gtest/gtest.h>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/effects/effect_sequence.hpp"
#include "engine/input/input_action.hpp"
#include "engine/input/input_runtime.hpp"
#include "engine/input/pointer_target.hpp"
#include "engine/render/shape_renderer.hpp"
#include "game/interaction/draw/draw_button_handler.hpp"
#include "game/interaction/draw/draw_on_anything_button.hpp"
#include "tests/game/support/loopback.hpp"

namespace Brindlecove {
namespace {

using Core::Vec2;

// The surface on the real pointer dispatcher: screen pixels are world units
// here, and the surface covers x and y in [0, 10].
class DrawTest : public ::testing::Test {
protected:
    // Builds the input runtime on the harness's engine, then the surface on an inactive object so
    // that its area, line factory and colour are set before it starts. The last frame lets it
    // start before a test sends pointer events.
    void SetUp() override
    {
        input = std::make_unique<Input::InputRuntime>(harness.GetEngine(), Input::InputRuntime::Options{false, {}});
        input->Pointers().SetScreenToWorld([](Input::Vector2 screen) { return screen; });
        auto& o = harness.GetEngine().CreateObject("DrawSurface", false);
        auto& target = o.AddComponent<Input::PointerTarget>();
        target.size = {10.0f, 10.0f};
        // With the pivot at (0, 0) the 10 by 10 area extends from the origin towards positive x
        // and y, so (12, 2) in the tests is outside it.
        target.pivot = {0.0f, 0.0f};
        surface = &o.AddComponent<DrawManager>();
        // Makes one child object for each stroke. The helper Stroke and the checks on Children()
        // depend on this, since they find strokes by their place among the surface's children.
        surface->lineTemplate = [](Core::GameObject& parent) -> Render::LineRenderer& {
            return parent.CreateChild("Stroke").AddComponent<Render::LineRenderer>();
        };
        surface->LineColor = {0.9f, 0.1f, 0.1f, 1.0f};
        o.SetActive(true);
        harness.PumpFrames(1);
    }
    // Releases the runtime while the engine it was built on still exists.
    void TearDown() override { input.reset(); }

    double Now() { return harness.GetEngine().UnscaledTime(); }
    // Posts the event and then advances the clock, so each call is a frame of its own and the next
    // event carries a later time.
    void Move(Vec2 p)
    {
        input->Pointers().PointerMove(Input::kMousePointerId, p, Now());
        harness.Advance(0.016);
    }
    // Moves to the point before pressing, so the surface is already under the pointer when the
    // press arrives. A test may therefore press at a new place without a Move of its own.
    void Down(Vec2 p)
    {
        input->Pointers().PointerMove(Input::kMousePointerId, p, Now());
        input->Pointers().PointerDown(Input::kMousePointerId, p, Input::PointerButton::Left, Now());
        harness.Advance(0.016);
    }
    void Up(Vec2 p)
    {
        input->Pointers().PointerUp(Input::kMousePointerId, p, Input::PointerButton::Left, Now());
        harness.Advance(0.016);
    }
    // Index 0 is the oldest stroke. The reference is good only while that stroke exists, so fetch
    // it again after an undo or a clear.
    Render::LineRenderer& Stroke(std::size_t i)
    {
        return *surface->GetGameObject().Children()[i]->GetComponent<Render::LineRenderer>();
    }

    TestSupport::ClientHarness harness;
    std::unique_ptr<Input::InputRuntime> input;
    DrawManager* surface = nullptr;
};

TEST_F(DrawTest, ATapLeavesATwoPointDotInTheSurfaceStyle)
{
    Move({2, 2});
    EXPECT_TRUE(surface->canDraw);
    Down({2, 2});
    Up({2, 2});
    ASSERT_EQ(surface->StrokeCount(), 1u);
    auto& line = Stroke(0);
    // The pointer never moved between press and release, so both points come from the press
    // itself. A line needs two points to have anything to draw between.
    EXPECT_EQ(line.points.size(), 2u);
    EXPECT_EQ(line.points[0].x, 2.0f);
    EXPECT_EQ(line.width, surface->StrokeWidth);
    EXPECT_EQ(line.startColor.r, surface->LineColor.r);
    EXPECT_EQ(line.endColor.r, surface->LineColor.r);
}

TEST_F(DrawTest, OnlyMovesOfMoreThanATenthExtendTheStroke)
{
    Down({2, 2});
    Move({2.05f, 2});  // 0.05 from the last point
    Move({2.1f, 2});   // 0.1: not more than the minimum
    // Still the two points of the press. Distance is measured from the last stored point, not from
    // the last event, so the two small moves do not add up to a step of their own.
    EXPECT_EQ(Stroke(0).points.size(), 2u);
    // 0.3 from the stored point at (2, 2), so it is added; the next move is 0.5 away and is added
    // too, giving 4 points.
    Move({2.3f, 2});
    Move({2.3f, 2.5f});
    EXPECT_EQ(Stroke(0).points.size(), 4u);
    EXPECT_FLOAT_EQ(Stroke(0).points.back().y, 2.5f);
    EXPECT_EQ(surface->touchPositions.size(), Stroke(0).points.size());
}

TEST_F(DrawTest, LeavingTheSurfaceStopsTheStrokeAndComingBackNeedsANewPress)
{
    Down({2, 2});
    Move({4, 2});
    Move({12, 2}); // off the surface
    EXPECT_FALSE(surface->canDraw);
    Move({14, 2});
    const auto grown = Stroke(0).points.size();
    // Two points from the press and one from the move to (4, 2). Neither position outside the
    // surface adds a point.
    EXPECT_EQ(grown, 3u);
    Up({14, 2});
    // The button was released outside, so these moves over the surface must not revive the old
    // stroke or begin a new one.
    Move({5, 5});
    Move({6, 6});
    EXPECT_EQ(surface->StrokeCount(), 1u) << "no press, no stroke";
    Down({6, 6});
    Move({7, 7});
    EXPECT_EQ(surface->StrokeCount(), 2u);
    EXPECT_EQ(Stroke(0).points.size(), grown);
    // Two points from the press at (6, 6) and one from the move to (7, 7). The first stroke keeps
    // its 3 points, so the new press did not continue it.
    EXPECT_EQ(Stroke(1).points.size(), 3u);
}

TEST_F(DrawTest, UndoTakesTheNewestStrokeAndClearLeavesNothingToUndo)
{
    surface->Undo();
    EXPECT_EQ(surface->StrokeCount(), 0u);
    for (float x : {1.0f, 3.0f, 5.0f}) {
        // Drives the surface directly, without the pointer, so the test depends on the stroke
        // calls alone.
        surface->BeginStroke({x, 1});
        surface->ExtendStroke({x, 2});
    }
    auto* oldest = surface->GetGameObject().Children()[0].get();
    surface->Undo();
    // Removal takes effect with the frame, so the first undone stroke may still be a child here.
    // The second call has to pass over it and take the next one: 3 strokes become 1, and the one
    // left is the oldest.
    surface->Undo(); // same frame: the pending one is not taken twice
    harness.PumpFrames(1);
    ASSERT_EQ(surface->StrokeCount(), 1u);
    EXPECT_EQ(surface->GetGameObject().Children()[0].get(), oldest);
    // This stroke is still being drawn when the surface is cleared, so the clear has to forget the
    // current line as well as remove the strokes.
    surface->BeginStroke({8, 8});
    surface->Clear();
    harness.PumpFrames(1);
    EXPECT_EQ(surface->GetGameObject().Children().size(), 0u);
    surface->Undo();
    surface->ExtendStroke({9, 9}); // the pen was lifted by the clear: a stroke carries on
    // The undo found nothing, and extending without a begun stroke started one, so exactly one
    // stroke exists.
    EXPECT_EQ(surface->StrokeCount(), 1u);
}

// ---- The buttons ------------------------------------------------------------

Input::CallbackContext Phase(Input::InputActionPhase phase)
{
    // Only the phase is filled in; the rest of the context keeps its defaults.
    Input::CallbackContext c;
    c.phase = phase;
    return c;
}

class DrawButtonsTest : public ::testing::Test {
protected:
    // Here the surface has no pointer target and no input runtime, as strokes come from Draw. The
    // button is created inactive and activated last, because it decides on activation whether to
    // show its tutorial.
    void SetUp() override
    {
        auto& engine = harness.GetEngine();
        auto& s = engine.CreateObject("Surface");
        surface = &s.AddComponent<DrawManager>();
        surface->lineTemplate = [](Core::GameObject& parent) -> Render::LineRenderer& {
            return parent.CreateChild("Stroke").AddComponent<Render::LineRenderer>();
        };
        canvas = &engine.CreateObject("Canvas", false);
        auto& b = engine.CreateObject("DrawButton", false);
        enableText = &b.CreateChild("Enable");
        disableText = &b.CreateChild("Disable", false);
        auto& hideTutorial = b.AddComponent<Effects::EffectSequence>();
        // Counts how often the tutorial's hiding sequence completes, which is how the test below
        // sees that it runs just once.
        hides = hideTutorial.OnComplete().Subscribe([this] { ++tutorialHides; });
        button = &b.AddComponent<UI::DrawOnAnythingButton>();
        button->drawManager = surface;
        button->drawManagerCanvas = canvas;
        button->textEnable = enableText;
        button->textDisable = disableText;
        button->onHideTutorialFeedback = &hideTutorial;
        button->showTutorial = true;
        button->resetCursor = [this] { ++cursorResets; };
        b.SetActive(true);
    }
    // Begins strokes at x = 0, 1, 2 and so on without lifting the pen between them. Each begin
    // counts as a new stroke, so Draw(3) leaves 3.
    void Draw(int strokes)
    {
        for (int i = 0; i < strokes; ++i) surface->BeginStroke({static_cast<float>(i), 0});
    }

    TestSupport::ClientHarness harness;
    DrawManager* surface = nullptr;
    UI::DrawOnAnythingButton* button = nullptr;
    Core::GameObject* canvas = nullptr;
    Core::GameObject* enableText = nullptr;
    Core::GameObject* disableText = nullptr;
    int tutorialHides = 0;
    int cursorResets = 0;
    Core::Subscription hides;
};

TEST_F(DrawButtonsTest, ToggleOpensTheSurfaceSwapsTheLabelsAndRetiresTheTutorial)
{
    EXPECT_TRUE(button->tutorialVisible);
    button->InputToggle(Phase(Input::InputActionPhase::Started));
    EXPECT_TRUE(button->drawModeEnabled);
    EXPECT_TRUE(canvas->ActiveSelf());
    EXPECT_TRUE(disableText->ActiveSelf());
    EXPECT_FALSE(enableText->ActiveSelf());
    EXPECT_FALSE(button->tutorialVisible);
    // Cleared by the first toggle. Without this the second toggle would have a tutorial to hide
    // again and tutorialHides would reach 2.
    EXPECT_FALSE(button->showTutorial);
    button->Toggle();
    EXPECT_FALSE(canvas->ActiveSelf());
    EXPECT_TRUE(enableText->ActiveSelf());
    EXPECT_EQ(tutorialHides, 1) << "the tutorial is not shown again";
    // Once for opening and once for closing: the cursor is reset in both directions.
    EXPECT_EQ(cursorResets, 2);
    // A key press also delivers phases other than Started. If Canceled toggled too, releasing the
    // key would undo what pressing it did.
    button->InputToggle(Phase(Input::InputActionPhase::Canceled));
    EXPECT_FALSE(button->drawModeEnabled);
}

TEST_F(DrawButtonsTest, ShortcutsOnTheMainButtonWorkOnlyInDrawMode)
{
    Draw(3);
    const auto started = Phase(Input::InputActionPhase::Started);
    button->InputUndo(started);
    button->InputReset(started);
    // Undo and clear take effect with a frame, so one is pumped before checking that nothing was
    // removed. Without it the check could pass although a removal was pending.
    harness.PumpFrames(1);
    EXPECT_EQ(surface->StrokeCount(), 3u);
    // From here draw mode is on, and the same two shortcuts take the strokes from 3 to 2 and then
    // to 0.
    button->Toggle();
    button->InputUndo(started);
    harness.PumpFrames(1);
    EXPECT_EQ(surface->StrokeCount(), 2u);
    button->InputReset(started);
    harness.PumpFrames(1);
    EXPECT_EQ(surface->StrokeCount(), 0u);
}

TEST_F(DrawButtonsTest, DedicatedUndoAndClearButtonsWorkInAnyMode)
{
    auto& engine = harness.GetEngine();
    auto& undoObject = engine.CreateObject("Undo");
    auto& undo = undoObject.AddComponent<UI::DrawOnAnythingButton>();
    // The variant makes a click on this button undo a stroke instead of toggling. Draw mode is
    // never switched on in this test, so the click has to work without it.
    undo.variant = UI::DrawOnAnythingButton::Variant::Undo;
    undo.drawManager = surface;
    auto& clear = engine.CreateObject("Clear").AddComponent<DrawButtonHandler>();
    clear.drawManager = surface;
    clear.buttonType = DrawButtonHandler::ButtonType::Clear;
    Draw(3);
    undo.OnPointerClick({});
    harness.PumpFrames(1);
    EXPECT_EQ(surface->StrokeCount(), 2u);
    clear.OnPointerClick({});
    harness.PumpFrames(1);
    EXPECT_EQ(surface->StrokeCount(), 0u);

    // No surface is assigned, and the button hides itself within the first frame.
    auto& orphan = engine.CreateObject("Orphan").AddComponent<DrawButtonHandler>();
    harness.PumpFrames(1);
    EXPECT_FALSE(orphan.GetGameObject().ActiveSelf()) << "a button without a surface hides itself";
}

TEST_F(DrawButtonsTest, DrawToggleClicksWhicheverRoundButtonShows)
{
    auto& engine = harness.GetEngine();
    auto& open = engine.CreateObject("Open");
    auto& close = engine.CreateObject("Close", false);
    auto& toggle = engine.CreateObject("Toggle").AddComponent<UI::DrawToggle>();
    int opens = 0, closes = 0;
    toggle._openButton = &open;
    toggle._closeButton = &close;
    // Stand in for the two real buttons: each click hides its own button and shows the other. The
    // toggle itself keeps no state here that the test sets; it goes by which of the two is active.
    toggle._openClick = [&] { ++opens; open.SetActive(false); close.SetActive(true); };
    toggle._closeClick = [&] { ++closes; close.SetActive(false); open.SetActive(true); };
    const auto started = Phase(Input::InputActionPhase::Started);
    toggle.Toggle(started);
    toggle.Toggle(Phase(Input::InputActionPhase::Canceled));
    toggle.Toggle(started);
    EXPECT_EQ(opens, 1);
    EXPECT_EQ(closes, 1);
    // The second click left only the open button showing, so hiding it leaves neither. The total
    // stays at the earlier one open and one close.
    open.SetActive(false);
    toggle.Toggle(started);
    EXPECT_EQ(opens + closes, 2) << "neither shows: nothing";
}

} // namespace
} // namespace Brindlecove
