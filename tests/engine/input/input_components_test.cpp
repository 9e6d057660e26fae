// SPDX-License-Identifier: MIT
#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/input/input_action_asset.hpp"
#include "engine/input/input_runtime.hpp"
#include "engine/input/player_input.hpp"
#include "engine/input/pointer_target.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Brindlecove::Input {
namespace {

// Checks how pointer events, hit shapes and player input work on game objects. Tests feed pointer
// moves and presses to the dispatcher, which finds the target under the point and passes events to
// the handlers on that object; these write tagged lines to a shared log that is compared at the
// end. Shape tests call the hit test directly, and the last test runs an action asset through
// engine frames. Time comes from a manual clock, so nothing moves on until a test advances it.
class Journal : public Core::Component, public IPointerHandler {
public:
    // Keeps the address of the log, so the log must outlive the component.
    Journal(std::vector<std::string>& log, std::string tag, bool drags = false) : _log(&log), _tag(std::move(tag)), _drags(drags) {}
    void OnPointerEnter(const PointerEventData&) override { Note("enter"); }
    void OnPointerExit(const PointerEventData&) override { Note("exit"); }
    void OnPointerClick(const PointerEventData&) override { Note("click"); }
    void OnBeginDrag(const PointerEventData&) override { Note("beginDrag"); }
    // Decides whether a press that moves becomes a drag or can still end as a click.
    bool HandlesDrag() const noexcept override { return _drags; }

private:
    void Note(const char* what) { _log->push_back(_tag + ":" + what); }
    std::vector<std::string>* _log;
    std::string _tag;
    bool _drags;
};

// Turns SDL off, so input comes just from what the tests send in.
InputRuntime::Options Headless() {
    InputRuntime::Options options;
    options.useSdl = false;
    return options;
}

class InputComponentsTest : public ::testing::Test {
protected:
    // The clock moves before the tick, so the tick sees the new time.
    void Frame() {
        clock.Advance(1.0 / 60.0);
        engine.Tick();
    }
    // Creates an object at the given position with a target of the given shape. Size and radius
    // keep their defaults unless the test sets them, and handlers are added to the returned
    // object.
    Core::GameObject& Target(const char* name, Vector2 at, PointerTarget::Shape shape) {
        Core::GameObject& o = engine.CreateObject(name);
        o.GetTransform().SetPosition(at);
        auto& t = o.AddComponent<PointerTarget>();
        t.shape = shape;
        return o;
    }
    PointerDispatcher& pointers() { return runtime.Pointers(); }

    // The order matters: the engine is built on the clock and the runtime on the engine, and the
    // log is declared first so that it outlives the components that write to it.
    std::vector<std::string> log;
    Core::ManualClock clock;
    Core::Engine engine{clock};
    InputRuntime runtime{engine, Headless()};
};

TEST_F(InputComponentsTest, EventsReachEveryActiveHandlerOfTheObject) {
    Core::GameObject& o = Target("Button", {0, 0}, PointerTarget::Shape::Rectangle);
    o.AddComponent<Journal>(log, "first");
    auto& second = o.AddComponent<Journal>(log, "second");
    pointers().PointerMove(kMousePointerId, {0.2f, 0.2f}, 0.0);
    // Disabled between the enter and the press, so this handler gets the first event but not the
    // click. The other handler on the same object is unaffected.
    second.SetEnabled(false);
    pointers().PointerDown(kMousePointerId, {0.2f, 0.2f}, PointerButton::Left, 0.1);
    pointers().PointerUp(kMousePointerId, {0.2f, 0.2f}, PointerButton::Left, 0.2);
    EXPECT_EQ(log, (std::vector<std::string>{"first:enter", "second:enter", "first:click"}));
}

TEST_F(InputComponentsTest, DeactivatedObjectStopsBeingATarget) {
    Core::GameObject& o = Target("Sprite", {0, 0}, PointerTarget::Shape::Circle);
    o.AddComponent<Journal>(log, "sprite");
    EXPECT_EQ(pointers().TargetCount(), 1u);
    o.SetActive(false);
    // The target is gone as soon as the object is deactivated, with no frame in between.
    EXPECT_EQ(pointers().TargetCount(), 0u);
    pointers().PointerMove(kMousePointerId, {0, 0}, 0.0);
    EXPECT_TRUE(log.empty());
    o.SetActive(true);
    pointers().PointerMove(kMousePointerId, {0.1f, 0}, 0.1);
    EXPECT_EQ(log, (std::vector<std::string>{"sprite:enter"}));
}

TEST_F(InputComponentsTest, DragStartsOnlyWhenAHandlerUsesDrags) {
    Core::GameObject& button = Target("Button", {0, 0}, PointerTarget::Shape::Rectangle);
    button.GetComponent<PointerTarget>()->size = {100, 100};
    button.AddComponent<Journal>(log, "button");
    Core::GameObject& sprite = Target("Sprite", {500, 0}, PointerTarget::Shape::Rectangle);
    sprite.GetComponent<PointerTarget>()->size = {100, 100};
    sprite.AddComponent<Journal>(log, "sprite", /*drags=*/true);
    // Both presses move by 30, which stays inside a target reaching 50 to either side. The button
    // has no use for drags, so its press still ends as a click; the sprite begins a drag and gets
    // no click. The final exit follows from the release alone, as no move comes after it.
    for (float x : {0.0f, 500.0f}) {
        pointers().PointerDown(3, {x, 0}, PointerButton::Left, 0.0);
        pointers().PointerMove(3, {x + 30, 0}, 0.1);
        pointers().PointerUp(3, {x + 30, 0}, PointerButton::Left, 0.2);
    }
    EXPECT_EQ(log, (std::vector<std::string>{"button:enter", "button:click", "button:exit", "sprite:enter",
                                             "sprite:beginDrag", "sprite:exit"}));
}

struct ShapeCase {
    const char* name;
    PointerTarget::Shape shape;
    Vector2 point;  // world point
    bool hit;
};

class ShapeTest : public InputComponentsTest, public ::testing::WithParamInterface<ShapeCase> {};

// Every shape sits on an object at (10, 5), turned 90 degrees and scaled 2x.
TEST_P(ShapeTest, HitsInTheObjectsLocalSpace) {
    const ShapeCase& c = GetParam();
    Core::GameObject& o = Target("Shape", {10, 5}, c.shape);
    o.GetTransform().SetLocalRotation(90.0f);
    o.GetTransform().SetLocalScale({2, 2});
    auto& t = *o.GetComponent<PointerTarget>();
    t.size = {2, 1};                 // local rectangle x in [-1, 1], y in [-0.5, 0.5]
    t.radius = 1.0f;
    t.points = {{0, 0}, {2, 0}, {2, 2}, {1, 0.5f}, {0, 2}};  // a "W"-like notch at the top
    // The first argument is the screen position, left at its default because these targets are
    // tested against the world point.
    EXPECT_EQ(t.HitTest({}, c.point), c.hit) << c.name;
}

// World (10, 6.9) is local (0.95, 0), inside the half width of 1, while (11.5, 5) is local (0,
// -0.75), beyond the half height of 0.5. The notch point (7.5, 7) is local (1, 1.25), above the
// dip at (1, 0.5).
INSTANTIATE_TEST_SUITE_P(
    Shapes, ShapeTest,
    ::testing::Values(
        // Local (x, y) maps to world (10 - 2y, 5 + 2x).
        ShapeCase{"rect centre", PointerTarget::Shape::Rectangle, {10, 5}, true},
        ShapeCase{"rect long side runs along world y", PointerTarget::Shape::Rectangle, {10, 6.9f}, true},
        ShapeCase{"rect short side along world x", PointerTarget::Shape::Rectangle, {11.5f, 5}, false},
        ShapeCase{"circle scaled radius", PointerTarget::Shape::Circle, {11.9f, 5}, true},
        ShapeCase{"circle outside", PointerTarget::Shape::Circle, {12.1f, 5}, false},
        ShapeCase{"polygon body", PointerTarget::Shape::Polygon, {9, 6}, true},
        ShapeCase{"polygon notch", PointerTarget::Shape::Polygon, {7.5f, 7}, false}));

TEST_F(InputComponentsTest, ScreenSpaceTargetIsLaidOutInPixels) {
    // Screen y grows downwards and world y upwards, hence the sign: (1050, 580) becomes (10.5,
    // -5.8).
    pointers().SetScreenToWorld([](Vector2 s) { return Vector2(s.x / 100.0f, -s.y / 100.0f); });
    Core::GameObject& panel = Target("Panel", {960, 540}, PointerTarget::Shape::Rectangle);
    auto& t = *panel.GetComponent<PointerTarget>();
    t.space = PointerTarget::Space::Screen;
    t.layer = PointerLayer::Interface;
    // Centred on (960, 540), the panel covers x from 860 to 1060 and y from 490 to 590, so x =
    // 1070 misses.
    t.size = {200, 100};
    EXPECT_TRUE(t.HitTest({1050, 580}, {10.5f, -5.8f}));
    EXPECT_FALSE(t.HitTest({1070, 540}, {10.7f, -5.4f}));
    t.space = PointerTarget::Space::World;  // the same numbers read as world units miss
    EXPECT_FALSE(t.HitTest({1050, 580}, {10.5f, -5.8f}));
}

TEST_F(InputComponentsTest, EngineFramesRunTapTimeoutsOnUnscaledTime) {
    InputSystem& system = runtime.System();
    auto loaded = InputActionAsset::FromJson(R"({"name": "A", "maps": [{"name": "M",
        "actions": [{"name": "Draw", "type": "Button", "interactions": "Tap"}],
        "bindings": [{"path": "<Keyboard>/d", "action": "Draw"}]}]})", system);
    ASSERT_TRUE(loaded.asset) << loaded.error;
    // Created inactive so that the asset, the default map and the callback are in place before
    // activation enables the map.
    Core::GameObject& o = engine.CreateObject("Player", false);
    auto& player = o.AddComponent<PlayerInput>();
    player.actions = loaded.asset.get();
    player.defaultActionMap = "M";
    std::vector<InputActionPhase> phases;
    player.Bind("M/Draw", [&](const CallbackContext& c) { phases.push_back(c.phase); });
    EXPECT_THROW(player.Bind("M/Nope", [](const CallbackContext&) {}), std::invalid_argument);
    o.SetActive(true);
    EXPECT_TRUE(loaded.asset->FindActionMap("M")->enabled());

    engine.SetTimeScale(0.0f);  // paused: input still times out
    Frame();
    // Stamped with unscaled time, which keeps running while the time scale is zero. The key is
    // never released, so the cancel can come from the timeout alone.
    system.SetKey(Key::D, true, engine.UnscaledTime());
    for (int i = 0; i < 30; ++i) Frame();  // half a second, more than the 0.2 s tap
    EXPECT_EQ(phases, (std::vector<InputActionPhase>{InputActionPhase::Started, InputActionPhase::Canceled}));

    o.SetActive(false);
    EXPECT_FALSE(loaded.asset->FindActionMap("M")->enabled());
    // The player uses the asset and the phase list, both locals of this test, while the engine
    // belongs to the fixture and lives longer. The object is therefore destroyed, and a frame run,
    // before they go.
    o.Destroy();
    Frame();
}

} // namespace
} // namespace Brindlecove::Input
