// SPDX-License-Identifier: MIT
#include "game/interaction/input_maps/controls.hpp"

#include "engine/input/input_system.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

namespace Brindlecove {
namespace {

using Input::InputActionType;
using Input::Key;

// The maps as the design tables them: map, action, type, expected control,
// action interactions, initial state check, then the binding paths with
// their own interactions ("path|Tap").
struct TabledAction {
    // Rows of one map must stand together: the order of maps is derived from changes in this name,
    // so a split map would be counted twice.
    const char* map;
    const char* action;
    InputActionType type;
    const char* expectedControl;
    const char* interactions;
    bool initialStateCheck;
    // Written in the form that Describe produces. A composite takes an entry for itself and one
    // for each part, so Movement has ten: two composites with four parts each.
    std::vector<std::string> bindings;
};

// Built on the first call and kept until the program ends, so returned references stay valid. Row
// order matters, since it is compared with the order of actions in the asset.
const std::vector<TabledAction>& Table() {
    static const std::vector<TabledAction> table = {
        {"Draw On Anything", "Toggle", InputActionType::Button, "Button", "", false, {"<Keyboard>/d|Tap", "<Gamepad>/rightStickPress|Tap"}},
        {"Draw On Anything", "Undo", InputActionType::Button, "Button", "", false, {"<Keyboard>/u|Tap", "<Gamepad>/leftShoulder|Tap"}},
        {"Draw On Anything", "Reset", InputActionType::Button, "Button", "", false, {"<Keyboard>/w|Tap", "<Gamepad>/rightShoulder|Tap"}},
        {"Common", "Cancel", InputActionType::Button, "Button", "Tap", false, {"<Keyboard>/escape", "<Gamepad>/buttonEast"}},
        {"Common", "Toggle Hints", InputActionType::Value, "Button", "Press", true, {"<Keyboard>/i", "<Gamepad>/select"}},
        {"Anagram", "Up", InputActionType::Button, "Button", "", false, {"<Keyboard>/upArrow", "<Gamepad>/dpad/up"}},
        {"Anagram", "Right", InputActionType::Button, "Button", "", false, {"<Keyboard>/rightArrow", "<Gamepad>/dpad/right"}},
        {"Anagram", "Down", InputActionType::Button, "Button", "", false, {"<Keyboard>/downArrow", "<Gamepad>/dpad/down"}},
        {"Anagram", "Left", InputActionType::Button, "Button", "", false, {"<Keyboard>/leftArrow", "<Gamepad>/dpad/left"}},
        {"MagnetCrane", "Movement", InputActionType::Value, "Vector2", "", true,
         {"2DVector", "up=<Keyboard>/upArrow", "down=<Keyboard>/downArrow", "left=<Keyboard>/leftArrow",
          "right=<Keyboard>/rightArrow", "2DVector", "up=<Gamepad>/dpad/up", "down=<Gamepad>/dpad/down",
          "left=<Gamepad>/dpad/left", "right=<Gamepad>/dpad/right"}},
        {"MagnetCrane", "SwitchMagnet", InputActionType::Button, "Button", "", false, {"<Keyboard>/space", "<Gamepad>/buttonSouth"}},
        {"CatMouse", "StartLevel", InputActionType::Button, "Button", "", false, {"<Keyboard>/s", "<Gamepad>/start"}},
        {"CatMouse", "ResetLevel", InputActionType::Button, "Button", "", false, {"<Keyboard>/r", "<Gamepad>/buttonNorth"}},
        {"CatMouse", "ActionA", InputActionType::Button, "Button", "", false, {"<Keyboard>/a", "<Gamepad>/buttonSouth"}},
        {"CatMouse", "ActionB", InputActionType::Button, "Button", "", false, {"<Keyboard>/b", "<Gamepad>/buttonWest"}},
        {"CatMouse", "MoveCursorUp", InputActionType::Button, "Button", "", false, {"<Keyboard>/upArrow", "<Gamepad>/dpad/up"}},
        {"CatMouse", "MoveCursorDown", InputActionType::Button, "Button", "", false, {"<Keyboard>/downArrow", "<Gamepad>/dpad/down"}},
        {"CatMouse", "MoveCursorLeft", InputActionType::Button, "Button", "", false, {"<Keyboard>/leftArrow", "<Gamepad>/dpad/left"}},
        {"CatMouse", "MoveCursorRight", InputActionType::Button, "Button", "", false, {"<Keyboard>/rightArrow", "<Gamepad>/dpad/right"}},
        {"MagnetMaze", "Left", InputActionType::Button, "Button", "", false, {"<Keyboard>/leftArrow", "<Gamepad>/dpad/left"}},
        {"MagnetMaze", "Right", InputActionType::Button, "Button", "", false, {"<Keyboard>/rightArrow", "<Gamepad>/dpad/right"}},
        {"ChooseCharacter", "Left", InputActionType::Button, "Button", "", false,
         {"<Keyboard>/leftArrow", "<Gamepad>/dpad/left", "<Joystick>/stick/left"}},
        {"ChooseCharacter", "Right", InputActionType::Button, "Button", "", false,
         {"<Keyboard>/rightArrow", "<Gamepad>/dpad/right", "<Joystick>/stick/right"}},
    };
    return table;
}

// "path", "path|interactions", "part=path" or the composite "2DVector".
std::string Describe(const Input::InputBinding& b) {
    // Parts are told apart by name, giving for example "up=<Keyboard>/upArrow". The composite
    // itself is described by its path, "2DVector", because its name is spelled "2D Vector". A
    // plain key with an interaction gives "<Keyboard>/d|Tap".
    std::string text = b.isPartOfComposite ? b.name + "=" + b.path : b.path;
    if (!b.interactions.empty()) text += "|" + b.interactions;
    return text;
}

class ControlsTest : public ::testing::Test {
protected:
    // Declared before controls, which is constructed on it, and therefore destroyed after it.
    Input::InputSystem system;
    Controls controls{system};
    double now = 0.0;

    // The sum is stored and passed on in one step, so each event is 0.05 seconds later than the
    // one before: a first press comes at 0.05 and its release at 0.10. That is short enough to
    // count as a tap.
    void Press(Key key) { system.SetKey(key, true, now += 0.05); }
    void Release(Key key) { system.SetKey(key, false, now += 0.05); }
};

TEST_F(ControlsTest, AssetHoldsTheTabledMapsInOrder) {
    const auto& table = Table();
    std::vector<std::string> mapOrder;
    for (const TabledAction& row : table) {
        // Adds a name only when it differs from the last one, which reduces the 23 rows to seven
        // map names.
        if (mapOrder.empty() || mapOrder.back() != row.map) mapOrder.push_back(row.map);
    }
    const auto& maps = controls.asset().maps();
    ASSERT_EQ(maps.size(), mapOrder.size());
    EXPECT_EQ(controls.asset().name(), "Controls");
    EXPECT_TRUE(controls.controlSchemes().empty());

    // Runs on across all maps without being reset, so the order within maps and the order of maps
    // are checked together.
    std::size_t row = 0;
    for (std::size_t m = 0; m < maps.size(); ++m) {
        EXPECT_EQ(maps[m]->name(), mapOrder[m]);
        for (const auto& action : maps[m]->actions()) {
            // Guards the index below: an action too many ends the test here and does not read past
            // the table.
            ASSERT_LT(row, table.size());
            const TabledAction& want = table[row++];
            SCOPED_TRACE(std::string(want.map) + "/" + want.action);
            EXPECT_EQ(maps[m]->name(), want.map);
            EXPECT_EQ(action->name(), want.action);
            EXPECT_EQ(action->type(), want.type);
            EXPECT_EQ(action->expectedControlType(), want.expectedControl);
            EXPECT_EQ(action->interactions(), want.interactions);
            EXPECT_EQ(action->initialStateCheck(), want.initialStateCheck);
            EXPECT_TRUE(action->processors().empty());
            std::vector<std::string> got;
            for (const auto& b : action->bindings()) {
                got.push_back(Describe(b));
                EXPECT_TRUE(b.processors.empty());
                // In line with the empty list of control schemes: no binding is tied to a group.
                EXPECT_TRUE(b.groups.empty());
                EXPECT_EQ(b.action, want.action);
            }
            EXPECT_EQ(got, want.bindings);
        }
    }
    // Catches the opposite case, a table row for which the asset has no action.
    EXPECT_EQ(row, table.size());
}

TEST_F(ControlsTest, BindingsFollowActionOrderExceptInCatMouse) {
    for (const auto& map : controls.asset().maps()) {
        std::vector<std::string> bindingActions;
        for (const auto& b : map->bindings()) {
            // Folds neighbouring bindings of one action into a single entry. If an action's
            // bindings were scattered, its name would appear twice and the comparison would fail.
            if (bindingActions.empty() || bindingActions.back() != b.action) bindingActions.push_back(b.action);
        }
        std::vector<std::string> actionOrder;
        for (const auto& a : map->actions()) actionOrder.push_back(a->name());
        // Here the two orders differ: the actions place ActionA and ActionB before the cursor
        // moves, while the bindings place them after.
        if (map->name() == "CatMouse") {
            EXPECT_EQ(bindingActions, (std::vector<std::string>{"StartLevel", "ResetLevel", "MoveCursorUp", "MoveCursorDown",
                                                                "MoveCursorLeft", "MoveCursorRight", "ActionA", "ActionB"}));
        } else {
            EXPECT_EQ(bindingActions, actionOrder) << map->name();
        }
    }
    const auto movement = controls.MagnetCrane().Movement().bindings();
    ASSERT_FALSE(movement.empty());
    EXPECT_TRUE(movement[0].isComposite);
    // The name has a space and the path has none; Describe relies on the path.
    EXPECT_EQ(movement[0].name, "2D Vector");
}

TEST_F(ControlsTest, EveryIdIsAUniqueGuid) {
    // Lower-case hex digits in groups of 8, 4, 4, 4 and 12. regex_match has to cover the whole
    // string, so the pattern needs no anchors.
    const std::regex guid("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}");
    std::set<std::string> seen;
    std::size_t count = 0;
    // The set drops repeats while count does not, so the sizes agree only if no id occurs twice.
    // Maps, actions and bindings go through the same set, so an id shared between kinds is caught
    // too.
    auto check = [&](const std::string& id) {
        EXPECT_TRUE(std::regex_match(id, guid)) << id;
        seen.insert(id);
        ++count;
    };
    for (const auto& map : controls.asset().maps()) {
        check(map->id());
        for (const auto& a : map->actions()) check(a->id());
        for (const auto& b : map->bindings()) check(b.id);
    }
    EXPECT_EQ(seen.size(), count);
}

struct MockDrawing : Controls::IDrawOnAnythingActions {
    MOCK_METHOD(void, OnToggle, (const Controls::Context&), (override));
    MOCK_METHOD(void, OnUndo, (const Controls::Context&), (override));
    MOCK_METHOD(void, OnReset, (const Controls::Context&), (override));
};

// Compares just the phase of the callback's context and leaves its other contents open.
MATCHER_P(InPhase, phase, "") { return arg.phase == phase; }

TEST_F(ControlsTest, CallbacksRunOnEveryPhaseAndLongHoldCancelsTheTap) {
    using Input::InputActionPhase;
    ::testing::StrictMock<MockDrawing> drawing;
    // A view is a handle on a map kept by controls. Other tests fetch a fresh one for each call,
    // and a map enabled through one is seen as enabled through the next.
    auto view = controls.DrawOnAnything();
    view.AddCallbacks(&drawing);
    view.AddCallbacks(&drawing);  // once only
    view.Enable();
    {
        ::testing::InSequence order;
        // The sequence fixes the order of the four calls. A quick D goes from started to
        // performed; a U held too long goes from started to canceled and is never performed. The
        // strict mock rejects extra calls, so registering twice must not deliver twice.
        EXPECT_CALL(drawing, OnToggle(InPhase(InputActionPhase::Started)));
        EXPECT_CALL(drawing, OnToggle(InPhase(InputActionPhase::Performed)));
        EXPECT_CALL(drawing, OnUndo(InPhase(InputActionPhase::Started)));
        EXPECT_CALL(drawing, OnUndo(InPhase(InputActionPhase::Canceled)));
    }
    Press(Key::D);
    Release(Key::D);
    Press(Key::U);
    // U went down at 0.15, so this moves time to 1.15. The tap is canceled by the passing time
    // alone, with the key still down.
    system.Update(now + 1.0);  // held far past the tap time
    Release(Key::U);
    ::testing::Mock::VerifyAndClearExpectations(&drawing);

    view.RemoveCallbacks(&drawing);
    Press(Key::R);  // strict mock: any call fails
    Release(Key::R);
}

TEST_F(ControlsTest, SetCallbacksReplacesEarlierInstances) {
    ::testing::NiceMock<MockDrawing> first, second;
    auto view = controls.DrawOnAnything();
    view.AddCallbacks(&first);
    view.SetCallbacks(&second);
    view.Enable();
    EXPECT_CALL(first, OnReset).Times(0);
    // W is never released in this test, so the started phase is the one call that arrives. A
    // release would complete the tap and bring a second.
    EXPECT_CALL(second, OnReset).Times(1);  // the press starts the tap
    Press(Key::W);
    ::testing::Mock::VerifyAndClearExpectations(&second);
}

// Records the started phases of the arrow-key actions of three maps.
struct ArrowLog : Controls::IAnagramActions, Controls::ICatMouseActions, Controls::IMagnetMazeActions {
    std::vector<std::string> started;
    // Keeps one entry for a press and release, whatever other phases follow.
    void Note(const char* what, const Controls::Context& c) {
        if (c.started()) started.push_back(what);
    }
    void OnUp(const Controls::Context& c) override { Note("Anagram/Up", c); }
    // Two of the base interfaces declare OnRight with the same signature, so this single override
    // serves both. It cannot tell which map called, hence the bare label; OnLeft works the same
    // way.
    void OnRight(const Controls::Context& c) override { Note("Right", c); }
    void OnDown(const Controls::Context& c) override { Note("Anagram/Down", c); }
    void OnLeft(const Controls::Context& c) override { Note("Left", c); }
    void OnStartLevel(const Controls::Context& c) override { Note("CatMouse/StartLevel", c); }
    void OnResetLevel(const Controls::Context& c) override { Note("CatMouse/ResetLevel", c); }
    void OnActionA(const Controls::Context& c) override { Note("CatMouse/ActionA", c); }
    void OnActionB(const Controls::Context& c) override { Note("CatMouse/ActionB", c); }
    void OnMoveCursorUp(const Controls::Context& c) override { Note("CatMouse/MoveCursorUp", c); }
    void OnMoveCursorDown(const Controls::Context& c) override { Note("CatMouse/MoveCursorDown", c); }
    void OnMoveCursorLeft(const Controls::Context& c) override { Note("CatMouse/MoveCursorLeft", c); }
    void OnMoveCursorRight(const Controls::Context& c) override { Note("CatMouse/MoveCursorRight", c); }
};

TEST_F(ControlsTest, SharedKeysDriveOnlyTheEnabledMaps) {
    ArrowLog log;
    // Registering a listener does not enable its map, which the first key press below confirms.
    controls.Anagram().AddCallbacks(&log);
    controls.CatMouse().AddCallbacks(&log);
    controls.MagnetMaze().AddCallbacks(&log);

    Press(Key::LeftArrow);
    Release(Key::LeftArrow);
    EXPECT_TRUE(log.started.empty()) << "no map enabled";

    controls.CatMouse().Enable();
    Press(Key::LeftArrow);
    Release(Key::LeftArrow);
    Press(Key::R);
    Release(Key::R);
    // The left arrow is bound in all three maps, yet it leaves one entry, from the map that is
    // enabled.
    EXPECT_EQ(log.started, (std::vector<std::string>{"CatMouse/MoveCursorLeft", "CatMouse/ResetLevel"}));
    log.started.clear();

    // Turned off before the maze is turned on, so the next press has one possible listener.
    // Anagram would log the same "Left", but it is never enabled here.
    controls.CatMouse().Disable();
    controls.MagnetMaze().Enable();
    Press(Key::LeftArrow);
    Release(Key::LeftArrow);
    EXPECT_EQ(log.started, (std::vector<std::string>{"Left"}));
    EXPECT_FALSE(controls.CatMouse().enabled());
    EXPECT_TRUE(controls.MagnetMaze().enabled());
}

TEST_F(ControlsTest, CraneMovementReadsTheArrowComposite) {
    auto crane = controls.MagnetCrane();
    crane.Enable();
    // The key stays down for the rest of the test, so the right arrow is added to it and does not
    // replace it.
    Press(Key::DownArrow);
    EXPECT_EQ(crane.Movement().ReadValue<Input::Vector2>(), Input::Vector2(0.0f, -1.0f));
    Press(Key::RightArrow);
    const Input::Vector2 v = crane.Movement().ReadValue<Input::Vector2>();
    // Only the signs are checked, so the diagonal may be (1, -1) or scaled to unit length, about
    // (0.71, -0.71).
    EXPECT_GT(v.x, 0.0f);
    EXPECT_LT(v.y, 0.0f);
}

TEST_F(ControlsTest, LookupsByPathNameAndId) {
    Input::InputAction& hints = controls.Common().ToggleHints();
    // Compares addresses: path and id must lead to the very object that the accessor returns, not
    // to an equal one.
    EXPECT_EQ(controls.FindAction("Common/Toggle Hints"), &hints);
    EXPECT_EQ(controls.FindAction(hints.id()), &hints);
    EXPECT_EQ(controls.FindAction("Nope"), nullptr);
    // The second argument turns a miss from a null result into an exception.
    EXPECT_THROW((void)controls.FindAction("Nope", true), std::invalid_argument);
    EXPECT_TRUE(controls.Contains(hints));

    Input::InputBinding mask;
    mask.path = "<Joystick>/stick/right";
    Input::InputAction* found = nullptr;
    // The result is the position within the action's own bindings: keyboard 0, d-pad 1, joystick
    // 2. The action itself comes back through found.
    EXPECT_EQ(controls.FindBinding(mask, found), 2);
    EXPECT_EQ(found, &controls.ChooseCharacter().Right());
    mask.path = "<Keyboard>/f12";
    // found still points at Right from the search before, so a miss has to clear it as well as
    // return -1.
    EXPECT_EQ(controls.FindBinding(mask, found), -1);
    EXPECT_EQ(found, nullptr);

    std::size_t actions = 0;
    // Counts an action only if the asset also recognises it, so iteration and Contains are checked
    // against the 23 table rows together.
    for (Input::InputAction* a : controls) actions += controls.Contains(*a) ? 1 : 0;
    EXPECT_EQ(actions, Table().size());
    std::size_t tabled = 0;
    // Composites and their parts count one by one, as in the asset's own list: Movement adds ten,
    // and the whole table comes to 56.
    for (const TabledAction& row : Table()) tabled += row.bindings.size();
    EXPECT_EQ(controls.bindings().size(), tabled);
}

TEST_F(ControlsTest, DisposeReleasesTheAssetAndLaterUseSaysSo) {
    // Enabled first, so that Dispose has listening maps to detach.
    controls.Enable();
    controls.Dispose();
    EXPECT_TRUE(controls.IsDisposed());
    EXPECT_THROW((void)controls.asset(), std::logic_error);
    // A view can still be asked for after disposal, but reaching its map throws just as asset()
    // does.
    EXPECT_THROW((void)controls.Common().Get(), std::logic_error);
    // The input system outlives the disposed controls. Escape was bound to Cancel, so a listener
    // left behind would be reached by this press.
    Press(Key::Escape);  // nothing is listening any more
    // Disposing twice is allowed: the second call must neither throw nor release anything again.
    controls.Dispose();
}

} // namespace
} // namespace Brindlecove
