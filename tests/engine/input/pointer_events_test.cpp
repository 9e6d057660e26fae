// SPDX-License-Identifier: MIT
#include "engine/input/pointer_events.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Brindlecove::Input {
namespace {

using Log = std::vector<std::string>;

// A rectangle target that writes "<name>:<event>" for every event but moves.
class BoxTarget final : public IPointerTarget {
public:
    // The parameters shadow the members of the same name, so inside the parentheses of each
    // initializer the parameter is meant. The log is kept as a pointer, not copied, so it has to
    // outlive the target.
    BoxTarget(std::string name, PointerLayer layer, int order, float x0, float y0, float x1, float y1, bool drag, Log& log)
        : name(std::move(name)), x0(x0), y0(y0), x1(x1), y1(y1), _layer(layer), _order(order), _drag(drag), _log(&log) {}

    PointerLayer GetPointerLayer() const noexcept override { return _layer; }
    int GetPointerSortingOrder() const noexcept override { return _order; }
    int GetPointerSortingLayer() const noexcept override { return sortingLayer; }
    bool AcceptsDrag() const noexcept override { return _drag; }
    // Interface targets are tested in screen pixels and ignore the world point. World targets
    // ignore the screen point, so they are hit only if the dispatcher passes on a correctly
    // converted world position.
    bool HitTest(Vector2 screen, Vector2 world) const noexcept override {
        // World targets are laid out in world units (1 unit = 100 px, y up).
        const Vector2 p = _layer == PointerLayer::Interface ? screen : Vector2(world.x * 100.0f, -world.y * 100.0f);
        // Half-open on both axes: the left and top edges belong to the box, the right and bottom
        // edges do not. Button (100 to 200) is hit at x = 100 and missed at x = 200.
        return p.x >= x0 && p.x < x1 && p.y >= y0 && p.y < y1;
    }
    void OnPointerEnter(const PointerEventData&) override { Write("enter"); }
    void OnPointerExit(const PointerEventData&) override { Write("exit"); }
    void OnPointerDown(const PointerEventData&) override { Write("down"); }
    void OnPointerUp(const PointerEventData&) override { Write("up"); }
    // The log entry is written before the callback runs, so "click" is recorded even when the
    // callback removes this target from the dispatcher.
    void OnPointerClick(const PointerEventData& d) override {
        Write("click");
        if (onClick) onClick(d);
    }
    void OnBeginDrag(const PointerEventData&) override { Write("beginDrag"); }
    void OnDrag(const PointerEventData&) override { Write("drag"); }
    void OnEndDrag(const PointerEventData&) override { Write("endDrag"); }
    // Moves are stored instead of logged, which keeps the expected logs down to state changes.
    // Tests that care about move data read lastMove.
    void OnPointerMove(const PointerEventData& d) override { lastMove = d; }

    std::string name;
    PointerEventData lastMove;
    std::function<void(const PointerEventData&)> onClick;
    // Public and mutable so that a test can reshape the target after it was added; HitTest reads
    // the current values on every call.
    float x0, y0, x1, y1;
    // Stays 0 unless a test changes it, so by default world targets are told apart by their
    // sorting order.
    int sortingLayer = 0;

private:
    void Write(const char* what) { _log->push_back(name + ":" + what); }
    PointerLayer _layer;
    int _order;
    bool _drag;
    Log* _log;
};

// Screen layout (pixels, y down):
//   Panel  interface, order 0, (0,0)-(400,400)
//   Button interface, order 1, (100,100)-(200,200), inside Panel, no drag
//   Sprite world, order 5, (450,450)-(750,750), draggable
//   Back   world, order 0, (0,0)-(1000,1000), under everything, draggable
class PointerDispatchTest : public ::testing::Test {
protected:
    PointerDispatchTest() {
        // Exact counterpart of the conversion in BoxTarget::HitTest: screen (500, 500) becomes
        // world (5, -5), which HitTest turns back into (500, 500). Change both together, or the
        // world targets are missed.
        dispatcher.SetScreenToWorld([](Vector2 s) { return Vector2(s.x / 100.0f, -s.y / 100.0f); });
        // Added in an order unlike the drawing order, so the order is the sorting, not the list.
        back = Add("Back", PointerLayer::World, 0, 0, 0, 1000, 1000, true);
        // Second to be added, so its id is ids[1]; the removal test relies on that position.
        button = Add("Button", PointerLayer::Interface, 1, 100, 100, 200, 200, false);
        sprite = Add("Sprite", PointerLayer::World, 5, 450, 450, 750, 750, true);
        panel = Add("Panel", PointerLayer::Interface, 0, 0, 0, 400, 400, false);
    }
    // Creates a target, registers it and returns a non-owning pointer. Each target has its own
    // heap allocation because the dispatcher is given a reference to it, and that address must not
    // change when the vector grows.
    BoxTarget* Add(const char* name, PointerLayer layer, int order, float x0, float y0, float x1, float y1, bool drag) {
        targets.push_back(std::make_unique<BoxTarget>(name, layer, order, x0, y0, x1, y1, drag, log));
        ids.push_back(dispatcher.Add(*targets.back()));
        return targets.back().get();
    }

    // Declared before the targets, which hold a pointer to it, so it is destroyed after them.
    Log log;
    PointerDispatcher dispatcher;
    std::vector<std::unique_ptr<BoxTarget>> targets;
    // Parallel to targets: ids[i] is the registration of targets[i].
    std::vector<PointerDispatcher::TargetId> ids;
    BoxTarget* back = nullptr;
    BoxTarget* button = nullptr;
    BoxTarget* sprite = nullptr;
    BoxTarget* panel = nullptr;
};

// One input call of a scripted sequence. For 'c' the coordinates are ignored, because a cancel
// carries no position.
struct Step {
    char op;  // 'm' move, 'd' down, 'u' up, 'c' cancel
    float x, y;
    // Steps that name no pointer belong to the mouse. The cases that pass 0, 1 or 3 play fingers,
    // whose target also gets an exit once the finger is lifted or cancelled.
    int pointer = kMousePointerId;
};

// The name becomes part of the test's name, so it must be unique and made of letters, digits and
// underscores.
struct SequenceCase {
    const char* name;
    std::vector<Step> steps;
    Log expected;
};

// The base fixture derives from plain ::testing::Test, so the parameter support is mixed in here.
// Each case gets a new fixture and therefore starts with an empty log and no pointer pressed.
class PointerSequenceTest : public PointerDispatchTest, public ::testing::WithParamInterface<SequenceCase> {};

TEST_P(PointerSequenceTest, DeliversToTheTopmostTarget) {
    double t = 0.0;
    for (const Step& s : GetParam().steps) {
        // Time advances 0.05 s per step, so the steps of a case have rising timestamps and follow
        // each other quickly.
        t += 0.05;
        switch (s.op) {
        case 'm': dispatcher.PointerMove(s.pointer, {s.x, s.y}, t); break;
        case 'd': dispatcher.PointerDown(s.pointer, {s.x, s.y}, PointerButton::Left, t); break;
        // A release is reported to the target that was pressed, not to the one under the pointer:
        // after a press on Button and a move to (250, 150), Button still gets "up", but no click.
        case 'u': dispatcher.PointerUp(s.pointer, {s.x, s.y}, PointerButton::Left, t); break;
        case 'c': dispatcher.PointerCancel(s.pointer, t); break;
        }
    }
    // The whole log is compared, so an extra, missing or reordered event fails the case.
    EXPECT_EQ(log, GetParam().expected);
}

// The drag cases bracket the threshold: (500,500) to (505,504) is about 6.4 px and stays a click,
// while 12 px begins a drag. The move that crosses it yields both beginDrag and drag. Hover keeps
// changing during a drag, but drag events stay with the pressed target, and endDrag follows up.
// Button takes no drags, so an 80 px slide inside it still clicks. (1500,50) lies outside even
// Back, so the later release over Button has no pressed target and yields neither up nor click.
INSTANTIATE_TEST_SUITE_P(
    Sequences, PointerSequenceTest,
    ::testing::Values(
        SequenceCase{"HoverMovesFromPanelIntoItsButtonAndBack",
                     {{'m', 50, 50}, {'m', 150, 150}, {'m', 160, 150}, {'m', 250, 150}},
                     {"Panel:enter", "Panel:exit", "Button:enter", "Button:exit", "Panel:enter"}},
        SequenceCase{"InterfaceHidesTheWorldBehindIt",
                     {{'m', 50, 50}, {'m', 500, 50}},
                     {"Panel:enter", "Panel:exit", "Back:enter"}},
        SequenceCase{"HigherSortingOrderWinsInTheWorld",
                     {{'m', 900, 900}, {'m', 500, 500}},
                     {"Back:enter", "Back:exit", "Sprite:enter"}},
        SequenceCase{"ClickOnButton",
                     {{'m', 150, 150}, {'d', 150, 150}, {'u', 150, 150}},
                     {"Button:enter", "Button:down", "Button:up", "Button:click"}},
        SequenceCase{"PressThenLeaveThenReleaseDoesNotClick",
                     {{'d', 150, 150}, {'m', 250, 150}, {'u', 250, 150}},
                     {"Button:enter", "Button:down", "Button:exit", "Panel:enter", "Button:up"}},
        SequenceCase{"PressLeaveAndComeBackStillClicks",
                     {{'d', 150, 150}, {'m', 250, 150}, {'m', 150, 150}, {'u', 150, 150}},
                     {"Button:enter", "Button:down", "Button:exit", "Panel:enter", "Panel:exit", "Button:enter",
                      "Button:up", "Button:click"}},
        SequenceCase{"JitterBelowThresholdIsAClickNotADrag",
                     {{'d', 500, 500}, {'m', 505, 504}, {'u', 505, 504}},
                     {"Sprite:enter", "Sprite:down", "Sprite:up", "Sprite:click"}},
        SequenceCase{"DragBeginsPastTheThresholdAndFollowsThePressedTarget",
                     {{'d', 500, 500}, {'m', 512, 500}, {'m', 800, 800}, {'u', 800, 800}},
                     {"Sprite:enter", "Sprite:down", "Sprite:beginDrag", "Sprite:drag", "Sprite:exit", "Back:enter",
                      "Sprite:drag", "Sprite:up", "Sprite:endDrag"}},
        SequenceCase{"DraggedAndReleasedOverItselfDoesNotClick",
                     {{'d', 500, 500}, {'m', 540, 500}, {'u', 540, 500}},
                     {"Sprite:enter", "Sprite:down", "Sprite:beginDrag", "Sprite:drag", "Sprite:up", "Sprite:endDrag"}},
        SequenceCase{"TargetThatTakesNoDragsStaysAPress",
                     {{'d', 110, 150}, {'m', 190, 150}, {'u', 190, 150}},
                     {"Button:enter", "Button:down", "Button:up", "Button:click"}},
        SequenceCase{"PressOnNothingDragsNothing",
                     {{'d', 1500, 50}, {'m', 150, 150}, {'u', 150, 150}},
                     {"Button:enter"}},
        SequenceCase{"TouchEntersPressesClicksAndLeaves",
                     {{'d', 150, 150, 0}, {'u', 150, 150, 0}},
                     {"Button:enter", "Button:down", "Button:up", "Button:click", "Button:exit"}},
        SequenceCase{"TwoFingersKeepTheirOwnTargets",
                     {{'d', 150, 150, 0}, {'d', 500, 500, 1}, {'m', 530, 500, 1}, {'u', 530, 500, 1}, {'u', 150, 150, 0}},
                     {"Button:enter", "Button:down", "Sprite:enter", "Sprite:down", "Sprite:beginDrag", "Sprite:drag",
                      "Sprite:up", "Sprite:endDrag", "Sprite:exit", "Button:up", "Button:click", "Button:exit"}},
        SequenceCase{"CancelledDragEndsAndExitsWithoutUpOrClick",
                     {{'d', 500, 500, 3}, {'m', 530, 500, 3}, {'c', 0, 0, 3}},
                     {"Sprite:enter", "Sprite:down", "Sprite:beginDrag", "Sprite:drag", "Sprite:endDrag", "Sprite:exit"}}),
    [](const ::testing::TestParamInfo<SequenceCase>& info) { return std::string(info.param.name); });

TEST_F(PointerDispatchTest, EventDataCarriesPressPositionDeltaWorldAndClickCount) {
    int lastCount = 0;
    PointerEventData clicked;
    // The handler copies the event data out, so it can be checked after the dispatch has returned.
    button->onClick = [&](const PointerEventData& d) {
        lastCount = d.clickCount;
        clicked = d;
    };
    dispatcher.SetScreenHeight(2160.0f);
    // The first move only sets a starting position; the second one, 10 px to the right, then has a
    // delta of (10, 0).
    dispatcher.PointerMove(kMousePointerId, {140, 150}, 0.0);
    dispatcher.PointerMove(kMousePointerId, {150, 150}, 0.1);
    EXPECT_EQ(button->lastMove.delta, Vector2(10, 0));
    // Screen (150, 150) divided by 100 with y flipped gives (1.5, -1.5).
    EXPECT_EQ(button->lastMove.worldPosition, Vector2(1.5f, -1.5f));
    dispatcher.PointerDown(kMousePointerId, {150, 150}, PointerButton::Left, 0.2);
    // Released 2 px right and 1 px down from the press. That is still a click, and the different
    // position lets the check below tell pressPosition from the release position.
    dispatcher.PointerUp(kMousePointerId, {152, 151}, PointerButton::Left, 0.25);
    EXPECT_EQ(lastCount, 1);
    EXPECT_EQ(clicked.pressPosition, Vector2(150, 150));
    EXPECT_FLOAT_EQ(clicked.screenHeight, 2160.0f);
    // The second click completes at 0.35 s, 0.1 s after the first one at 0.25 s, so it counts as
    // 2.
    dispatcher.PointerDown(kMousePointerId, {152, 151}, PointerButton::Left, 0.3);
    dispatcher.PointerUp(kMousePointerId, {152, 151}, PointerButton::Left, 0.35);
    EXPECT_EQ(lastCount, 2) << "second click within 0.3 s";
    // More than 1.6 s after the previous click, so the count starts again at 1.
    dispatcher.PointerDown(kMousePointerId, {152, 151}, PointerButton::Left, 2.0);
    dispatcher.PointerUp(kMousePointerId, {152, 151}, PointerButton::Left, 2.05);
    EXPECT_EQ(lastCount, 1);
}

TEST_F(PointerDispatchTest, SortingLayerOutranksSortingOrder) {
    back->sortingLayer = 1;  // drawn over the sprite despite its order 0
    // Both Back and Sprite contain (500, 500). By sorting order alone Sprite would win with 5
    // against 0.
    dispatcher.PointerMove(kMousePointerId, {500, 500}, 0.0);
    EXPECT_EQ(log, (Log{"Back:enter"}));
    // Back, now on sorting layer 1, also covers (150, 150), but the pointer layer is compared
    // before the sorting layer.
    EXPECT_EQ(dispatcher.TopmostAt({150, 150}), button) << "interface still comes first";
}

TEST_F(PointerDispatchTest, RightButtonNeitherPressesNorClicks) {
    dispatcher.PointerMove(kMousePointerId, {150, 150}, 0.0);
    // Button is already hovered here, so a press or click caused by the right button would show up
    // in the log.
    dispatcher.PointerDown(kMousePointerId, {150, 150}, PointerButton::Right, 0.1);
    dispatcher.PointerUp(kMousePointerId, {150, 150}, PointerButton::Right, 0.2);
    EXPECT_EQ(log, (Log{"Button:enter"}));
}

TEST_F(PointerDispatchTest, TargetRemovedByItsOwnClickGetsNothingMore) {
    // Removes the target from inside its own event, while the dispatcher is still handling the
    // release. Only the registration goes; the BoxTarget itself lives on in targets.
    button->onClick = [&](const PointerEventData&) { dispatcher.Remove(ids[1]); };
    // Pointer 0 is used because a finger's target normally gets an exit after the release, as the
    // touch case in the table shows. Its absence here proves that the removed target is left
    // alone.
    dispatcher.PointerDown(0, {150, 150}, PointerButton::Left, 0.0);
    dispatcher.PointerUp(0, {150, 150}, PointerButton::Left, 0.1);
    EXPECT_EQ(log, (Log{"Button:enter", "Button:down", "Button:up", "Button:click"})) << "no exit after removal";
    log.clear();
    dispatcher.PointerMove(kMousePointerId, {150, 150}, 0.2);
    EXPECT_EQ(log, (Log{"Panel:enter"})) << "the panel under the removed button is hit now";
}

TEST_F(PointerDispatchTest, RefreshNoticesATargetMovingUnderAStillMouse) {
    // (800, 800) lies beyond Sprite's edge at 750, so only Back is hit at first.
    dispatcher.PointerMove(kMousePointerId, {800, 800}, 0.0);
    sprite->x1 = sprite->y1 = 900;  // the sprite grows under the mouse
    // Refresh gets no position: it tests the last known one again. Sprite now reaches to 900 and
    // contains (800, 800), and its order 5 beats Back's 0.
    dispatcher.Refresh(0.1);
    EXPECT_EQ(log, (Log{"Back:enter", "Back:exit", "Sprite:enter"}));
}

} // namespace
} // namespace Brindlecove::Input
