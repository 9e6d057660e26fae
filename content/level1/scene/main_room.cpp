// SPDX-License-Identifier: MIT
// Chapter 2, the main room: each detective's half of the hall behind the
// cells, with the stand-ins of the water and magnet puzzles and the cat-and-mouse computer.
#include <cmath>
#include <string>
#include <vector>

#include "content/level1/scene/cat_mouse.hpp"
#include "content/level1/scene/cell_texts.hpp"
#include "content/level1/scene/loose_brick.hpp"
#include "content/level1/scene/magnet_crane.hpp"
#include "content/level1/scene/magnet_maze.hpp"
#include "content/level1/scene/room_kit.hpp"
#include "content/level1/scene/rooms.hpp"
#include "content/level1/scene/water_network.hpp"
#include "content/level1/scene/water_wall.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/render/shape_renderer.hpp"
#include "engine/render/text_renderer.hpp"
#include "game/flow/views/player_location.hpp"
#include "game/flow/views/views_switch.hpp"
#include "game/flow/views/zoom_handler.hpp"
#include "game/interaction/hints/hints.hpp"
#include "game/interaction/one_liners/one_liner_limiter.hpp"

namespace Brindlecove::Content::Level1 {

using Core::GameObject;
using Core::Vec2;
using OneLiners::OneLinerKeys;
using namespace RoomKit;

namespace {

// The lines the props of the room say, made once per chapter.
struct Lines {
    OneLiners::OneLinerLimiter* waiting = nullptr;
    OneLiners::OneLinerLimiter* window = nullptr;
    OneLiners::OneLinerLimiter* noWater = nullptr;
};

struct Panels {
    UI::Hints* locks = nullptr;
    UI::Hints* water = nullptr;
    UI::Hints* magnet = nullptr;
    UI::Hints* catMouse = nullptr;
};

// The magnet panel: the crane's hints, then the maze's, each list ending in
// its puzzle's solution.
PuzzleHints MagnetHints(Detective local)
{
    PuzzleHints h = MagnetCraneHints(local);
    PuzzleHints maze = MagnetMazeHints(local);
    h.intro += "\n" + maze.intro;
    h.ally.insert(h.ally.end(), maze.ally.begin(), maze.ally.end());
    h.oldDog.insert(h.oldDog.end(), maze.oldDog.begin(), maze.oldDog.end());
    return h;
}

void Sight(GameObject& view, UI::Hints* panel) { view.AddComponent<HintsInSight>().panel = panel; }

// Wood panelling along the hall's walls: the cells had bare stone.
void Panelling(GameObject& view)
{
    Rect(view, "Wainscot", {0, -3.3f}, {19.2f, 1.8f}, Palette::WoodDark, -7);
    Line(view, "Rail", {{-9.6f, -2.4f}, {9.6f, -2.4f}}, 0.12f, Palette::Wood, -6);
}

void EscapeWall(GameObject& view, const ChapterContext& context, bool withCellDoor)
{
    BuildFinalDoor(view, context);
    if (withCellDoor) {
        auto& cellDoor = DoorArt(view, "CellDoor", {-5.6f, -1.0f}, {2.6f, 5.6f}, "L1R_CELL_DOOR");
        ChapterDoor(cellDoor, {2.6f, 5.6f}, context.chapters, Chapter::Cell, false);
    }
}

void WaterWall(GameObject& view, const ChapterContext& context, const Lines& lines)
{
    WaterValves(view, context, lines.waiting);
    BuildWaterNetwork(view, context.local, lines.noWater);
    WaterPlatforms(view, context);
}

void CrossWindow(GameObject& view, Detective local, const Lines& lines)
{
    auto& window = Child(view, "Window", {-1.0f, 1.3f});
    Rect(window, "Frame", {}, {8.0f, 4.6f}, Palette::Iron, -4);
    Rect(window, "Across", {}, {7.6f, 4.2f}, {0.3f, 0.31f, 0.38f, 1}, -3);
    Rect(window, "PartnerFloor", {0, -1.7f}, {7.6f, 0.8f}, {0.2f, 0.19f, 0.22f, 1}, -3);
    Rect(window, "PartnerWater", {2.6f, 0.3f}, {1.6f, 2.2f}, {0.25f, 0.33f, 0.4f, 1}, -2);
    Rect(window, "PartnerDesk", {-2.4f, -1.0f}, {1.8f, 0.6f}, Palette::WoodDark, -2);
    // The partner seen through the window: close at their own window, at
    // their computer, or far off at their water wall.
    auto& atWindow = Partner(window, "PartnerAtWindow", {0.3f, -0.6f}, 1.3f, local);
    auto& atComputer = Partner(window, "PartnerAtComputer", {-2.4f, -0.4f}, 0.8f, local);
    auto& atWater = Partner(window, "PartnerAtWater", {2.6f, -0.6f}, 0.6f, local);
    for (int i = -3; i <= 3; ++i) Rect(window, "Bar" + std::to_string(i + 3), {i * 1.1f, 0}, {0.12f, 4.4f}, Palette::Iron, 8);
    Button(window, {8.0f, 4.6f}).onClick = [h = Core::Handle<OneLiners::OneLinerLimiter>(lines.window)] {
        if (auto* l = h.Get()) l->Play();
    };
    auto& viewer = view.AddComponent<PlayerViewer>();
    viewer.viewsActivator = {{PlayerStayLocation::CrossWindow, &atWindow},
                             {PlayerStayLocation::CatMouse, &atComputer},
                             {PlayerStayLocation::WaterWall, &atWater}};
    viewer._seePlayerLine = lines.window;
    Rect(view, "Sill", {-1.0f, -1.2f}, {8.6f, 0.35f}, Palette::StoneDark, 5);

    auto& desk = Child(view, "Desk", {5.6f, -3.2f});
    Rect(desk, "Top", {0, 0.9f}, {4.0f, 0.3f}, Palette::Brass, 1);
    Rect(desk, "Legs", {0, 0}, {3.6f, 1.6f}, Palette::Wood, 0);
    Rect(desk, "Drawer", {0.8f, 0.2f}, {1.4f, 0.6f}, Palette::WoodDark, 1);
    auto& zoom = CatMouseComputer(view, {5.6f, -1.2f}, local);
    Lift(zoom.GetGameObject(), Layers::CloseUp);
}

// Ally's magnet wall: the desk that drives the crane, and the maze whose ball she follows.
ZoomHandler& AllyMagnetWall(GameObject& view, const ChapterContext& context)
{
    CraneDesk(view, {-3.4f, -2.2f});
    return BuildMagnetMaze(view, context);
}

// OldDog's magnet wall: the crane hall, the crane on its rail.
ZoomHandler& OldDogMagnetWall(GameObject& view) { return CraneHall(view); }

// OldDog's doors wall: the way back to his cell, the plug and sockets that
// switch Ally's maze, and the loose brick.
void DoorsWall(GameObject& view, const ChapterContext& context)
{
    auto& cellDoor = DoorArt(view, "CellDoor", {-5.4f, -1.0f}, {2.6f, 5.6f}, "L1R_CELL_DOOR");
    ChapterDoor(cellDoor, {2.6f, 5.6f}, context.chapters, Chapter::Cell, false);
    BuildMazePlug(view, context);
    BuildLooseBrick(view, {6.2f, -0.6f});
}

} // namespace

GameObject& BuildMainRoom(const ChapterContext& context)
{
    const Detective local = context.local;
    auto& room = context.scene.CreateObject("MainRoom", false);
    auto& viewsObject = Child(room, "Views");
    auto& talk = Child(room, "Lines");
    Lines lines;
    lines.waiting = &LineLimiter(talk, "Waiting", OneLinerKeys::OL_A_NOTHING_TO_DO_YET_1,
                                 OneLinerKeys::OL_O_NOTHING_TO_DO_YET_1, 3);
    lines.window = &LineLimiter(talk, "Window", OneLinerKeys::OL_A_WINDOW_OLD_DOG, OneLinerKeys::OL_O_WINDOW_ALLY, 2);
    // A valve turned before this side's water runs: the turn counts, nothing flows yet.
    lines.noWater = &LineLimiter(talk, "NoWater", OneLinerKeys::OL_A_NOTHING_TO_DO_YET_1, OneLinerKeys::OL_O_NOTHING_TO_DO_YET_1, 3);
    Panels panels;
    // The door and its locks answer a touch; each lock's puzzles have their
    // panel (the magnet panel: the crane's hints, then the maze's).
    panels.locks = &HintsPanel(context.hud, "LocksHints", [] { return IntroOnlyHints("L1R_HINT_LOCKS_INTRO"); });
    panels.water = &HintsPanel(context.hud, "WaterHints", [local] { return WaterNetworkHints(local); });
    panels.magnet = &HintsPanel(context.hud, "MagnetHints", [local] { return MagnetHints(local); });
    panels.catMouse = &HintsPanel(context.hud, "CatMouseHints", [local] { return CatMouseHints(local); });

    // Ally: four walls, the way back to her cell beside the final door.
    // OldDog: five, the way back on his doors wall with the plug and sockets.
    std::vector<Core::Handle<GameObject>> walls;
    auto& escape = View(viewsObject, "EscapeWall", PlayerStayLocation::EscapeWall);
    auto& magnet = View(viewsObject, "MagnetWall", PlayerStayLocation::MagnetWall);
    GameObject* doors = local == Detective::OldDog ? &View(viewsObject, "DoorsWall", PlayerStayLocation::DoorsWall) : nullptr;
    auto& water = View(viewsObject, "WaterWall", PlayerStayLocation::WaterWall);
    auto& window = View(viewsObject, "CrossWindow", PlayerStayLocation::CrossWindow);
    for (GameObject* view : {&escape, &magnet, doors, &water, &window})
        if (view != nullptr) {
            Panelling(*view);
            walls.emplace_back(view);
        }

    EscapeWall(escape, context, local == Detective::Ally);
    Sight(escape, panels.locks);
    auto& magnetZoom = local == Detective::Ally ? AllyMagnetWall(magnet, context) : OldDogMagnetWall(magnet);
    Sight(magnet, panels.magnet);
    Sight(magnetZoom.GetGameObject(), panels.magnet);
    if (doors != nullptr) {
        DoorsWall(*doors, context);
        Sight(*doors, panels.magnet);
    }
    WaterWall(water, context, lines);
    Sight(water, panels.water);
    CrossWindow(window, local, lines);
    Sight(window, panels.catMouse);
    Sight(*window.FindChild("CatMouseZoom"), panels.catMouse);

    ChapterViews(room, viewsObject, std::move(walls), Chapter::MainRoom).UpdateView(0);
    return room;
}

} // namespace Brindlecove::Content::Level1
