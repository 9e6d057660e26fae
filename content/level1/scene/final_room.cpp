// SPDX-License-Identifier: MIT
// Chapter 3, the room behind the final door: the final device with its
// joysticks split between the two halves, the UV light, the sliding-brick
// board and the exit (the device and the exit stand-ins until built).
#include <cmath>
#include <string>

#include "content/level1/scene/cell_texts.hpp"
#include "content/level1/scene/room_kit.hpp"
#include "content/level1/scene/rooms.hpp"
#include "content/level1/scene/sliders.hpp"
#include "content/level1/scene/uv_light.hpp"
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

// The four arms' end shapes, in the order of the arms.
enum class Arm { Triangle, Square, Pentagon, Circle };

void ArmShape(GameObject& parent, std::string name, Arm arm, Vec2 at, float size, Render::Color color, int order)
{
    switch (arm) {
    case Arm::Square: Rect(parent, std::move(name), at, {size, size}, color, order); return;
    case Arm::Circle: Ellipse(parent, std::move(name), at, {size, size}, color, order); return;
    case Arm::Triangle:
    case Arm::Pentagon: {
        const int corners = arm == Arm::Triangle ? 3 : 5;
        std::vector<Vec2> points;
        for (int i = 0; i < corners; ++i) {
            const float a = 1.5708f + i * 6.2832f / corners;
            points.push_back({at.x + 0.55f * size * std::cos(a), at.y + 0.55f * size * std::sin(a)});
        }
        Polygon(parent, std::move(name), std::move(points), color, order);
        return;
    }
    }
}

constexpr const char* kArmNames[] = {"Triangle", "Square", "Pentagon", "Circle"};

void FinalDevice(GameObject& view, Detective local, OneLiners::OneLinerLimiter& waiting)
{
    auto& device = Placeholder(view, "FinalDevice", {0, 1.2f}, {9.0f, 5.6f}, {0.2f, 0.21f, 0.27f, 1},
                               "L1R_FINAL_DEVICE", &waiting);
    Ellipse(device, "Hub", {0, 0}, {1.2f, 1.2f}, Palette::Brass, 6);
    for (int i = 0; i < 4; ++i) {
        // Arms fanned over the hub's upper half; their tips carry the shapes.
        const float a = 0.5f + i * 0.7f;
        const Vec2 end{2.4f * std::cos(a), 2.0f * std::sin(a)};
        auto& arm = Child(device, std::string("Arm") + kArmNames[i]);
        Line(arm, "Bar", {{0, 0}, end}, 0.14f, Palette::Iron, 5);
        ArmShape(arm, "Tip", static_cast<Arm>(i), end, 0.6f, Palette::Scratch, 7);
    }
    // Through a slot in the device the partner shows at their own side of it.
    auto& slot = Child(device, "Slot", {0, -1.9f});
    Rect(slot, "Glass", {}, {2.4f, 1.2f}, {0.3f, 0.31f, 0.38f, 1}, 5);
    auto& partner = Partner(slot, "Partner", {0, -0.1f}, 0.7f, local);
    view.AddComponent<PlayerViewer>().viewsActivator = {{PlayerStayLocation::FinalDevice, &partner}};

    // Each detective's two joysticks: both pairs are laid out, each visible
    // only to the detective whose hands they are in.
    for (Detective who : {Detective::Ally, Detective::OldDog}) {
        auto& pair = Child(view, who == Detective::Ally ? "AllyJoysticks" : "OldDogJoysticks");
        pair.AddComponent<VisibleForDetective>().visibleFor = who;
        const int first = who == Detective::Ally ? 0 : 2;
        for (int k = 0; k < 2; ++k) {
            auto& stick = Placeholder(pair, std::string("Joystick") + kArmNames[first + k],
                                      {(k == 0 ? -6.4f : -3.8f), -3.0f}, {2.0f, 1.6f}, Palette::Wood, "L1R_JOYSTICK",
                                      &waiting);
            Rect(stick, "Shaft", {0, 0.1f}, {0.14f, 0.7f}, Palette::Iron, 5);
            ArmShape(stick, "Knob", static_cast<Arm>(first + k), {0, 0.5f}, 0.45f, {0.6f, 0.15f, 0.12f, 1}, 6);
        }
    }
    auto& submit = Placeholder(view, "SubmitButton", {3.6f, -3.0f}, {1.8f, 1.4f}, Palette::Stone, "L1R_SUBMIT",
                               &waiting);
    Ellipse(submit, "Key", {}, {0.8f, 0.8f}, {0.25f, 0.6f, 0.3f, 1}, 5);
    BuildUvButton(view, {6.2f, -3.0f});
}

void ExitDoor(GameObject& view, Vec2 at, OneLiners::OneLinerLimiter& locked)
{
    auto& exit = DoorArt(view, "Exit", at, {3.0f, 6.0f}, "L1R_EXIT");
    Button(exit, {3.0f, 6.0f}).onClick = [h = Core::Handle<OneLiners::OneLinerLimiter>(&locked)] {
        if (auto* l = h.Get()) l->Play();
    };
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
    ExitDoor(view, {1.0f, -1.0f}, locked);
    auto& light = Placeholder(view, "FinalLight", {1.0f, 4.35f}, {2.4f, 1.0f}, Palette::StoneDark, "L1R_FINAL_LIGHT",
                              &waiting);
    Ellipse(light, "Bulb", {}, {0.8f, 0.8f}, Palette::EyeOff, 5);
    BuildSliderGoal(view, {5.6f, 0.8f});
    DoorBack(view, context, {-5.6f, -1.0f});
}

// OldDog's doors wall: the sliding-brick board, the exit and the way back.
void OldDogDoorsWall(GameObject& view, const ChapterContext& context, OneLiners::OneLinerLimiter& locked)
{
    BuildSliderBoard(view, {-0.6f, 0.8f});
    ExitDoor(view, {5.4f, -1.0f}, locked);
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
    // The final device is a stand-in for now (see the main room).
    auto& finalHints = HintsPanel(context.hud, "FinalDeviceHints", StandInHints);
    auto& uvHints = HintsPanel(context.hud, "UvHints", UvHints);
    auto& sliderHints = HintsPanel(context.hud, "SliderHints", SliderHints);

    auto& device = View(viewsObject, "FinalDevice", PlayerStayLocation::FinalDevice);
    FinalDevice(device, local, waiting);
    device.AddComponent<HintsInSight>().panel = &finalHints;
    GameObject* second = nullptr;
    if (local == Detective::Ally) {
        second = &View(viewsObject, "EscapeWall", PlayerStayLocation::EscapeWall);
        AllyEscapeWall(*second, context, waiting, locked);
        second->AddComponent<HintsInSight>().panel = &uvHints;
    } else {
        second = &View(viewsObject, "DoorsWall", PlayerStayLocation::DoorsWall);
        OldDogDoorsWall(*second, context, locked);
        second->AddComponent<HintsInSight>().panel = &sliderHints;
    }
    for (GameObject* view : {&device, second}) Rect(*view, "Dusk", {0, 0.6f}, {19.2f, 9.6f}, {0.05f, 0.02f, 0.12f, 0.25f}, -7);

    BuildUvLight(room);
    ChapterViews(room, viewsObject, {&device, second}, Chapter::FinalRoom).UpdateView(0);
    return room;
}

} // namespace Brindlecove::Content::Level1
