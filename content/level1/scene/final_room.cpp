// SPDX-License-Identifier: MIT
// Chapter 3, the room behind the final door: the final device with its
// joysticks split between the two halves (final_device.cpp), the UV light,
// the sliding-brick board and the exit.
#include <cmath>
#include <string>

#include "content/level1/scene/cell_texts.hpp"
#include "content/level1/scene/final_device.hpp"
#include "content/level1/scene/room_kit.hpp"
#include "content/level1/scene/rooms.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/render/shape_renderer.hpp"
#include "game/flow/views/detective_variants.hpp"
#include "game/flow/views/player_location.hpp"
#include "game/flow/views/views_switch.hpp"
#include "game/interaction/hints/hints.hpp"
#include "game/interaction/one_liners/one_liner_limiter.hpp"

namespace Brindlecove::Content::Level1 {

using Core::GameObject;
using Core::Vec2;
using OneLiners::OneLinerKeys;
using namespace RoomKit;

namespace {

// The UV button beside the device's submit button.
void UvButton(GameObject& view, OneLiners::OneLinerLimiter& waiting)
{
    auto& uv = Placeholder(view, "UvButton", {6.2f, -3.0f}, {1.8f, 1.4f}, Palette::Stone, "L1R_UV_BUTTON", &waiting);
    Ellipse(uv, "Key", {}, {0.8f, 0.8f}, {0.45f, 0.25f, 0.75f, 1}, 5);
}

void DoorBack(GameObject& view, const ChapterContext& context, Vec2 at)
{
    auto& back = DoorArt(view, "DoorBack", at, {2.6f, 5.6f}, "L1R_BACK_TO_HALL");
    ChapterDoor(back, {2.6f, 5.6f}, context.chapters, Chapter::MainRoom, false);
}

// Ally's far wall: the exit, the final light over it and the goal row of
// OldDog's brick board.
void AllyEscapeWall(GameObject& view, const ChapterContext& context, OneLiners::OneLinerLimiter& waiting,
                    OneLiners::OneLinerLimiter& locked)
{
    BuildFinalExit(view, {1.0f, -1.0f}, locked);
    auto& goal = Placeholder(view, "SliderGoal", {5.6f, 0.8f}, {3.0f, 3.0f}, Palette::Paper, "L1R_SLIDER_GOAL",
                             &waiting);
    for (int i = 0; i < 4; ++i)
        Line(goal, "Row" + std::to_string(i), {{-1.2f, -1.1f + i * 0.7f}, {1.2f, -1.1f + i * 0.7f}}, 0.03f,
             Palette::Ink, 5);
    Rect(goal, "Goal", {0.35f, -0.05f}, {1.3f, 0.6f}, {0.6f, 0.15f, 0.12f, 0.7f}, 6);
    DoorBack(view, context, {-5.6f, -1.0f});
}

// OldDog's doors wall: the sliding-brick board, the exit and the way back.
void OldDogDoorsWall(GameObject& view, const ChapterContext& context, OneLiners::OneLinerLimiter& waiting,
                     OneLiners::OneLinerLimiter& locked)
{
    auto& board = Placeholder(view, "Sliders", {-0.6f, 0.8f}, {5.0f, 5.0f}, Palette::StoneDark, "L1R_SLIDERS",
                              &waiting);
    const Vec2 bricks[][2] = {{{-1.5f, 1.5f}, {1.8f, 0.8f}}, {{1.2f, 1.0f}, {0.8f, 1.8f}}, {{-0.3f, -0.4f}, {2.6f, 0.8f}},
                              {{-1.8f, -1.6f}, {0.8f, 1.8f}}, {{0.9f, -1.7f}, {1.8f, 0.8f}}};
    // The third brick is the key brick, in the red of the cells' valves.
    for (int i = 0; i < 5; ++i)
        Rect(board, "Brick" + std::to_string(i + 1), bricks[i][0], bricks[i][1],
             i == 2 ? Render::Color{0.6f, 0.15f, 0.12f, 1} : Palette::Wood, 5);
    BuildFinalExit(view, {5.4f, -1.0f}, locked);
    DoorBack(view, context, {-6.4f, -1.0f});
}

} // namespace

GameObject& BuildFinalRoom(const ChapterContext& context)
{
    const Detective local = context.local;
    auto& room = context.scene.CreateObject("FinalRoom", false);
    auto& viewsObject = Child(room, "Views");
    auto& talk = Child(room, "Lines");
    auto& waiting = LineLimiter(talk, "Waiting", OneLinerKeys::OL_A_NOTHING_TO_DO_YET_1,
                                OneLinerKeys::OL_O_NOTHING_TO_DO_YET_1, 3);
    auto& locked = LineLimiter(talk, "Locked", OneLinerKeys::OL_A_LOCKED_1, OneLinerKeys::OL_O_LOCKED_1, 3);
    // Every puzzle of this room is a stand-in for now (see the main room).
    auto& done = LineLimiter(talk, "Done", OneLinerKeys::OL_A_DONE_1, OneLinerKeys::OL_O_DONE_1, 3);
    auto& finalHints = HintsPanel(context.hud, "FinalDeviceHints", FinalDeviceHints);
    auto& uvHints = HintsPanel(context.hud, "UvHints", StandInHints);
    auto& sliderHints = HintsPanel(context.hud, "SliderHints", StandInHints);

    auto& device = View(viewsObject, "FinalDevice", PlayerStayLocation::FinalDevice);
    auto& deviceManager = BuildFinalDevice(room, device, context, done);
    UvButton(device, waiting);
    device.AddComponent<HintsInSight>().panel = &finalHints;
    GameObject* second = nullptr;
    if (local == Detective::Ally) {
        second = &View(viewsObject, "EscapeWall", PlayerStayLocation::EscapeWall);
        AllyEscapeWall(*second, context, waiting, locked);
        BuildFinalLight(room, second, {1.0f, 4.35f});
        second->AddComponent<HintsInSight>().panel = &uvHints;
    } else {
        second = &View(viewsObject, "DoorsWall", PlayerStayLocation::DoorsWall);
        OldDogDoorsWall(*second, context, waiting, locked);
        BuildFinalLight(room, nullptr, {});
        second->AddComponent<HintsInSight>().panel = &sliderHints;
    }
    for (GameObject* view : {&device, second}) Rect(*view, "Dusk", {0, 0.6f}, {19.2f, 9.6f}, {0.05f, 0.02f, 0.12f, 0.25f}, -7);

    auto& views = ChapterViews(room, viewsObject, {&device, second}, Chapter::FinalRoom);
    BuildClosingRoom(room, *second->FindChild("DoorBack"), views, deviceManager, context);
    views.UpdateView(0);
    return room;
}

} // namespace Brindlecove::Content::Level1
