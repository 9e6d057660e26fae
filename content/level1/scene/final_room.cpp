// SPDX-License-Identifier: MIT
// Chapter 3, the room behind the final door: the final device with its
// joysticks split between the two halves and the exit (final_device.cpp),
// the UV light (uv_light.cpp) and the sliding-brick board (sliders.cpp).
#include <cmath>
#include <string>

#include "content/level1/scene/cell_texts.hpp"
#include "content/level1/scene/final_device.hpp"
#include "content/level1/scene/room_kit.hpp"
#include "content/level1/scene/rooms.hpp"
#include "content/level1/scene/sliders.hpp"
#include "content/level1/scene/uv_light.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/input/input_controls.hpp"
#include "engine/render/shape_renderer.hpp"
#include "game/flow/views/detective_variants.hpp"
#include "game/flow/views/player_location.hpp"
#include "game/flow/views/views_switch.hpp"
#include "game/interaction/hints/hints.hpp"
#include "game/interaction/one_liners/one_liner_limiter.hpp"
#include "game/level1/uv_light/light_button.hpp"

namespace Brindlecove::Content::Level1 {

using Core::GameObject;
using Core::Vec2;
using OneLiners::OneLinerKeys;
using namespace RoomKit;

namespace {

// The UV button beside the device's submit button; V holds it, as Space holds submit.
void UvButton(GameObject& view)
{
    // BindHoldKey needs the button object itself, so it is fetched again by the name UvButton once
    // BuildUvButton has run. If the child or its LightButton is absent, the function returns and
    // no key is bound.
    BuildUvButton(view, {6.2f, -3.0f});
    auto* button = view.FindChild("UvButton");
    auto* light = button != nullptr ? button->GetComponent<Brindlecove::Level1::UVLight::LightButton>() : nullptr;
    if (light == nullptr) return;
    // Press and release each look the light up through a handle when the key event comes, so an
    // event that finds no light does nothing.
    BindHoldKey(*button, Input::Key::V, [h = Core::Handle(light)] {
        if (auto* b = h.Get()) b->Press();
    }, [h = Core::Handle(light)] {
        if (auto* b = h.Get()) b->Release();
    });
}

// Both second walls call this, and they must: BuildFinalRoom looks up DoorBack under the second
// view and passes the object on to BuildClosingRoom.
void DoorBack(GameObject& view, const ChapterContext& context, Vec2 at)
{
    auto& back = DoorArt(view, "DoorBack", at, {2.6f, 5.6f}, "L1R_BACK_TO_HALL");
    ChapterDoor(back, {2.6f, 5.6f}, context.chapters, Chapter::MainRoom, false);
}

// Ally's far wall: the exit, the final light over it and the goal row of
// OldDog's brick board.
void AllyEscapeWall(GameObject& view, const ChapterContext& context, OneLiners::OneLinerLimiter& locked)
{
    // The exit and the final light share x = 1.0. BuildFinalRoom places the light at {1.0, 4.35},
    // so moving one means moving the other.
    BuildFinalExit(view, {1.0f, -1.0f}, locked);
    BuildSliderGoal(view, {5.6f, 0.8f});
    DoorBack(view, context, {-5.6f, -1.0f});
}

// OldDog's doors wall: the sliding-brick board, the exit and the way back.
void OldDogDoorsWall(GameObject& view, const ChapterContext& context, OneLiners::OneLinerLimiter& locked)
{
    BuildSliderBoard(view, {-0.6f, 0.8f});
    BuildFinalExit(view, {5.4f, -1.0f}, locked);
    DoorBack(view, context, {-6.4f, -1.0f});
}

} // namespace

GameObject& BuildFinalRoom(const ChapterContext& context)
{
    const Detective local = context.local;
    // The room starts inactive and its views are filled while it is in that state.
    auto& room = context.scene.CreateObject("FinalRoom", false);
    auto& viewsObject = Child(room, "Views");
    auto& talk = Child(room, "Lines");
    auto& waiting = LineLimiter(talk, "Waiting", OneLinerKeys::OL_A_NOTHING_TO_DO_YET_1,
                                OneLinerKeys::OL_O_NOTHING_TO_DO_YET_1, 3);
    auto& locked = LineLimiter(talk, "Locked", OneLinerKeys::OL_A_LOCKED_1, OneLinerKeys::OL_O_LOCKED_1, 3);
    auto& done = LineLimiter(talk, "Done", OneLinerKeys::OL_A_DONE_1, OneLinerKeys::OL_O_DONE_1, 3);
    // All three panels are made for either detective and hang under the hud, not under the room.
    // The device view takes the first, and the second view takes the UV hints for Ally or the
    // slider hints for OldDog.
    auto& finalHints = HintsPanel(context.hud, "FinalDeviceHints", FinalDeviceHints);
    auto& uvHints = HintsPanel(context.hud, "UvHints", UvHints);
    auto& sliderHints = HintsPanel(context.hud, "SliderHints", SliderHints);

    auto& device = View(viewsObject, "FinalDevice", PlayerStayLocation::FinalDevice);
    auto& deviceManager = BuildFinalDevice(room, device, context, waiting, done);
    UvButton(device);
    device.AddComponent<HintsInSight>().panel = &finalHints;
    // Set in both branches below, so it is not null from there on.
    GameObject* second = nullptr;
    if (local == Detective::Ally) {
        second = &View(viewsObject, "EscapeWall", PlayerStayLocation::EscapeWall);
        AllyEscapeWall(*second, context, locked);
        BuildFinalLight(room, second, {1.0f, 4.35f});
        second->AddComponent<HintsInSight>().panel = &uvHints;
    } else {
        second = &View(viewsObject, "DoorsWall", PlayerStayLocation::DoorsWall);
        OldDogDoorsWall(*second, context, locked);
        // The light is still built for OldDog, but with no view to hang it on, so the position is
        // left at zero.
        BuildFinalLight(room, nullptr, {});
        second->AddComponent<HintsInSight>().panel = &sliderHints;
    }
    // The tint is 9.6 high around y = 0.6, so it runs from -4.2 up to 5.4, the top edge of the
    // screen, and leaves the lowest 1.2 units as they are. Order -7 keeps it behind shapes drawn
    // at the default order 0.
    for (GameObject* view : {&device, second}) Rect(*view, "Dusk", {0, 0.6f}, {19.2f, 9.6f}, {0.05f, 0.02f, 0.12f, 0.25f}, -7);

    BuildUvLight(room);
    auto& views = ChapterViews(room, viewsObject, {&device, second}, Chapter::FinalRoom);
    // This comes after the device, the second wall and the view switch, because it takes something
    // from each of them.
    BuildClosingRoom(room, *second->FindChild("DoorBack"), views, deviceManager);
    views.UpdateView(0);
    return room;
}

} // namespace Brindlecove::Content::Level1
