// SPDX-License-Identifier: MIT
// The main room's final door: three locks, one per big puzzle of the room,
// the lights over it that count the open ones, and the doorway into the
// final room once all three are open.
#include <array>
#include <stdexcept>
#include <string>

#include "content/level1/scene/layout.hpp"
#include "content/level1/scene/room_kit.hpp"
#include "content/level1/scene/rooms.hpp"
#include "engine/core/game_object.hpp"
#include "engine/effects/effect_sequence.hpp"
#include "engine/effects/standard_effects.hpp"
#include "engine/render/shape_renderer.hpp"
#include "game/flow/cutscenes/cutscene_loader.hpp"
#include "game/flow/cutscenes/cutscene_state.hpp"
#include "game/flow/views/views_switch.hpp"
#include "game/flow/views/zoom_handler.hpp"
#include "game/interaction/one_liners/one_liner_limiter.hpp"
#include "game/level1/final_door/manager.hpp"

namespace Brindlecove::Content::Level1 {

namespace FD = Brindlecove::Level1::FinalDoor;
using Core::GameObject;
using Core::Vec2;
using OneLiners::OneLinerKeys;
using namespace RoomKit;

namespace {

constexpr Vec2 kDoorAt{1.2f, -0.4f};
constexpr Vec2 kDoorSize{4.2f, 7.0f};
constexpr Render::Color kOpenLamp{0.3f, 0.8f, 0.4f, 1};

Effects::EffectSequence& Sequence(GameObject& owner) { return owner.AddComponent<Effects::EffectSequence>(); }

void Show(Effects::EffectSequence& sequence, GameObject& target, bool active)
{
    auto& entry = sequence.Add<Effects::SetActiveEffect>();
    entry.target = &target;
    entry.active = active;
}

Effects::EffectSequence& Says(GameObject& fx, std::string name, OneLiners::OneLinerLimiter& line)
{
    return EventSequence(Child(fx, std::move(name)), [h = Core::Handle<OneLiners::OneLinerLimiter>(&line)] {
        if (auto* l = h.Get()) l->Play();
    });
}

// A padlock on the door. Shut: the shackle sits in the case over a keyhole.
// Open: the shackle is lifted clear and the case shows a tick beside a green
// lamp, so an open lock reads by its shape as well as its colour.
struct LockArt {
    GameObject* shut = nullptr;
    GameObject* open = nullptr;
    GameObject* lock = nullptr;
};

LockArt Padlock(GameObject& door, int index)
{
    LockArt art;
    art.lock = &Child(door, "Lock" + std::to_string(index + 1), {0, 1.6f - index * 1.6f});
    const auto shackle = [](GameObject& parent, Vec2 at) {
        Ellipse(parent, "Shackle", at, {0.55f, 0.6f}, Palette::Iron, 4);
        Ellipse(parent, "Loop", at, {0.3f, 0.34f}, Palette::Wood, 5);
    };
    art.shut = &Child(*art.lock, "Shut");
    shackle(*art.shut, {0, 0.3f});
    art.open = &Child(*art.lock, "Open", {}, false);
    shackle(*art.open, {0.2f, 0.62f});
    Rect(*art.lock, "Case", {0, -0.05f}, {0.7f, 0.6f}, Palette::Brass, 6);
    Rect(*art.shut, "Keyhole", {0, -0.1f}, {0.1f, 0.24f}, Palette::Ink, 7);
    Line(*art.open, "Tick", {{-0.2f, -0.05f}, {-0.08f, -0.18f}, {0.12f, 0.1f}}, 0.07f, Palette::Ink, 7);
    Ellipse(*art.open, "Lamp", {0.22f, -0.16f}, {0.14f, 0.14f}, kOpenLamp, 7);
    return art;
}

// The three lights over the door, each lit by its own effect.
std::array<GameObject*, FD::kLocks> DoorLights(GameObject& view, FD::Manager& manager)
{
    std::array<GameObject*, FD::kLocks> lit{};
    auto& lights = Child(view, "DoorLights", {kDoorAt.x, 4.45f});
    Rect(lights, "Plate", {}, {3.0f, 0.7f}, Palette::Iron, 2);
    for (int i = 0; i < FD::kLocks; ++i) {
        auto& light = Child(lights, "Light" + std::to_string(i + 1), {(i - 1) * 0.9f, 0});
        Ellipse(light, "Glass", {}, {0.45f, 0.45f}, Palette::EyeOff, 3);
        lit[static_cast<std::size_t>(i)] = &Child(light, "Lit", {}, false);
        Ellipse(*lit[static_cast<std::size_t>(i)], "Glow", {}, {0.45f, 0.45f}, Palette::EyeOn, 4);
        // A lit light also shows a tick: its glow alone is a change of colour.
        Line(*lit[static_cast<std::size_t>(i)], "Tick", {{-0.12f, 0}, {-0.04f, -0.1f}, {0.13f, 0.1f}}, 0.06f, Palette::Ink, 5);
    }
    Button(lights, {3.0f, 0.7f}).onClick = [h = Core::Handle<FD::Manager>(&manager)] {
        if (auto* m = h.Get()) m->OnDoorLightsClick();
    };
    return lit;
}

void CutscenesOf(FD::Manager& manager, const ChapterContext& context)
{
    // A game started from Cutscene3 or later has seen it as its own scene:
    // back in the main room, the unlocked door just stands open.
    const bool seenCutscene = context.start == Chapter::FinalRoom;
    manager._cutscenes = RoomKit::DoorCutsceneHooks(seenCutscene);
}

} // namespace

void BuildFinalDoor(GameObject& view, const ChapterContext& context)
{
    GameObject* viewsObject = view.Parent();
    GameObject* room = viewsObject != nullptr ? viewsObject->Parent() : nullptr;
    if (room == nullptr) throw std::logic_error("BuildFinalDoor: the view must sit under the main room's Views");

    // The door's logic sits outside the views: a lock opens and rings while
    // the player looks at another wall.
    auto& logic = Child(*room, "FinalDoorLocks");
    auto& manager = logic.AddComponent<FD::Manager>();
    auto& fx = Child(logic, "Feedback");

    auto& door = DoorArt(view, "FinalDoor", kDoorAt, kDoorSize, "L1R_FINAL_DOOR");
    auto& glow = Child(door, "Glow", {}, false);
    auto& glowShape = Rect(glow, "Halo", {}, {kDoorSize.x + 1.0f, kDoorSize.y + 0.9f}, Palette::Brass, -1);
    Button(door, kDoorSize).onClick = [h = Core::Handle<FD::Manager>(&manager)] {
        if (auto* m = h.Get()) m->OnClosedDoorClick();
    };

    for (int i = 0; i < FD::kLocks; ++i) {
        const LockArt art = Padlock(door, i);
        const auto at = static_cast<std::size_t>(i);
        manager._lockOpen[at] = art.open;
        // The lock is shown open at once (the door counts what is shown), then shakes free.
        auto& opened = Sequence(Child(fx, "Lock" + std::to_string(i + 1) + "Opened"));
        Show(opened, *art.shut, false);
        Show(opened, *art.open, true);
        auto& shake = opened.Add<Effects::ShakeEffect>();
        shake.target = art.lock;
        shake.amplitude = {0.06f, 0.04f};
        manager._lockSolvedFeedback[at] = &opened;
    }

    const auto lit = DoorLights(view, manager);
    for (int i = 0; i < FD::kLocks; ++i) {
        auto& on = Sequence(Child(fx, "Light" + std::to_string(i + 1) + "On"));
        Show(on, *lit[static_cast<std::size_t>(i)], true);
        auto& pop = on.Add<Effects::ScaleTween>();
        pop.target = lit[static_cast<std::size_t>(i)];
        pop.from = Vec2{1.5f, 1.5f};
        pop.duration = 0.3f;
        manager._doorLights[static_cast<std::size_t>(i)] = &on;
    }

    auto& ring = Sequence(Child(fx, "LockSound"));
    ring.Add<Effects::SoundEffect>().SetClip("lock_open");
    manager._lockAudioFeedback = &ring;

    // The lines of the door, each detective their own, by the number of open locks.
    auto& talk = Child(logic, "Lines");
    const std::array<std::pair<OneLinerKeys, OneLinerKeys>, FD::kLocks> answers{
        std::pair{OneLinerKeys::OL_A_THREE_LOCKS, OneLinerKeys::OL_O_THREE_LOCKS},
        std::pair{OneLinerKeys::OL_A_THREE_LOCKS_ONE_UNLOCKED, OneLinerKeys::OL_O_THREE_LOCKS_ONE_UNLOCKED},
        std::pair{OneLinerKeys::OL_A_THREE_LOCKS_TWO_UNLOCKED, OneLinerKeys::OL_O_THREE_LOCKS_TWO_UNLOCKED}};
    for (int open = 0; open < FD::kLocks; ++open) {
        const auto [ally, oldDog] = answers[static_cast<std::size_t>(open)];
        auto& line = LineLimiter(talk, "Locks" + std::to_string(open), ally, oldDog, 2);
        manager._clickFeedback[static_cast<std::size_t>(open)] = &Says(fx, "Answer" + std::to_string(open), line);
    }
    auto& glowing = Sequence(Child(fx, "Glow"));
    Show(glowing, glow, true);
    auto& fade = glowing.Add<Effects::ColorFade>();
    fade.target = Core::Handle<Render::RendererComponent>(&glowShape);
    fade.fromAlpha = 0.6f;
    fade.toAlpha = 0.0f;
    fade.duration = 0.8f;
    glowing.Add<Effects::WaitEffect>(0.8f);
    Show(glowing, glow, false);
    manager._glowFeedback = &glowing;
    auto& dark = LineLimiter(talk, "LightsDark", OneLinerKeys::OL_A_DOOR_LIGHT_1, OneLinerKeys::OL_O_DOOR_LIGHT_1, 2);
    auto& on = LineLimiter(talk, "LightsOn", OneLinerKeys::OL_A_DOOR_LIGHT_2, OneLinerKeys::OL_O_DOOR_LIGHT_2, 2);
    manager._lightsBeforeLockFeedback = &Says(fx, "LightsDarkLine", dark);
    manager._lightsAfterLockFeedback = &Says(fx, "LightsOnLine", on);

    // Open, the door is a dark doorway with its leaf swung in; the doorway
    // leads into the final room.
    auto& doorway = Child(door, "Open", {}, false);
    Rect(doorway, "Dark", {0, -0.1f}, kDoorSize, {0.05f, 0.05f, 0.07f, 1}, 8);
    Polygon(doorway, "Leaf",
            {{kDoorSize.x / 2, -kDoorSize.y / 2 - 0.1f}, {kDoorSize.x / 2 + 1.0f, -kDoorSize.y / 2 - 0.6f},
             {kDoorSize.x / 2 + 1.0f, kDoorSize.y / 2 + 0.3f}, {kDoorSize.x / 2, kDoorSize.y / 2 - 0.1f}},
            Palette::Wood, 9);
    ChapterDoor(doorway, kDoorSize, context.chapters, Chapter::FinalRoom, true);
    manager._doorway = &doorway;
    auto& opening = Sequence(Child(fx, "OpenDoor"));
    Show(opening, doorway, true);
    auto& rattle = opening.Add<Effects::ShakeEffect>();
    rattle.target = &door;
    rattle.amplitude = {0.08f, 0.02f};
    rattle.duration = 0.4f;
    manager._openDoorAllyFeedback = &opening;
    manager._openDoorOldDogFeedback = &opening;
    manager._faceDoorFeedback = &EventSequence(Child(fx, "FaceDoor"), [views = Core::Handle<GameObject>(viewsObject)] {
        ZoomHandler::FindActiveAndHide();
        if (auto* o = views.Get())
            if (auto* switcher = o->GetComponent<LevelView::ViewsSwitch>()) switcher->UpdateView(0);
    });
    CutscenesOf(manager, context);
}

} // namespace Brindlecove::Content::Level1
