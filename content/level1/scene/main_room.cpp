// SPDX-License-Identifier: MIT
// Chapter 2, the main room: each detective's half of the hall behind the
// cells, with the stand-ins of the water and magnet puzzles and the cat-and-mouse computer.
#include <cmath>
#include <string>
#include <vector>

#include "content/level1/scene/cat_mouse.hpp"
#include "content/level1/scene/cell_texts.hpp"
#include "content/level1/scene/room_kit.hpp"
#include "content/level1/scene/rooms.hpp"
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
};

struct Panels {
    UI::Hints* locks = nullptr;
    UI::Hints* water = nullptr;
    UI::Hints* magnet = nullptr;
    UI::Hints* catMouse = nullptr;
};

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
    auto& pipes = Child(view, "Pipes");
    Line(pipes, "Run1", {{-2.0f, 2.6f}, {0.2f, 2.6f}, {0.2f, 0.4f}, {2.0f, 0.4f}}, 0.3f, Palette::Iron, 1);
    Line(pipes, "Run2", {{-4.4f, 1.4f}, {-4.4f, 0.2f}, {-1.0f, 0.2f}, {-1.0f, -2.0f}, {2.0f, -2.0f}}, 0.3f,
         Palette::Iron, 1);
    for (const auto& [name, at] : {std::pair{"Junction1", Vec2{0.2f, 2.6f}}, std::pair{"Junction2", Vec2{-1.0f, 0.2f}}})
        Ellipse(pipes, name, at, {0.6f, 0.6f}, Palette::Brass, 2);
    Caption(pipes, {-0.6f, 3.3f}, "L1R_PIPES");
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
    auto& zoom = CatMouseComputer(view, {5.6f, -1.2f});
    Lift(zoom.GetGameObject(), Layers::CloseUp);
}

// Ally's magnet wall: the desk that drives the crane, and the maze whose ball she follows.
ZoomHandler& AllyMagnetWall(GameObject& view, const Lines& lines)
{
    auto& desk = Placeholder(view, "CraneDesk", {-3.4f, -2.2f}, {5.2f, 2.2f}, Palette::Wood, "L1R_CRANE_DESK",
                             lines.waiting);
    for (int i = 0; i < 2; ++i) {
        auto& stick = Child(desk, "Stick" + std::to_string(i + 1), {(i == 0 ? -1.2f : 1.2f), 0.1f});
        Rect(stick, "Shaft", {0, 0.3f}, {0.14f, 0.8f}, Palette::Iron, 5);
        Ellipse(stick, "Knob", {0, 0.75f}, {0.45f, 0.45f}, {0.6f, 0.15f, 0.12f, 1}, 6);
    }
    auto& maze = Placeholder(view, "MazeBoard", {3.6f, 1.0f}, {5.0f, 4.2f}, Palette::StoneDark, "L1R_MAGNET_MAZE",
                             nullptr);
    Line(maze, "Walls", {{-2.0f, 1.6f}, {1.8f, 1.6f}, {1.8f, 0.4f}, {-1.0f, 0.4f}, {-1.0f, -0.8f}, {2.0f, -0.8f}}, 0.1f,
         Palette::Brass, 5);
    Ellipse(maze, "Ball", {-1.6f, 1.0f}, {0.4f, 0.4f}, Palette::Porcelain, 6);
    auto& zoom = CloseUp(view, "MagnetMazeZoom", PlayerStayLocation::MagnetMaze, maze, {5.0f, 4.2f});
    auto& big = Placeholder(*zoom.GetGameObject().FindChild("Panel"), "Maze", {0, 0.3f}, {9.0f, 6.0f},
                            Palette::Stone, "L1R_MAGNET_MAZE", lines.waiting);
    Line(big, "Walls",
         {{-4.0f, 2.4f}, {3.6f, 2.4f}, {3.6f, 0.6f}, {-2.0f, 0.6f}, {-2.0f, -1.2f}, {4.0f, -1.2f}}, 0.2f, Palette::Brass,
         5);
    Line(big, "Walls2", {{-4.0f, -2.6f}, {1.0f, -2.6f}}, 0.2f, Palette::Brass, 5);
    for (int i = 0; i < 2; ++i)
        Ellipse(big, "Magnet" + std::to_string(i + 1), {(i == 0 ? -3.0f : 2.4f), (i == 0 ? -0.4f : 1.5f)},
                {0.6f, 0.6f}, {0.6f, 0.15f, 0.12f, 1}, 6);
    Ellipse(big, "Ball", {-3.2f, 1.6f}, {0.6f, 0.6f}, Palette::Porcelain, 6);
    Lift(zoom.GetGameObject(), Layers::CloseUp);
    return zoom;
}

// OldDog's magnet wall: the crane itself on its rail.
ZoomHandler& OldDogMagnetWall(GameObject& view, const Lines& lines)
{
    auto& crane = Placeholder(view, "Crane", {0, 0.6f}, {11.0f, 5.4f}, {0.22f, 0.24f, 0.3f, 1}, "L1R_MAGNET_CRANE",
                              nullptr);
    Rect(crane, "Rail", {0, 2.2f}, {10.4f, 0.3f}, Palette::Iron, 5);
    Rect(crane, "Trolley", {-1.5f, 1.9f}, {1.0f, 0.5f}, Palette::Brass, 6);
    Line(crane, "Cable", {{-1.5f, 1.7f}, {-1.5f, -0.6f}}, 0.05f, Palette::Iron, 6);
    Ellipse(crane, "Magnet", {-1.5f, -0.8f}, {0.8f, 0.5f}, {0.6f, 0.15f, 0.12f, 1}, 7);
    for (int i = 0; i < 3; ++i)
        Rect(crane, "Can" + std::to_string(i + 1), {2.0f + i * 0.9f, -2.0f}, {0.5f, 0.7f}, Palette::Scratch, 6);
    auto& zoom = CloseUp(view, "MagnetCraneZoom", PlayerStayLocation::MagnetCrane, crane, {11.0f, 5.4f});
    auto& big = Placeholder(*zoom.GetGameObject().FindChild("Panel"), "CraneCloseUp", {0, 0.3f}, {9.0f, 6.0f},
                            {0.22f, 0.24f, 0.3f, 1}, "L1R_MAGNET_CRANE", lines.waiting);
    Rect(big, "Hook", {-1.0f, 2.2f}, {0.16f, 1.6f}, Palette::Iron, 5);
    Ellipse(big, "Magnet", {-1.0f, 1.2f}, {1.6f, 0.9f}, {0.6f, 0.15f, 0.12f, 1}, 6);
    Ellipse(big, "Ball", {1.5f, -1.8f}, {0.9f, 0.9f}, Palette::Porcelain, 6);
    Rect(big, "Finish", {3.4f, -2.3f}, {1.6f, 0.6f}, Palette::Brass, 5);
    Lift(zoom.GetGameObject(), Layers::CloseUp);
    return zoom;
}

// OldDog's doors wall: the way back to his cell, the plug and sockets that
// switch Ally's maze, and the loose brick.
void DoorsWall(GameObject& view, const ChapterContext& context, const Lines& lines)
{
    auto& cellDoor = DoorArt(view, "CellDoor", {-5.4f, -1.0f}, {2.6f, 5.6f}, "L1R_CELL_DOOR");
    ChapterDoor(cellDoor, {2.6f, 5.6f}, context.chapters, Chapter::Cell, false);
    auto& plug = Placeholder(view, "Plug", {0, -1.6f}, {2.0f, 1.8f}, Palette::Stone, "L1R_PLUG", lines.waiting);
    Rect(plug, "Head", {0, 0.2f}, {0.8f, 0.9f}, Palette::Ink, 5);
    Line(plug, "Cord", {{0, -0.25f}, {0.3f, -0.7f}}, 0.08f, Palette::Ink, 5);
    auto& sockets = Placeholder(view, "Sockets", {3.2f, 1.4f}, {3.2f, 1.6f}, Palette::Stone, "L1R_SOCKETS",
                                lines.waiting);
    for (int i = 0; i < 2; ++i) {
        auto& socket = Child(sockets, "Socket" + std::to_string(i + 1), {(i == 0 ? -0.75f : 0.75f), 0});
        Ellipse(socket, "Face", {}, {1.0f, 1.0f}, Palette::Porcelain, 5);
        Ellipse(socket, "Pin1", {-0.18f, 0}, {0.12f, 0.12f}, Palette::Ink, 6);
        Ellipse(socket, "Pin2", {0.18f, 0}, {0.12f, 0.12f}, Palette::Ink, 6);
    }
    auto& brick = Placeholder(view, "LooseBrick", {6.2f, -0.6f}, {1.6f, 0.8f}, {0.42f, 0.3f, 0.26f, 1},
                              "L1R_LOOSE_BRICK", lines.waiting);
    Line(brick, "Crack", {{-0.6f, 0.3f}, {-0.2f, 0}, {0.1f, 0.25f}}, 0.04f, Palette::StoneDark, 5);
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
    Panels panels;
    // The door and its locks answer a touch; the water and magnet
    // puzzles are stand-ins that only say "not yet": their panels describe
    // nothing a player could try and say there are no hints here yet.
    panels.locks = &HintsPanel(context.hud, "LocksHints", [] { return IntroOnlyHints("L1R_HINT_LOCKS_INTRO"); });
    panels.water = &HintsPanel(context.hud, "WaterHints", StandInHints);
    panels.magnet = &HintsPanel(context.hud, "MagnetHints", StandInHints);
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
    auto& magnetZoom = local == Detective::Ally ? AllyMagnetWall(magnet, lines) : OldDogMagnetWall(magnet, lines);
    Sight(magnet, panels.magnet);
    Sight(magnetZoom.GetGameObject(), panels.magnet);
    if (doors != nullptr) {
        DoorsWall(*doors, context, lines);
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
