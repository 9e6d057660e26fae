// SPDX-License-Identifier: MIT
#include "content/level1/scene/room_kit.hpp"

#include "game/flow/cutscenes/cutscene_loader.hpp"
#include "game/flow/cutscenes/cutscene_state.hpp"

#include "content/level1/scene/cell_texts.hpp"
#include "content/level1/scene/level_frame.hpp"
#include "content/level1/scene/rooms.hpp"
#include "engine/core/game_object.hpp"
#include "engine/localization/localized_text.hpp"
#include "engine/input/pointer_target.hpp"
#include "engine/render/renderer_component.hpp"
#include "engine/render/text_renderer.hpp"
#include "game/flow/views/camera_effects.hpp"
#include "game/flow/views/player_location.hpp"
#include "game/flow/views/views_switch.hpp"
#include "game/flow/views/zoom_handler.hpp"
#include "game/interaction/one_liners/one_liner_limiter.hpp"

namespace Brindlecove::Content::Level1 {

using Core::GameObject;
using Core::Vec2;

// Moves the subtree as it stands at the call: parts added under the object afterwards keep their
// own layer, so call this last, or again once more has been built.
void Lift(GameObject& object, int layer)
{
    for (auto* renderer : object.GetComponentsInChildren<Render::RendererComponent>(true))
        renderer->sortingLayer = layer;
    // Click targets move with the pictures, so what is drawn on top is also what answers the
    // pointer.
    for (auto* target : object.GetComponentsInChildren<Input::PointerTarget>(true))
        target->sortingLayer = layer;
}

// The order of `views` fixes each wall's index, and index 0 is the one shown first. BuildMainRoom
// leaves the doors wall out for Ally, so the same index can mean another wall for each detective.
// The switch is returned so that the caller can apply a first view.
LevelView::ViewsSwitch& ChapterViews(GameObject& room, GameObject& viewsObject, std::vector<Core::Handle<GameObject>> views,
                                     Chapter chapter)
{
    auto& switcher = viewsObject.AddComponent<LevelView::ViewsSwitch>();
    switcher._viewObjects = std::move(views);
    switcher._initialView = 0;
    auto& root = room.AddComponent<ChapterRoot>();
    root.chapter = chapter;
    root.views = &switcher;
    return switcher;
}

// Turns a door already placed in the scene into a passage. Its position is read here once as the
// point the camera zooms to, so a door moved later would still draw the camera to the old spot.
void ChapterDoor(GameObject& door, Vec2 size, LevelView::ViewsSwitch& chapters, Chapter to, bool final)
{
    // Above whatever the door's leaf answers (knocks, a locked line).
    auto& target = door.AddComponent<Input::PointerTarget>();
    target.size = size;
    target.sortingOrder = 1;
    auto& invoker = door.AddComponent<CameraEffects::Invoker>();
    invoker._viewsSwitch = &chapters;
    invoker._viewSwitchType = CameraEffects::Invoker::ViewSwitchType::Specific;
    // The enum value serves directly as an index into `chapters`, so the order of Chapter must
    // match the order of that switch's views.
    invoker._viewIndex = static_cast<int>(to);
    invoker._cameraEffectType =
        final ? CameraEffects::Manager::FadeTypes::EnterRoomFinal : CameraEffects::Manager::FadeTypes::EnterRoom;
    // The camera walks into the doorway while the picture darkens.
    invoker._zoomPoint = door.GetTransform().Position();
}

namespace RoomKit {

namespace {
// One full view in world units, centred on the origin: x runs from -9.6 to 9.6 and y from -5.4 to
// 5.4.
constexpr float kUnitsWide = 19.2f;
constexpr float kUnitsHigh = 10.8f;
} // namespace

// The wall is created inactive, so its PlayerMover already has its key by the time the wall is
// first switched on.
GameObject& View(GameObject& views, std::string name, PlayerStayLocation where)
{
    auto& view = Child(views, std::move(name), {}, false);
    Wall(view);
    view.AddComponent<PlayerMover>()._key = where;
    return view;
}

void Caption(GameObject& parent, Vec2 at, std::string_view key, float size)
{
    auto& text = Text(parent, "Caption", at, RoomText(key), size, Palette::Ui, 8);
    text.boxSize = {4.0f, 0.8f};
    // The text is filled at once from the key, then tied to the same key in the rooms table
    // through the localization component.
    auto& translated = text.GetGameObject().AddComponent<L10n::LocalizedText>();
    translated.SetTable(std::string(RoomsTable));
    translated.SetKey(std::string(key));
}

GameObject& Placeholder(GameObject& parent, std::string name, Vec2 at, Vec2 size, Render::Color fill,
                        std::string_view captionKey, OneLiners::OneLinerLimiter* line)
{
    auto& prop = Child(parent, std::move(name), at);
    Rect(prop, "Frame", {}, {size.x + 0.2f, size.y + 0.2f}, Palette::Iron, 2);
    Rect(prop, "Panel", {}, size, fill, 3);
    // A dashed brass edge marks what is still to come.
    const float hx = size.x / 2 - 0.15f, hy = size.y / 2 - 0.15f;
    // The first corner is repeated to close the loop. For a 2 by 1 panel the half sizes are 0.85
    // and 0.35, which keeps the edge 0.15 inside the panel.
    Line(prop, "Edge", {{-hx, -hy}, {hx, -hy}, {hx, hy}, {-hx, hy}, {-hx, -hy}}, 0.04f,
         Render::Color{Palette::Brass.r, Palette::Brass.g, Palette::Brass.b, 0.6f}, 4);
    Caption(prop, {0, -size.y / 2 - 0.35f}, captionKey);
    // The button is made even without a line; a click then has no action set here. With one, the
    // handle is checked at each click, so a line that is gone is skipped.
    auto& actions = Button(prop, size);
    if (line != nullptr)
        actions.onClick = [h = Core::Handle<OneLiners::OneLinerLimiter>(line)] {
            if (auto* l = h.Get()) l->Play();
        };
    return prop;
}

// Starts inactive; the cross window hands its three figures to a PlayerViewer, keyed by the
// partner's location. `scale` gives the distance: 1.3 at the window, 0.6 at the water wall.
GameObject& Partner(GameObject& parent, std::string name, Vec2 at, float scale, Detective local)
{
    auto& partner = Child(parent, std::move(name), at, false);
    partner.GetTransform().SetLocalScale({scale, scale});
    // The same figure as at the cells' windows: OldDog in brown, Ally in red.
    const Render::Color coat =
        local == Detective::Ally ? Render::Color{0.35f, 0.3f, 0.25f, 1} : Render::Color{0.55f, 0.2f, 0.25f, 1};
    Ellipse(partner, "Head", {0, 0.45f}, {0.45f, 0.5f}, {0.85f, 0.7f, 0.55f, 1}, 6);
    Rect(partner, "Body", {0, -0.3f}, {1.0f, 1.0f}, coat, 6);
    return partner;
}

// Builds the close-up under `view` and wires three things: the opener shows it, the back button
// hides it, and its open and close callbacks switch the location report. Callers hang their own
// content on the returned handler's object.
ZoomHandler& CloseUp(GameObject& view, std::string name, PlayerStayLocation where, GameObject& opener,
                     Vec2 openerSize)
{
    auto& zoomObject = Child(view, std::move(name));
    auto& zoom = zoomObject.AddComponent<ZoomHandler>();
    Rect(zoomObject, "Veil", {}, {kUnitsWide, kUnitsHigh}, {0.04f, 0.04f, 0.06f, 0.45f}, 0);
    // The target spans the whole view, so clicks beside the panel land on the close-up and not on
    // the wall behind it.
    zoomObject.AddComponent<Input::PointerTarget>().size = {kUnitsWide, kUnitsHigh};
    auto& panel = Child(zoomObject, "Panel");
    Rect(panel, "Frame", {}, {13.2f, 8.6f}, Palette::Iron, 1);
    Rect(panel, "Face", {}, {12.8f, 8.2f}, Palette::StoneDark, 2);
    auto& back = Child(zoomObject, "Back", {-8.6f, 4.5f});
    Ellipse(back, "Key", {}, {0.9f, 0.9f}, Palette::Ui, 3);
    Polygon(back, "Arrow", {{0.18f, 0.25f}, {-0.22f, 0}, {0.18f, -0.25f}}, Palette::Ink, 4);
    const Core::Handle<ZoomHandler> handle(&zoom);
    Button(back, {0.9f, 0.9f}).onClick = [handle] {
        if (auto* z = handle.Get()) z->Hide();
    };
    // Puts the back button ahead of the full-view target, which covers the same spot.
    back.GetComponent<Input::PointerTarget>()->sortingOrder = 5;
    // The close-up hides itself as it starts; the report must not run then,
    // so it lives on a child switched with the close-up's open and close.
    auto& location = Child(zoomObject, "Location", {}, false);
    auto& mover = location.AddComponent<PlayerMover>();
    mover._key = where;
    // Closing disables the report, which sends the player's location back to the one before, the
    // wall the close-up was opened from.
    mover._goToPreviousOnDisable = true;
    const Core::Handle<GameObject> report(&location);
    zoom.onOpenCallback = [report] {
        if (auto* o = report.Get()) o->SetActive(true);
    };
    zoom.onCloseCallback = [report] {
        if (auto* o = report.Get()) o->SetActive(false);
    };
    // Covers only what has been built so far. Content a caller adds later needs its own Lift, as
    // CrossWindow does for the computer.
    Lift(zoomObject, Layers::CloseUp);

    // An opener that already has PointerActions keeps them: `openerSize` is then ignored, and the
    // click action it had is replaced below.
    auto* actions = opener.GetComponent<PointerActions>();
    if (actions == nullptr)
        actions = &Button(opener, openerSize);
    // A click while the close-up is already active does nothing, so it isn't shown twice.
    actions->onClick = [handle] {
        if (auto* z = handle.Get(); z != nullptr && !z->GetGameObject().ActiveSelf()) z->Show();
    };
    return zoom;
}

// Draws only; a caller that wants the door to answer a click adds that itself, as with
// ChapterDoor. Everything scales from `size`: a 2.6 by 5.6 leaf gets a 3.1 by 6.0 frame, seams at
// x -0.65 and 0.65, and its caption at y 3.35.
GameObject& DoorArt(GameObject& parent, std::string name, Vec2 at, Vec2 size, std::string_view captionKey)
{
    auto& door = Child(parent, std::move(name), at);
    Rect(door, "Frame", {}, {size.x + 0.5f, size.y + 0.4f}, Palette::Iron, 0);
    Rect(door, "Leaf", {0, -0.1f}, size, Palette::Wood, 1);
    for (int i = 0; i < 2; ++i) {
        const float x = (i == 0 ? -1 : 1) * size.x / 4;
        Line(door, "Seam" + std::to_string(i), {{x, -size.y / 2 + 0.1f}, {x, size.y / 2 - 0.3f}}, 0.05f,
             Palette::WoodDark, 2);
    }
    Ellipse(door, "Knob", {size.x / 2 - 0.45f, -0.3f}, {0.3f, 0.3f}, Palette::Brass, 3);
    Caption(door, {0, size.y / 2 + 0.55f}, captionKey);
    return door;
}

} // namespace RoomKit
// `seenCutscene` is copied into the hooks when they are made, so a later change of the caller's
// flag has no effect on them.
Brindlecove::Level1::CutsceneHooks RoomKit::DoorCutsceneHooks(bool seenCutscene)
{
    Brindlecove::Level1::CutsceneHooks hooks;
    // A cutscene already seen is refused before the loader is asked.
    hooks.shouldPlayCutscene = [seenCutscene] {
        return !seenCutscene && Cutscenes::CutsceneLoader::ShouldPlayCutscene();
    };
    // Without a loader instance, or with the cutscene seen, this does nothing and reports nothing.
    hooks.initCutscene = [seenCutscene](LoadableLevel level, Music::LevelMusicTitle music) {
        if (auto* loader = Cutscenes::CutsceneLoader::Instance(); loader != nullptr && !seenCutscene)
            loader->InitCutscene(level, music);
    };
    // Both player checks ignore `seenCutscene` and ask CutsceneState anew at each call.
    hooks.allPlayersStartedCutscene = [] { return CutsceneState::StartedOrMissing(); };
    hooks.allPlayersFinishedCutscene = [] { return CutsceneState::FinishedOrMissing(); };
    return hooks;
}

} // namespace Brindlecove::Content::Level1
