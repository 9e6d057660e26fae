// SPDX-License-Identifier: MIT
#include "engine/input/input_action_asset.hpp"
#include "engine/input/input_system.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Brindlecove::Input {
namespace {

// Records every phase of every action as "<action>:<phase>".
struct Recorder {
    std::vector<std::string> log;
    // Grows in step with the log but is not cleared by Take, so tests look at its last entry for
    // the newest callback.
    std::vector<CallbackContext> contexts;
    // Holds the subscriptions for as long as the recorder exists, so the callbacks keep reaching
    // it throughout a test.
    std::vector<Core::Subscription> subs;

    // Subscribes to the three phases of one action. The callbacks write to this recorder through
    // its address, so it must stay where it is after the first call, and the action must exist
    // whenever they run.
    void Watch(InputAction& action) {
        auto add = [this, &action](InputAction::Callback& event, const char* phase) {
            // The phase is captured as a bare pointer, which works because the callers below pass
            // string literals.
            subs.push_back(event.Subscribe([this, &action, phase](const CallbackContext& c) {
                log.push_back(action.name() + ":" + phase);
                contexts.push_back(c);
            }));
        };
        add(action.started, "started");
        add(action.performed, "performed");
        add(action.canceled, "canceled");
    }
    // Returns what was logged since the last call and leaves the log empty, so each expectation
    // covers just the steps before it.
    std::vector<std::string> Take() { return std::exchange(log, {}); }
};

using Log = std::vector<std::string>;

// Builds a plain binding. A test that needs a composite sets the flag on the result, and
// CompositePart does the same for parts.
InputBinding Bind(std::string action, std::string path, std::string interactions = {}, std::string groups = {}) {
    InputBinding b;
    b.action = std::move(action);
    b.path = std::move(path);
    b.interactions = std::move(interactions);
    b.groups = std::move(groups);
    return b;
}

// Builds one part of a composite. The binding's name says which part it is, such as "up", and the
// part is added after the composite binding it belongs to.
InputBinding CompositePart(std::string action, std::string part, std::string path) {
    InputBinding b = Bind(std::move(action), std::move(path));
    b.name = std::move(part);
    b.isPartOfComposite = true;
    return b;
}

class InputActionsTest : public ::testing::Test {
protected:
    // Members are destroyed in reverse order: the recorder's subscriptions go first, then the map,
    // and last the system that the map was built on.
    InputSystem system;
    InputActionMap map{system, "Test", "map-id"};

    // Adds a watched button action with one binding. Interactions can be given on the binding or
    // on the action, and the tap tests use both ways. Callers keep the returned reference while
    // they add further actions to the map.
    InputAction& Button(const char* name, const char* path, const char* bindingInteractions = "",
                        const char* actionInteractions = "") {
        InputAction& a = map.AddAction(name, InputActionType::Button, {}, "Button", actionInteractions);
        a.AddBinding(Bind(name, path, bindingInteractions));
        recorder.Watch(a);
        return a;
    }
    Recorder recorder;
};

// A button without interactions starts and performs in the same key event, and stays in Performed
// while held. The release cancels it and brings it back to Waiting, ready for the next press.
TEST_F(InputActionsTest, ButtonStartsAndPerformsOnPressCancelsOnRelease) {
    Button("Jump", "<Keyboard>/space");
    map.Enable();
    system.SetKey(Key::Space, true, 1.0);
    EXPECT_EQ(recorder.Take(), (Log{"Jump:started", "Jump:performed"}));
    EXPECT_EQ(map.FindAction("Jump")->phase(), InputActionPhase::Performed);
    system.SetKey(Key::Space, false, 1.5);
    EXPECT_EQ(recorder.Take(), (Log{"Jump:canceled"}));
    EXPECT_EQ(map.FindAction("Jump")->phase(), InputActionPhase::Waiting);
}

// The tap time is 0.2 s unless the interaction says otherwise.
struct TapCase {
    const char* interactions;
    // Seconds between press and release.
    double releaseAfter;
    Log expected;
};

class TapTest : public InputActionsTest, public ::testing::WithParamInterface<TapCase> {};

// With the default 0.2 s and a release after 0.5 s, frames run from 10.0 in steps of 1/60 s and
// the tap is cancelled once they pass 10.2; the release at 10.5 then adds nothing. With a duration
// of 0.6 the same hold is still a tap, because 10.6 is never reached.
TEST_P(TapTest, TapPerformsOnQuickReleaseAndCancelsOnLongHold) {
    const TapCase& c = GetParam();
    Button("Toggle", "<Keyboard>/d", c.interactions);
    map.Enable();
    system.SetKey(Key::D, true, 10.0);
    // Frames tick while the key is held; a long hold cancels here, not at release.
    for (double t = 10.0; t < 10.0 + c.releaseAfter; t += 1.0 / 60.0) system.Update(t);
    system.SetKey(Key::D, false, 10.0 + c.releaseAfter);
    EXPECT_EQ(recorder.Take(), c.expected);
}

// The same 0.5 s hold appears with both durations, so the second pair shows that the parameter in
// the text is really read.
INSTANTIATE_TEST_SUITE_P(Interactions, TapTest,
                         ::testing::Values(TapCase{"Tap", 0.1, {"Toggle:started", "Toggle:performed"}},
                                           TapCase{"Tap", 0.5, {"Toggle:started", "Toggle:canceled"}},
                                           TapCase{"Tap(duration=0.6)", 0.5, {"Toggle:started", "Toggle:performed"}},
                                           TapCase{"Tap(duration=0.6)", 0.9, {"Toggle:started", "Toggle:canceled"}}));

// The interaction sits on the action here, not on the binding. The release has to notice that the
// tap time ran out earlier, and must cancel instead of performing.
TEST_F(InputActionsTest, TapTimeoutCancelsAtTheTapTimeEvenWithoutFrames) {
    Button("Cancel", "<Keyboard>/escape", "", "Tap");
    map.Enable();
    system.SetKey(Key::Escape, true, 2.0);
    system.SetKey(Key::Escape, false, 3.0);  // no Update in between
    ASSERT_EQ(recorder.Take(), (Log{"Cancel:started", "Cancel:canceled"}));
    // The cancel carries the moment the tap ran out, 2.2, and not the time of the late release,
    // 3.0.
    EXPECT_DOUBLE_EQ(recorder.contexts.back().time, 2.0 + InteractionSpec{}.duration);
}

// Press performs at once and has no time limit, so an update 5 s later adds nothing and the
// release is what cancels.
TEST_F(InputActionsTest, PressInteractionStartsAndPerformsOnPressCancelsOnRelease) {
    Button("Hints", "<Keyboard>/i", "", "Press");
    map.Enable();
    system.SetKey(Key::I, true, 0.0);
    system.Update(5.0);  // no timeout for presses
    system.SetKey(Key::I, false, 5.0);
    EXPECT_EQ(recorder.Take(), (Log{"Hints:started", "Hints:performed", "Hints:canceled"}));
}

TEST_F(InputActionsTest, VectorCompositeCombinesPartsAndNormalisesDiagonals) {
    InputAction& move = map.AddAction("Move", InputActionType::Value, {}, "Vector2");
    // The composite binding comes first and its path names the kind of composite instead of a
    // control. The parts added after it supply the keys.
    InputBinding composite = Bind("Move", "2DVector");
    composite.name = "2D Vector";
    composite.isComposite = true;
    move.AddBinding(composite);
    const std::pair<const char*, const char*> parts[] = {
        {"up", "<Keyboard>/upArrow"}, {"down", "<Keyboard>/downArrow"},
        {"left", "<Keyboard>/leftArrow"}, {"right", "<Keyboard>/rightArrow"}};
    for (auto [part, path] : parts) move.AddBinding(CompositePart("Move", part, path));
    recorder.Watch(move);
    map.Enable();

    system.SetKey(Key::RightArrow, true, 0.0);
    EXPECT_EQ(recorder.Take(), (Log{"Move:started", "Move:performed"}));
    EXPECT_EQ(move.ReadValue<Vector2>(), Vector2(1.0f, 0.0f));
    system.SetKey(Key::UpArrow, true, 0.1);
    // The action is already under way, so a changed value performs again without a second start.
    EXPECT_EQ(recorder.Take(), (Log{"Move:performed"}));
    // Right and up together would give (1, 1) with length 1.41. The result is scaled to length 1,
    // so both parts are about 0.707.
    const Vector2 diagonal = recorder.contexts.back().ReadValue<Vector2>();
    EXPECT_NEAR(diagonal.x, diagonal.y, 1e-6f);
    EXPECT_NEAR(diagonal.Length(), 1.0f, 1e-6f);
    system.SetKey(Key::LeftArrow, true, 0.2);  // left cancels right: straight up
    EXPECT_EQ(recorder.contexts.back().ReadValue<Vector2>(), Vector2(0.0f, 1.0f));
    // After up is released, left and right still cancel to zero, and releasing left then leaves
    // right alone at (1, 0). The action can therefore stop and start again on the way, which is
    // why the last entry is what gets checked.
    system.SetKey(Key::UpArrow, false, 0.3);
    system.SetKey(Key::LeftArrow, false, 0.3);
    system.SetKey(Key::RightArrow, false, 0.3);
    EXPECT_EQ(recorder.log.back(), "Move:canceled");
    EXPECT_EQ(move.ReadValue<Vector2>(), Vector2());
}

// A player's remapping: the new control drives the action, the old one no
// longer does, a held action is let go first, and a bad path changes nothing.
TEST_F(InputActionsTest, RebindingMovesAnActionOrACompositePartToAnotherControl) {
    InputAction& jump = Button("Jump", "<Keyboard>/space");
    InputAction& move = map.AddAction("Move", InputActionType::Value, {}, "Vector2");
    InputBinding composite = Bind("Move", "2DVector");
    composite.isComposite = true;
    move.AddBinding(composite);
    for (auto [part, path] : {std::pair{"up", "<Keyboard>/w"}, std::pair{"down", "<Keyboard>/s"}})
        move.AddBinding(CompositePart("Move", part, path));
    map.Enable();

    // Space stays down across the rebinding, so the change happens in the middle of a performed
    // action. The Take afterwards throws away the start and perform entries.
    system.SetKey(Key::Space, true, 1.0);
    recorder.Take();
    EXPECT_EQ(jump.SetBindingPath(0, "<Gamepad>/buttonSouth"), "");
    EXPECT_EQ(recorder.Take(), (Log{"Jump:canceled"})) << "the held key lets go of the action it no longer drives";
    // The old key is released and pressed anew, since a key that merely stayed down would send no
    // fresh press to test with.
    system.SetKey(Key::Space, false, 1.1);
    system.SetKey(Key::Space, true, 1.2);
    EXPECT_TRUE(recorder.Take().empty()) << "the old key still drives the action";
    system.SetControl(GamepadControlId(GamepadControl::ButtonSouth), 1.0f, 1.3);
    EXPECT_EQ(recorder.Take(), (Log{"Jump:started", "Jump:performed"}));
    EXPECT_EQ(jump.bindings()[0].path, "<Gamepad>/buttonSouth");
    // Jump was added first, so its binding is also the first one in the map's own list.
    EXPECT_EQ(map.bindings()[0].path, "<Gamepad>/buttonSouth") << "the map's list follows";

    // Move's list is the composite at 0, up at 1 and down at 2.
    EXPECT_EQ(move.SetBindingPath(2, "<Keyboard>/x"), "");  // "down"
    system.SetKey(Key::X, true, 2.0);
    EXPECT_EQ(move.ReadValue<Vector2>(), Vector2(0.0f, -1.0f));
    system.SetKey(Key::X, false, 2.1);
    // X was released just before, so a value other than zero here could come only from S.
    system.SetKey(Key::S, true, 2.2);
    EXPECT_EQ(move.ReadValue<Vector2>(), Vector2()) << "the old key still drives the part";

    // Three refusals: index 0 is the composite itself, index 1 gets an unknown key, and index 9
    // lies past the end of a list of three.
    for (auto [index, path] : {std::pair{std::size_t{0}, "<Keyboard>/q"}, std::pair{std::size_t{1}, "<Keyboard>/nosuchkey"},
                               std::pair{std::size_t{9}, "<Keyboard>/q"}}) {
        SCOPED_TRACE(index);
        EXPECT_NE(move.SetBindingPath(index, path), "");
    }
    // Index 1 was the target of the unknown key and must still hold its earlier path.
    EXPECT_EQ(move.bindings()[1].path, "<Keyboard>/w");
}

// Two maps on one system bind the same key. The key is pressed with neither map enabled, then with
// just the second, then with just the first, and the log names the action that answered each time.
TEST_F(InputActionsTest, DisabledMapDrivesNothingAndSharedKeyDrivesOnlyEnabledMaps) {
    Button("Right", "<Keyboard>/rightArrow");
    InputActionMap other(system, "Other", "other-id");
    InputAction& otherRight = other.AddAction("MoveCursorRight");
    otherRight.AddBinding(Bind("MoveCursorRight", "<Keyboard>/rightArrow"));
    recorder.Watch(otherRight);

    system.SetKey(Key::RightArrow, true, 0.0);
    system.SetKey(Key::RightArrow, false, 0.1);
    EXPECT_TRUE(recorder.Take().empty());

    other.Enable();
    system.SetKey(Key::RightArrow, true, 0.2);
    system.SetKey(Key::RightArrow, false, 0.3);
    EXPECT_EQ(recorder.Take(), (Log{"MoveCursorRight:started", "MoveCursorRight:performed", "MoveCursorRight:canceled"}));

    map.Enable();
    other.Disable();
    system.SetKey(Key::RightArrow, true, 0.4);
    EXPECT_EQ(recorder.Take(), (Log{"Right:started", "Right:performed"}));
    EXPECT_FALSE(other.enabled());
    EXPECT_TRUE(map.enabled());
}

// Disabling cancels a held action straight away, so a caller never misses the end of it. The key's
// later release finds nothing to cancel, and the phase reads Disabled, not Waiting.
TEST_F(InputActionsTest, DisablingAHeldActionCancelsItAndTheReleaseIsIgnored) {
    Button("Fire", "<Keyboard>/space");
    map.Enable();
    system.SetKey(Key::Space, true, 0.0);
    map.Disable();
    system.SetKey(Key::Space, false, 0.1);
    EXPECT_EQ(recorder.Take(), (Log{"Fire:started", "Fire:performed", "Fire:canceled"}));
    EXPECT_EQ(map.FindAction("Fire")->phase(), InputActionPhase::Disabled);
}

TEST_F(InputActionsTest, CallbackThatDisablesTheMapStopsTheRestOfThePress) {
    InputAction& a = Button("Close", "<Keyboard>/escape");
    // Added after the recorder's own subscription, so "started" is logged before this callback
    // disables the map. The cancel comes from inside the press, and the perform that would have
    // followed must not happen.
    auto sub = a.started.Subscribe([this](const CallbackContext&) { map.Disable(); });
    map.Enable();
    system.SetKey(Key::Escape, true, 0.0);
    EXPECT_EQ(recorder.Take(), (Log{"Close:started", "Close:canceled"}));
}

TEST_F(InputActionsTest, InitialStateCheckReportsAKeyAlreadyHeldAtTheNextUpdate) {
    // The last argument asks for the initial state check. Plain is held in the same way but added
    // without it, so it has to stay silent until a new press.
    InputAction& held = map.AddAction("Hold", InputActionType::Value, {}, "Button", {}, true);
    held.AddBinding(Bind("Hold", "<Keyboard>/i"));
    Button("Plain", "<Keyboard>/p");
    recorder.Watch(held);
    system.SetKey(Key::I, true, 0.0);
    system.SetKey(Key::P, true, 0.0);
    map.Enable();
    // Enabling by itself reports nothing; the held key is picked up by the next Update.
    EXPECT_TRUE(recorder.log.empty());
    system.Update(0.1);
    EXPECT_EQ(recorder.Take(), (Log{"Hold:started", "Hold:performed"}));
}

TEST_F(InputActionsTest, GamepadStickDirectionAndMostActuatedPadWins) {
    Button("Left", "<Joystick>/stick/left");
    InputAction& stick = map.AddAction("Aim", InputActionType::Value, {}, "Vector2");
    stick.AddBinding(Bind("Aim", "<Gamepad>/leftStick"));
    map.Enable();
    const auto x = static_cast<std::uint16_t>(JoystickControl::StickX);
    // The binding reads the left half of the stick's x axis, so negative values count as pressure:
    // -0.3 is too weak and -0.9 presses the button.
    system.SetControl({DeviceKind::Joystick, 7}, x, -0.3f, 0.0);
    EXPECT_TRUE(recorder.Take().empty());  // below the 0.5 press point
    system.SetControl({DeviceKind::Joystick, 7}, x, -0.9f, 0.1);
    EXPECT_EQ(recorder.Take(), (Log{"Left:started", "Left:performed"}));
    // Removing the device must let go of what it was holding, because no release will ever arrive
    // from it.
    system.RemoveDevice({DeviceKind::Joystick, 7}, 0.2);  // unplugged while held
    EXPECT_EQ(recorder.Take(), (Log{"Left:canceled"}));

    const auto lx = static_cast<std::uint16_t>(GamepadControl::LeftStickX);
    // Both pads move the same stick at the same time. The value with the larger size wins whatever
    // its sign, so -0.8 beats 0.2.
    system.SetControl({DeviceKind::Gamepad, 1}, lx, 0.2f, 0.3);
    system.SetControl({DeviceKind::Gamepad, 2}, lx, -0.8f, 0.3);
    EXPECT_FLOAT_EQ(stick.ReadValue<Vector2>().x, -0.8f);
}

TEST_F(InputActionsTest, DeviceFilterAndBindingMaskSilenceOtherBindings) {
    InputAction& a = Button("Go", "<Keyboard>/g");
    a.AddBinding(Bind("Go", "<Gamepad>/buttonSouth", {}, "Gamepad"));
    map.Enable();
    // The mask lets through bindings in the Gamepad group. The keyboard binding has no group, so G
    // is silenced although the map is enabled.
    InputBinding mask;
    mask.groups = "Gamepad";
    map.SetBindingMask(mask);
    system.SetKey(Key::G, true, 0.0);
    EXPECT_TRUE(recorder.Take().empty());
    const auto south = static_cast<std::uint16_t>(GamepadControl::ButtonSouth);
    // The filter names one particular pad. Pad 3 sends the same control and is ignored, while pad
    // 4 drives the action even though pad 3 is still held.
    map.SetDevices(std::vector<DeviceRef>{{DeviceKind::Gamepad, 4}});
    system.SetControl({DeviceKind::Gamepad, 3}, south, 1.0f, 0.1);
    EXPECT_TRUE(recorder.Take().empty());
    system.SetControl({DeviceKind::Gamepad, 4}, south, 1.0f, 0.2);
    EXPECT_EQ(recorder.Take(), (Log{"Go:started", "Go:performed"}));
}

struct PathCase {
    const char* path;
    bool valid;
    // The device and shape are compared just for valid paths; refused rows leave them at their
    // defaults.
    DeviceKind device;
    SourceShape shape;
};

class ControlPathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(ControlPathTest, Parses) {
    const PathCase& c = GetParam();
    auto source = ParseControlPath(c.path);
    ASSERT_EQ(source.has_value(), c.valid) << c.path;
    // A refused path has no source to look into, so the checks below must be skipped.
    if (!c.valid) return;
    EXPECT_EQ(source->device, c.device);
    EXPECT_EQ(source->shape, c.shape);
}

// Names match without regard to case. The whole d-pad is a vector made of buttons while one of its
// directions is a scalar, and a stick direction takes the positive or negative half of an axis.
// The refused rows include an unknown key, a missing pair of brackets, an unknown device and an
// unknown direction.
INSTANTIATE_TEST_SUITE_P(
    Paths, ControlPathTest,
    ::testing::Values(PathCase{"<Keyboard>/upArrow", true, DeviceKind::Keyboard, SourceShape::Scalar},
                      PathCase{"<keyboard>/ESCAPE", true, DeviceKind::Keyboard, SourceShape::Scalar},
                      PathCase{"<Gamepad>/dpad/left", true, DeviceKind::Gamepad, SourceShape::Scalar},
                      PathCase{"<Gamepad>/dpad", true, DeviceKind::Gamepad, SourceShape::ButtonVector},
                      PathCase{"<Gamepad>/rightStick/up", true, DeviceKind::Gamepad, SourceShape::Positive},
                      PathCase{"<Joystick>/stick/left", true, DeviceKind::Joystick, SourceShape::Negative},
                      PathCase{"<Mouse>/leftButton", true, DeviceKind::Mouse, SourceShape::Scalar},
                      PathCase{"<Touchscreen>/primaryTouch/press", true, DeviceKind::Touchscreen, SourceShape::Scalar},
                      PathCase{"<Keyboard>/", false, {}, {}}, PathCase{"<Keyboard>/nokey", false, {}, {}},
                      PathCase{"Keyboard/a", false, {}, {}}, PathCase{"<Toaster>/a", false, {}, {}},
                      PathCase{"<Gamepad>/leftStick/sideways", false, {}, {}}, PathCase{"", false, {}, {}}));

struct BadAssetCase {
    const char* json;
    // A piece of the expected message, so the full wording can change without breaking the test.
    const char* errorMentions;
};

class BadAssetTest : public ::testing::TestWithParam<BadAssetCase> {};

// A refused asset gives a null pointer together with a message; the message is printed if the
// expected piece is not in it.
TEST_P(BadAssetTest, IsRefusedWithAMessage) {
    InputSystem system;
    auto result = InputActionAsset::FromJson(GetParam().json, system);
    EXPECT_EQ(result.asset, nullptr);
    EXPECT_NE(result.error.find(GetParam().errorMentions), std::string::npos) << result.error;
}

// The rows go from broken text, through values of the wrong kind, to references that do not fit: a
// binding for an action B that does not exist, a part with no composite before it, and two maps of
// the same name.
INSTANTIATE_TEST_SUITE_P(
    Assets, BadAssetTest,
    ::testing::Values(
        BadAssetCase{"{\"maps\": [", "not valid JSON"}, BadAssetCase{"[1,2]", "not a JSON object"},
        BadAssetCase{R"({"maps": {"name": "M"}})", "not a list"},
        BadAssetCase{R"({"maps": [{"name": "M", "actions": [{"name": "A", "type": "Trigger"}]}]})", "unknown type"},
        BadAssetCase{R"({"maps": [{"name": "M", "actions": [{"name": "A", "interactions": "Hold"}]}]})", "unknown interactions"},
        BadAssetCase{R"({"maps": [{"name": "M", "actions": [{"name": "A", "initialStateCheck": "yes"}]}]})", "wrong type"},
        BadAssetCase{R"({"maps": [{"name": "M", "actions": [{"name": "A"}], "bindings": [{"path": "<Keyboard>/zz", "action": "A"}]}]})", "unknown control path"},
        BadAssetCase{R"({"maps": [{"name": "M", "actions": [{"name": "A"}], "bindings": [{"path": "<Keyboard>/a", "action": "B"}]}]})", "names no action"},
        BadAssetCase{R"({"maps": [{"name": "M", "actions": [{"name": "A"}], "bindings": [{"name": "up", "path": "<Keyboard>/a", "action": "A", "isPartOfComposite": true}]}]})", "without a composite"},
        BadAssetCase{R"({"maps": [{"name": "M"}, {"name": "M"}]})", "appears twice"}));

// Reads the text, writes it out and reads that again. The two written texts are compared, so the
// spacing of the literal does not matter.
TEST(InputActionAssetTest, JsonRoundTripKeepsEveryField) {
    InputSystem system;
    const char* json = R"({"name": "Controls", "maps": [{"name": "M", "id": "m1",
        "actions": [{"name": "Move", "type": "Value", "id": "a1", "expectedControlType": "Vector2",
                     "processors": "", "interactions": "", "initialStateCheck": true}],
        "bindings": [{"name": "2D Vector", "id": "b1", "path": "2DVector", "interactions": "", "processors": "",
                      "groups": "", "action": "Move", "isComposite": true, "isPartOfComposite": false},
                     {"name": "up", "id": "b2", "path": "<Keyboard>/w", "interactions": "Tap", "processors": "",
                      "groups": "", "action": "Move", "isComposite": false, "isPartOfComposite": true}]}],
        "controlSchemes": []})";
    auto first = InputActionAsset::FromJson(json, system);
    ASSERT_TRUE(first.asset) << first.error;
    auto second = InputActionAsset::FromJson(first.asset->ToJson(), system);
    ASSERT_TRUE(second.asset) << second.error;
    EXPECT_EQ(second.asset->ToJson(), first.asset->ToJson());
    // An action is found by map and name, by id, or by its name alone. The two bindings are the
    // composite and its one part.
    EXPECT_EQ(second.asset->FindAction("M/Move")->bindings().size(), 2u);
    EXPECT_EQ(second.asset->FindAction("a1"), second.asset->FindAction("Move"));
}

} // namespace
} // namespace Brindlecove::Input
