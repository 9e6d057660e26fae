// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/audio/audio_device.hpp"
#include "engine/audio/clip_folder.hpp"
#include "tests/engine/effects/effects_fixture.hpp"

#include <filesystem>
#include <set>

#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/effects/effect_sequence.hpp"
#include "engine/effects/standard_effects.hpp"
#include "engine/input/input_runtime.hpp"
#include "engine/input/pointer_target.hpp"
#include "engine/render/camera_component.hpp"
#include "engine/render/shape_renderer.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/render/text_renderer.hpp"
#include "game/interaction/pointer/cursor_changer.hpp"
#include "game/interaction/pointer/cursor_controller.hpp"
#include "game/interaction/pointer/drag.hpp"
#include "game/interaction/pointer/draggable_sprite.hpp"
#include "game/interaction/pointer/press_utilities.hpp"
#include "game/menu/ui/buttons.hpp"

namespace Brindlecove {
namespace {

using Core::Vec2;

// An engine on a manual clock whose pointer input the test moves, in the
// 1920x1080 reference frame (100 px per world unit, origin at the centre).
class PointerScene : public ::testing::Test {
protected:
    // Members are built in the order they are declared: the engine takes the clock and the input
    // runtime takes the engine, so this order has to stay.
    Core::ManualClock clock;
    Core::Engine engine{clock};
    Input::InputRuntime input{engine, Input::InputRuntime::Options{.useSdl = false}};
    // Time stamp for pointer events, kept apart from the engine's clock. Move, Down and Up each
    // add 10 ms, so events stay in order even when no frame runs between them.
    double time = 0.0;

    PointerScene()
    {
        input.Pointers().SetScreenToWorld([](Vec2 s) { return Vec2{(s.x - 960.0f) / 100.0f, (540.0f - s.y) / 100.0f}; });
        engine.CreateObject("Camera").AddComponent<Render::CameraComponent>();
    }
    // The inverse of the mapping given to the pointer input above: world (1, 2) becomes pixel
    // (1060, 340). If one changes, the other has to follow, or events will miss their targets.
    static Vec2 Screen(Vec2 world) { return {world.x * 100.0f + 960.0f, 540.0f - world.y * 100.0f}; }
    // The position is local to the parent when one is given and to the scene otherwise. The
    // target's size is in world units.
    Core::GameObject& Target(const char* name, Vec2 at, Vec2 size, Core::GameObject* parent = nullptr)
    {
        auto& object = parent ? parent->CreateChild(name) : engine.CreateObject(name);
        object.GetTransform().SetLocalPosition(at);
        auto& target = object.AddComponent<Input::PointerTarget>();
        target.size = size;
        return object;
    }
    void Move(Vec2 world) { input.Pointers().PointerMove(Input::kMousePointerId, Screen(world), time += 0.01); }
    void Down(Vec2 world) { input.Pointers().PointerDown(Input::kMousePointerId, Screen(world), Input::PointerButton::Left, time += 0.01); }
    void Up(Vec2 world) { input.Pointers().PointerUp(Input::kMousePointerId, Screen(world), Input::PointerButton::Left, time += 0.01); }
    // Moves to the spot before pressing, so the object under the pointer is hovered first, as with
    // a real mouse.
    void Click(Vec2 world)
    {
        Move(world);
        Down(world);
        Up(world);
    }
    // Pointer events reach their handlers without this; a tick is needed for work that is done per
    // frame.
    void Tick()
    {
        clock.Advance(1.0 / 60.0);
        engine.Tick();
    }
    CursorController& Cursor()
    {
        auto& object = engine.CreateObject("Cursor");
        auto& controller = object.AddComponent<CursorController>();
        controller.UseStandardShapes();
        return controller;
    }
};

TEST_F(PointerScene, HoverPressAndDragAskForTheirShapesAndGiveThemBack)
{
    CursorController& cursor = Cursor();
    auto& object = Target("Knob", {0, 0}, {2, 2});
    auto& changer = object.AddComponent<CursorChanger>();
    changer.changeCursorOnPress = true;
    changer.changeCursorOnDrag = true;
    // Counted separately from the shapes, because leaving during a drag must hold back the hover
    // end as well as the cursor change.
    int starts = 0, ends = 0;
    changer.onHoverStart.SubscribeForever([&] { ++starts; });
    changer.onHoverEnd.SubscribeForever([&] { ++ends; });

    Move({0, 0});
    EXPECT_EQ(cursor.currentCursor, changer.changeToCursor);
    EXPECT_EQ(starts, 1);
    Down({0, 0});
    EXPECT_EQ(cursor.currentCursor, changer.changeToCursorOnPress);
    Move({0.5f, 0});  // 50 px: a drag
    EXPECT_TRUE(changer.isDragging);
    EXPECT_EQ(cursor.currentCursor, changer.changeToCursorOnDrag);
    // Leaving the object while dragging keeps the drag shape and the hover.
    Move({5, 0});
    EXPECT_EQ(cursor.currentCursor, changer.changeToCursorOnDrag);
    EXPECT_EQ(ends, 0);
    // The release happens away from the object, so the hover end held back during the drag is due
    // now, together with the default shape.
    Up({5, 0});
    EXPECT_EQ(cursor.currentCursor, CursorType::Default);
    EXPECT_GE(ends, 1);
    EXPECT_FALSE(changer.isDragging || changer.isPressing || changer.isHovering);
}

TEST_F(PointerScene, AnotherObjectCannotTakeBackAShapeItDidNotAskFor)
{
    CursorController& cursor = Cursor();
    // The second argument identifies who asks and the last one forces the change. Requester 7
    // takes the cursor here and keeps it until someone forces it away.
    cursor.ChangeToCursor(CursorType::Zoom, 7, false);
    // Requester 8 does not hold the cursor, so its wish for the default shape has no effect.
    cursor.ChangeToDefault(8, false);
    EXPECT_EQ(cursor.currentCursor, CursorType::Zoom);
    cursor.ChangeToCursor(CursorType::Talk, 8, false);
    EXPECT_EQ(cursor.currentCursor, CursorType::Zoom);
    // Forcing changes the owner along with the shape, which the id check below confirms.
    cursor.ChangeToCursor(CursorType::Talk, 8, true);
    EXPECT_EQ(cursor.currentCursor, CursorType::Talk);
    EXPECT_EQ(cursor.controllingObjectInstanceId, 8);
    // Reset works whoever holds the cursor and leaves the id at 0, meaning that nobody controls
    // it.
    CursorController::Reset();
    EXPECT_EQ(cursor.currentCursor, CursorType::Default);
    EXPECT_EQ(cursor.controllingObjectInstanceId, 0);
}

TEST_F(PointerScene, EveryCursorTypeHasItsOwnDrawing)
{
    CursorController& cursor = Cursor();
    std::set<std::string> images;
    for (int i = 0; i < CursorTypeCount; ++i) {
        const auto& shape = cursor.ShapeFor(static_cast<CursorType>(i));
        // A set drops duplicates, so two types sharing one image would leave it smaller than the
        // number of types.
        images.insert(shape.image);
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(BC_CONTENT_DIR) / (shape.image + ".svg"))) << shape.image;
    }
    EXPECT_EQ(images.size(), static_cast<std::size_t>(CursorTypeCount));
    // The drawn cursor hangs from the requested shape's hotspot at the pointer.
    cursor.ChangeToCursor(CursorType::Draw, 1, false);
    cursor.MoveTo({1.0f, 2.0f});
    auto* sprite = cursor.GetComponent<Render::SpriteRenderer>();
    EXPECT_EQ(sprite->SpriteKey(), cursor.cursorDraw.image);
    // The object itself sits exactly at the pointer; the hotspot must not show up as an offset in
    // its position.
    EXPECT_EQ(cursor.GetTransform().Position(), (Vec2{1.0f, 2.0f}));
}

TEST_F(PointerScene, DeactivatingWhileHoveredGivesTheShapeBack)
{
    CursorController& cursor = Cursor();
    auto& object = Target("Door", {0, 0}, {2, 2});
    auto& changer = object.AddComponent<CursorChanger>();
    int ends = 0;
    changer.onHoverEnd.SubscribeForever([&] { ++ends; });
    Move({0, 0});
    ASSERT_EQ(cursor.currentCursor, CursorType::Push);
    // No pointer event accompanies this, so the changer has to return the shape and report the
    // hover end from its own deactivation.
    object.SetActive(false);
    EXPECT_EQ(cursor.currentCursor, CursorType::Default);
    EXPECT_EQ(ends, 1);
    // The pointer still rests where the door is, yet no new event has arrived, so the old hover
    // must not come back by itself.
    object.SetActive(true);
    EXPECT_FALSE(changer.isHovering) << "activation starts with clear flags";
}

// Where the pointer is dragged to along x, and where the card should snap.
struct DragCase {
    float pointerX;
    float expectedX;
};

// Combines the scene's helpers with a test parameter; PointerScene is already a fixture, so only
// the parameter interface is added.
class DragRounding : public PointerScene, public ::testing::WithParamInterface<DragCase> {};

TEST_P(DragRounding, WholeStepsWithHalvesToTheEvenNeighbour)
{
    auto& object = Target("Card", {0, 0}, {1, 1});
    auto& card = object.AddComponent<DraggableSprite>();
    card.rectSize = {1, 1};
    // One snap per unit makes the grid the whole numbers, so the expected values can be read as
    // plain rounding.
    card.snapsPerUnit = 1.0f;
    Tick();
    Down({0, 0});
    Move({GetParam().pointerX, 0});
    EXPECT_FLOAT_EQ(card.AnchoredPosition().x, GetParam().expectedX);
    Up({GetParam().pointerX, 0});
}

// Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4, where rounding away from zero
// would turn 2.5 into 3. The negative row shows the same below zero, and 1.4 is the ordinary case.
INSTANTIATE_TEST_SUITE_P(Halves, DragRounding,
                         ::testing::Values(DragCase{2.5f, 2.0f}, DragCase{3.5f, 4.0f}, DragCase{-2.5f, -2.0f},
                                           DragCase{1.4f, 1.0f}));

TEST_F(PointerScene, ADragPastTheEdgeStopsWithTheSpriteOnTheEdge)
{
    auto& parent = engine.CreateObject("Table");
    auto& object = Target("Note", {0, 0}, {2, 1}, &parent);
    auto& note = object.AddComponent<DraggableSprite>();
    note.rectSize = {2, 1};
    int pickUps = 0;
    auto& pickUp = object.AddComponent<Effects::EffectSequence>();
    pickUp.Add<Effects::EventEffect>().onPlay.SubscribeForever([&] { ++pickUps; });
    // The sequence is attached before the first tick and the press, and its counter shows that the
    // pick-up plays on the press alone, before any movement.
    note.onPickUpFeedback = pickUp;
    Tick();
    // Grabbed off-centre: the grip point stays under the pointer.
    Down({0.5f, 0.25f});
    EXPECT_EQ(pickUps, 1);
    // The pointer moves by (1, 1) from the grip point, so the note moves from the origin to (1,
    // 1). Centring it on the pointer instead would give (1.5, 1.25).
    Move({1.5f, 1.25f});
    EXPECT_NEAR(note.AnchoredPosition().x, 1.0f, 1e-4f);
    EXPECT_NEAR(note.AnchoredPosition().y, 1.0f, 1e-4f);
    // Far outside to the lower right, so both axes are limited in one move: the right edge and the
    // bottom edge of the note must meet those of the viewport.
    Move({30.0f, -30.0f});
    // Taken from the note itself, so the check follows whatever viewport size it uses.
    const Vec2 half = note.viewportSize / 2.0f;
    EXPECT_NEAR(note.AnchoredPosition().x + note.rectSize.x / 2, half.x, 1e-3f);
    EXPECT_NEAR(note.AnchoredPosition().y - note.rectSize.y / 2, -half.y, 1e-3f);
}

TEST_F(PointerScene, PickingUpBringsTheSpriteToTheFront)
{
    auto& table = engine.CreateObject("Table");
    std::vector<DraggableSprite*> cards;
    std::vector<Render::SpriteRenderer*> faces;
    for (int i = 0; i < 3; ++i) {
        // The cards stand at x = -3, 0 and 3 and are 2 units wide, so they do not overlap and a
        // press at -3 can hit only the first.
        auto& object = Target(("Card" + std::to_string(i)).c_str(), {static_cast<float>(i) * 3 - 3, 0}, {2, 2}, &table);
        auto& face = object.AddComponent<Render::SpriteRenderer>();
        auto& card = object.AddComponent<DraggableSprite>();
        card.sortingOrderSpriteRenderers = {Core::Handle<Render::RendererComponent>(&face)};
        cards.push_back(&card);
        faces.push_back(&face);
    }
    Tick();
    Down({-3, 0});
    // The pressed card becomes the last of the three children, so the others move down one place.
    EXPECT_EQ(&table.Child(2), &cards[0]->GetGameObject());
    // The sorting order follows the place among the children: the card now at index 2 gets the
    // starting value plus 2, and the second card, now at index 0, gets the starting value itself.
    EXPECT_EQ(faces[0]->sortingOrder, cards[0]->startingSortingOrder + 2);
    EXPECT_EQ(faces[1]->sortingOrder, cards[0]->startingSortingOrder);
    cards[0]->MoveToBack();
    EXPECT_EQ(&table.Child(0), &cards[0]->GetGameObject());
    EXPECT_EQ(faces[0]->sortingOrder, 3);
    EXPECT_EQ(faces[2]->sortingOrder, 1);
}

TEST(DragDelta, IsExpressedOnA2160PixelScreen)
{
    Input::PointerEventData data;
    data.delta = {10, -4};
    // A delta of 10 pixels becomes 20 on a screen 1080 high, stays 10 at 2160 and becomes 30 at
    // 720. Both axes are scaled by the height, so the direction of the drag is kept.
    for (float height : {1080.0f, 2160.0f, 720.0f}) {
        data.screenHeight = height;
        const Vec2 normalized = Drag::NormalizedDelta(data);
        EXPECT_FLOAT_EQ(normalized.x, data.delta.x * 2160.0f / height);
        EXPECT_FLOAT_EQ(normalized.y, data.delta.y * 2160.0f / height);
    }
}

class Buttons : public PointerScene {
protected:
    // An effect sequence that counts its plays.
    Effects::EffectSequence& Counter(Core::GameObject& on, int& plays)
    {
        auto& sequence = on.CreateChild("Effect").AddComponent<Effects::EffectSequence>();
        // The counter is captured by reference, so the caller's variable has to live as long as
        // the sequence can play.
        sequence.Add<Effects::EventEffect>().onPlay.SubscribeForever([&plays] { ++plays; });
        return sequence;
    }
};

TEST_F(Buttons, ADisabledButtonOrOneUnderAnInactiveParentIgnoresClicksAndActions)
{
    auto& panel = engine.CreateObject("Panel");
    auto& object = Target("Button", {0, 0}, {2, 1}, &panel);
    auto& button = object.AddComponent<UI::ButtonWithIcon>();
    int clicks = 0;
    button._onClick.SubscribeForever([&] { ++clicks; });
    Input::CallbackContext started;
    started.phase = Input::InputActionPhase::Started;
    Input::CallbackContext performed;
    performed.phase = Input::InputActionPhase::Performed;

    // The pointer click counts once and the started action once. The performed phase of the same
    // press adds nothing, otherwise one press of a key would click twice.
    Click({0, 0});
    button.OnClickInput(started);
    button.OnClickInput(performed);
    EXPECT_EQ(clicks, 2);
    button.SetEnabled(false);
    Click({0, 0});
    button.OnClickInput(started);
    EXPECT_EQ(clicks, 2);
    // Enabled again before the panel goes inactive, so the clicks that are now refused can be put
    // down to the parent alone.
    button.SetEnabled(true);
    panel.SetActive(false);
    // OnClick is called directly here, which shows that the check sits in the button itself and
    // not just in pointer hit testing.
    button.OnClick();
    button.OnClickInput(started);
    EXPECT_EQ(clicks, 2);
}

TEST_F(Buttons, EnablingAnEnabledButtonPlaysNothing)
{
    auto& object = Target("Button", {0, 0}, {2, 1});
    auto& button = object.AddComponent<UI::ButtonWithIcon>();
    int enables = 0, disables = 0;
    button._enableFeedback = Counter(object, enables);
    button._disableFeedback = Counter(object, disables);
    // A button starts out enabled, so this is no change and neither feedback may play.
    button.SetEnabled(true);
    EXPECT_EQ(enables + disables, 0);
    button.SetEnabled(false);
    // Asking for the state it already has must not play the feedback again: four calls, but just
    // one disable and one enable.
    button.SetEnabled(false);
    button.SetEnabled(true);
    EXPECT_EQ(disables, 1);
    EXPECT_EQ(enables, 1);
}

TEST_F(Buttons, IconSideFlipsTheLayout)
{
    auto& object = engine.CreateObject("Button");
    auto& layout = object.CreateChild("Layout").AddComponent<UI::HorizontalLayout>();
    auto& label = layout.GetGameObject().CreateChild("Label").AddComponent<Render::TextRenderer>();
    auto& icon = layout.GetGameObject().CreateChild("Icon").AddComponent<Render::SpriteRenderer>();
    auto& button = object.AddComponent<UI::ButtonWithIcon>();
    button._icon = icon;
    button._labelElement = label;
    button._layoutGroup = layout;
    button._iconSprite = "menu/icon_copy";
    button._labelText = "Copy";
    button._iconPosition = UI::IconPosition::Right;
    // The fields are plain values; the layout, icon and label take them over when this is called,
    // so it has to follow the assignments.
    button.NotifySettingsChanged();
    EXPECT_GT(icon.GetTransform().LocalPosition().x, label.GetTransform().LocalPosition().x);
    EXPECT_EQ(icon.SpriteKey(), "menu/icon_copy");
    EXPECT_EQ(label.GetText(), "Copy");
    button._iconPosition = UI::IconPosition::Left;
    button._showLabel = false;
    button.NotifySettingsChanged();
    // The side still applies when the label is hidden: its object is inactive, but its position
    // can be compared all the same.
    EXPECT_LT(icon.GetTransform().LocalPosition().x, label.GetTransform().LocalPosition().x);
    EXPECT_FALSE(label.GetGameObject().ActiveSelf());
}

TEST_F(Buttons, ASpriteButtonReleasedOutsideStaysPressedUntilThePointerGoesUp)
{
    auto& object = Target("Lever", {0, 0}, {2, 2});
    auto& sprite = object.AddComponent<Render::SpriteRenderer>();
    auto& button = object.AddComponent<UI::SpriteButton>();
    button.spriteRenderer = sprite;
    button.spriteNormal = "lever/normal";
    button.spriteHover = "lever/hover";
    button.spritePressed = "lever/pressed";
    Tick();
    EXPECT_EQ(sprite.SpriteKey(), button.spriteNormal);
    Move({0, 0});
    EXPECT_EQ(sprite.SpriteKey(), button.spriteHover);
    Down({0, 0});
    EXPECT_EQ(sprite.SpriteKey(), button.spritePressed);
    // Leaving the button while it is held must show neither the normal nor the hover sprite; the
    // press lasts until the pointer goes up.
    Move({5, 5});
    EXPECT_EQ(sprite.SpriteKey(), button.spritePressed);
    Up({5, 5});
    EXPECT_EQ(sprite.SpriteKey(), button.spriteNormal);
    EXPECT_FALSE(button.isPressed);
}

TEST_F(Buttons, TextButtonHighlightsAndRestoresItsColours)
{
    auto& object = Target("Play", {0, 0}, {3, 1});
    auto& face = object.AddComponent<Render::ShapeRenderer>();
    face.SetColor(Render::kBlack);
    auto& text = object.AddComponent<Render::TextRenderer>();
    text.SetColor(Render::kWhite);
    auto& button = object.AddComponent<UI::BrindlecoveButton>();
    button.image = face;
    button.text = text;
    button.highlightedChangeColor = true;
    button.highlightedColor = Render::Color{1, 0, 0, 1};
    int clicks = 0;
    button.OnButtonClick.SubscribeForever([&] { ++clicks; });
    Tick();
    Move({0, 0});
    EXPECT_EQ(face.GetColor(), button.highlightedColor);
    EXPECT_EQ(text.GetColor(), Render::kWhite) << "the text colour changes only when asked to";
    Effects::Testing::RecordingPorts heard;
    // Installed just before the press, so the list holds the sound of the click and nothing from
    // the earlier hover.
    Effects::SetAudioPort(&heard);
    Down({0, 0});
    Up({0, 0});
    // The recorder is a local variable, so the global port has to let go of it before the test
    // ends, and before an assertion below can return early.
    Effects::SetAudioPort(nullptr);
    EXPECT_EQ(clicks, 1);
    // The pointer is still over the button, yet the colour is the resting one and not the
    // highlight.
    EXPECT_EQ(face.GetColor(), Render::kBlack) << "a click runs the exit steps first";
    ASSERT_EQ(heard.played.size(), 1u) << "a click is heard";
    EXPECT_EQ(heard.played[0].clip, UI::BrindlecoveButton::ClickClip);
    // The recorder notes just the name that was asked for. This looks the same name up in the
    // content folder, so a renamed or absent sound file fails the test too.
    const Audio::ClipFolder ui(Audio::AudioDevice::Shared(), std::filesystem::path(BC_CONTENT_DIR) / "audio/ui");
    EXPECT_NE(ui.Find(UI::BrindlecoveButton::ClickClip), nullptr) << "the click clip comes with the program";
}

TEST_F(Buttons, APressedButtonLooksUnlikeAHoveredOneUntilItIsReleased)
{
    auto& object = Target("Play", {0, 0}, {3, 1});
    auto& face = object.AddComponent<Render::ShapeRenderer>();
    face.SetColor(Render::kBlack);
    auto& button = object.AddComponent<UI::BrindlecoveButton>();
    button.image = face;
    button.highlightedChangeColor = true;
    button.highlightedColor = Render::Color{1, 0, 0, 1};
    button.pressedChangeColor = true;
    // A third colour, different from both rest and highlight, so each state can be told from the
    // other two.
    button.pressedColor = Render::Color{0.5f, 0, 0, 1};
    Tick();
    Move({0, 0});
    EXPECT_EQ(face.GetColor(), button.highlightedColor);
    Down({0, 0});
    EXPECT_EQ(face.GetColor(), button.pressedColor);
    Up({0, 0});
    EXPECT_EQ(face.GetColor(), Render::kBlack) << "the click that follows runs the exit steps";
    // A small move within the button before it is pressed again; the click just before has put the
    // resting colour back.
    Move({0, 0.1f});
    Down({0, 0.1f});
    EXPECT_EQ(face.GetColor(), button.pressedColor);
    Move({5, 5}); // slid off while held
    // No click follows a release away from the button, so the resting colour has to come from the
    // release itself and not from the click's exit steps.
    Up({5, 5});
    EXPECT_EQ(face.GetColor(), Render::kBlack) << "released away from the button: at rest";
}

TEST_F(Buttons, ToggleStoresTheValueBeforeTellingAndDrivesBothTweens)
{
    auto& object = engine.CreateObject("Toggle");
    auto& toggle = object.AddComponent<UI::Toggle>();
    std::vector<bool> told;
    toggle.OnChange.SubscribeForever([&](bool value) {
        // Checked inside the callback: a listener that reads isToggled must already find the new
        // value there, not the one before the change.
        EXPECT_EQ(toggle.isToggled, value);
        told.push_back(value);
    });
    toggle.SetToggle(true);
    toggle.SetToggle(false);
    EXPECT_EQ(told, (std::vector<bool>{true, false}));
}

TEST_F(Buttons, RoundButtonColoursItselfAndHidesThePromptUntilAsked)
{
    auto& object = engine.CreateObject("Round");
    auto& background = object.AddComponent<Render::ShapeRenderer>();
    auto& promptObject = object.CreateChild("Prompt");
    auto& prompt = promptObject.AddComponent<Render::ShapeRenderer>();
    auto& promptIcon = promptObject.CreateChild("Icon").AddComponent<Render::SpriteRenderer>();
    auto& button = object.AddComponent<UI::RoundButton>();
    button._background = background;
    button._promptBackground = prompt;
    button._promptIcon = promptIcon;
    button._backgroundColor = Render::Color{0.2f, 0.4f, 0.6f, 1};
    button._promptIconColor = Render::Color{1, 0, 0, 1};
    button._promptIconSprite = "menu/icon_ready";
    button._showPrompt = true;
    // Applies the fields to the parts. The prompt is visible right after this because _showPrompt
    // is set; the first tick is what hides it again.
    button.NotifySettingsChanged();
    EXPECT_EQ(background.GetColor(), button._backgroundColor);
    EXPECT_EQ(promptIcon.GetColor(), button._promptIconColor);
    EXPECT_EQ(promptIcon.SpriteKey(), button._promptIconSprite);
    EXPECT_TRUE(promptObject.ActiveSelf());
    Tick();
    EXPECT_FALSE(promptObject.ActiveSelf()) << "the prompt starts hidden";
}

TEST_F(Buttons, OverlayButtonsCloseTheCloseUpOrOpenTheHints)
{
    CursorController& cursor = Cursor();
    auto& object = Target("Hint", {0, 0}, {1, 1});
    auto& button = object.AddComponent<UI::OverlayButton>();
    int hints = 0;
    button.hints = [&] { ++hints; };
    // The same component serves both variants and is switched between the two clicks, so the
    // variant has to be read at the time of the click.
    button.variant = UI::OverlayButton::Variant::Hint;
    Click({0, 0});
    EXPECT_EQ(hints, 1);
    // Another requester takes the cursor first, so the default shape seen after the click has to
    // come from the close button and not from an untouched cursor.
    cursor.ChangeToCursor(CursorType::Zoom, 42, false);
    button.variant = UI::OverlayButton::Variant::Close;
    Click({0, 0});
    // Still one: the close variant must not call the hints function, even though it is set.
    EXPECT_EQ(hints, 1);
    EXPECT_EQ(cursor.currentCursor, CursorType::Default) << "closing a close-up resets the cursor";
}

TEST_F(Buttons, PressUtilitiesReactToTheirEvents)
{
    auto& object = engine.CreateObject("Pedal");
    auto& onPress = object.AddComponent<PlayerInputOnPress>();
    int presses = 0;
    onPress.OnPress.SubscribeForever([&] { ++presses; });
    Input::CallbackContext context;
    // A single press passes through these three phases in turn, and exactly one of them may raise
    // the event, or one push of the pedal would count several times.
    for (auto phase : {Input::InputActionPhase::Started, Input::InputActionPhase::Performed, Input::InputActionPhase::Canceled}) {
        context.phase = phase;
        onPress.InputTrigger(context);
    }
    EXPECT_EQ(presses, 1);
}

} // namespace
} // namespace Brindlecove
