// SPDX-License-Identifier: MIT
// The magnet crane: OldDog's hall with the crane in it, and the desk in
// Ally's room that drives it. The hall's physics is the crane library's rig;
// this file dresses it, wires its effects and lays the desk out.
#include "content/level1/scene/magnet_crane.hpp"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "content/level1/scene/cell_texts.hpp"
#include "content/level1/scene/room_kit.hpp"
#include "content/level1/scene/rooms.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/effects/effect_sequence.hpp"
#include "engine/effects/standard_effects.hpp"
#include "engine/input/pointer_target.hpp"
#include "engine/physics/collider2d.hpp"
#include "engine/physics/rigidbody2d.hpp"
#include "engine/localization/string_store.hpp"
#include "engine/render/renderer_component.hpp"
#include "engine/render/shape_renderer.hpp"
#include "engine/render/text_renderer.hpp"
#include "game/flow/views/camera_follow.hpp"
#include "game/flow/views/zoom_handler.hpp"
#include "game/level1/magnet_crane/crane_ball.hpp"
#include "game/level1/magnet_crane/crane_controller.hpp"
#include "game/level1/magnet_crane/crane_joystick.hpp"
#include "game/level1/magnet_crane/crane_magnet.hpp"
#include "game/level1/magnet_crane/crane_rig.hpp"
#include "game/level1/magnet_crane/crane_steering_controller.hpp"
#include "game/level1/magnet_crane/magnetic_obstacle.hpp"
#include "game/level1/magnet_crane/rope_joint.hpp"
#include "game/level1/magnet_crane/rope_renderer.hpp"
#include "game/level1/magnet_kit/gear.hpp"
#include "game/level1/magnet_kit/hittable_object.hpp"
#include "game/level1/magnet_kit/physics_host.hpp"
#include "game/level1/magnet_kit/shaking_object.hpp"
#include "game/services/achievements/completion.hpp"

namespace Brindlecove::Content::Level1 {

using Core::GameObject;
using Core::Vec2;
using namespace RoomKit;
namespace Magnet = Brindlecove::Level1::Magnet;

namespace {

// Builds the two ends of one puzzle: CraneHall dresses a physics rig with shapes, sounds, lamps, a
// close-up and camera hooks, and CraneDesk lays out the stick, button, gears and gauges around a
// steering controller. The hall is made in a fixed order: rig, position, look, close-up, effects,
// then visibility, because each step uses what the earlier ones made. Sounds and lamp changes are
// effect sequences handed to the controllers, which keep the puzzle's logic apart from its look.
// Callbacks that outlive the building reach controllers and objects through handles, while the
// lamp callbacks refer to their renderers directly.
constexpr float kScreenHalfWidth = 9.6f;
constexpr Render::Color kMagnetRed{0.62f, 0.16f, 0.13f, 1};
constexpr Render::Color kLampOff{0.25f, 0.08f, 0.08f, 1};
constexpr Render::Color kLampOn{1.0f, 0.3f, 0.2f, 1};
constexpr Render::Color kBinGreen{0.22f, 0.42f, 0.26f, 1};
constexpr Render::Color kHallBack{0.2f, 0.21f, 0.26f, 1};

// Returns the text as it is at the time of the call, from the "Main" table; a string kept by the
// caller does not follow a later change of language.
std::string MainText(std::string_view key) { return L10n::StringStore::Shared().GetText("Main", key); }

// Runs the scene's wiring when its object comes on screen and goes off it.
class ShownHooks final : public Core::Component {
public:
    // Either hook may stay empty. They are assigned after the component is added, so an enable
    // that comes before that does nothing, and the builder has to set the first state itself.
    std::function<void()> onShown;
    std::function<void()> onHidden;

protected:
    void OnEnable() override
    {
        if (onShown) onShown();
    }
    void OnDisable() override
    {
        if (onHidden) onHidden();
    }
};

// A sequence that plays one clip.
Effects::EffectSequence& Sound(GameObject& owner, std::string name, std::string clip, float volume = 1.0f)
{
    // The sequence sits on a child of its own, so one owner can carry several. The reference
    // returned lets a caller add more effects to play with the clip, as the hall's "Solved" does
    // with a shake.
    auto& sequence = Child(owner, std::move(name)).AddComponent<Effects::EffectSequence>();
    auto& sound = sequence.Add<Effects::SoundEffect>();
    sound.SetClip(std::move(clip));
    sound.volume = volume;
    return sequence;
}

// Every moving thing of the hall sounds its hits: metal on the walls, pipes,
// platforms and cans, a dull knock on the toys.
void HitSounds(Magnet::HittableObject& hittable)
{
    GameObject& owner = hittable.GetGameObject();
    auto& metal = Sound(owner, "HitMetal", "hit_metal");
    auto& soft = Sound(owner, "HitSoft", "hit_soft");
    // Seven slots share two sequences: the four hard surfaces point to the metal one and the three
    // toys to the soft one. Changing a sequence therefore changes the sound of its whole group.
    hittable._hitWallFeedback = &metal;
    hittable._hitPipeFeedback = &metal;
    hittable._hitPlatformFeedback = &metal;
    hittable._hitCanFeedback = &metal;
    hittable._hitDuckFeedback = &soft;
    hittable._hitBearFeedback = &soft;
    hittable._hitCupFeedback = &soft;
}

void DressToy(GameObject& toy, const Magnet::CraneLayout::Box& box)
{
    // Each part is placed and sized as a fraction of the box, so a toy keeps its proportions at
    // any size. Parts may stick out of the box: in one 1 unit wide the duck's beak ends at 0.62,
    // past the edge at 0.5.
    const Vec2 s = box.size;
    switch (box.type) {
    case Magnet::HittableObjectType::Duck:
        Ellipse(toy, "Body", {0, -0.05f}, {s.x, s.y * 0.8f}, {0.93f, 0.8f, 0.2f, 1}, 7);
        Ellipse(toy, "Head", {s.x * 0.28f, s.y * 0.3f}, {s.y * 0.55f, s.y * 0.55f}, {0.93f, 0.8f, 0.2f, 1}, 8);
        Polygon(toy, "Beak", {{s.x * 0.45f, s.y * 0.3f}, {s.x * 0.62f, s.y * 0.24f}, {s.x * 0.45f, s.y * 0.18f}},
                {0.9f, 0.45f, 0.15f, 1}, 9);
        break;
    case Magnet::HittableObjectType::Bear:
        Ellipse(toy, "Body", {0, -s.y * 0.18f}, {s.x, s.y * 0.62f}, {0.5f, 0.33f, 0.2f, 1}, 7);
        Ellipse(toy, "Head", {0, s.y * 0.28f}, {s.x * 0.7f, s.y * 0.42f}, {0.55f, 0.37f, 0.22f, 1}, 8);
        for (int i = 0; i < 2; ++i)
            Ellipse(toy, "Ear" + std::to_string(i), {(i == 0 ? -1 : 1) * s.x * 0.28f, s.y * 0.46f},
                    {s.x * 0.24f, s.x * 0.24f}, {0.45f, 0.3f, 0.18f, 1}, 7);
        break;
    // Whatever is neither duck nor bear is drawn as a cup, so a new kind of toy needs its own
    // case. The handle lies one order under the body, which hides its inner end: for a width of 1
    // it spans 0.35 to 0.75 and shows only beyond 0.5.
    default:
        Rect(toy, "Body", {}, s, Palette::Porcelain, 7);
        Ellipse(toy, "Handle", {s.x * 0.55f, 0}, {s.x * 0.4f, s.y * 0.6f}, Palette::Porcelain, 6);
        Rect(toy, "Rim", {0, s.y * 0.42f}, {s.x, s.y * 0.12f}, Palette::Scratch, 8);
        break;
    }
}

// The hall's look, behind and around the rig's bodies.
void DressHall(const Magnet::CraneRig& rig, const Magnet::CraneLayout& l)
{
    GameObject& hall = *rig.root;
    // The look reaches 0.6 past the hall's half width on each side, so the backdrop, ground,
    // housing and rail share the same ends.
    const float w = l.halfWidth + 0.6f;
    Rect(hall, "Backdrop", {0, 0}, {2 * w, 10.8f}, kHallBack, -5);
    // Nine beams 3.2 apart span 25.6 units from the left end. A hall wider than that would have no
    // beams at its right end unless the count grows with it.
    for (int i = 0; i < 9; ++i)
        Line(hall, "Beam" + std::to_string(i), {{-w + i * 3.2f, l.floorY}, {-w + i * 3.2f, l.hideLine}}, 0.12f,
             Palette::StoneDark, -4);
    // The ground runs below the screen's edge (5.4 under the centre).
    Rect(hall, "Ground", {0, (l.floorY - 5.8f) / 2}, {2 * w, l.floorY + 5.8f}, Palette::Floor, 1);
    for (GameObject* wall : rig.walls) {
        // The ground strip already draws the floor. For a floorY of -4, say, it is 1.8 high around
        // -4.9 and so runs from -4 down to -5.8.
        if (wall->Name() == "Floor") continue;
        // Every wall but the floor must carry a box collider, since its size is read below without
        // a check. The HittableObject may be missing; such a wall is drawn as plain stone.
        const auto* box = wall->GetComponent<Physics::BoxCollider2D>();
        const auto* hit = wall->GetComponent<Magnet::HittableObject>();
        const bool pipe = hit != nullptr && hit->_type == Magnet::HittableObjectType::Pipe;
        const bool shelf = hit != nullptr && hit->_type == Magnet::HittableObjectType::Platform;
        Rect(*wall, "Look", {}, box->size, pipe ? Palette::Iron : shelf ? Palette::Wood : Palette::Stone, 3);
    }
    // The housing the rope runs into, and the rail of the trolley.
    Rect(hall, "Housing", {0, (l.hideLine + 3.8f) / 2}, {2 * w, 3.8f - l.hideLine}, Palette::Iron, 9);
    // The orders stack upwards here: rope 6, housing 9, rail 10, trolley 11 and wheels 12. That is
    // how the cable vanishes behind the housing while the trolley stays in front of it.
    Line(hall, "Rail", {{-w, l.ceilingY - 0.45f}, {w, l.ceilingY - 0.45f}}, 0.1f, Palette::Brass, 10);
    Caption(hall, {-l.halfWidth + 2.6f, l.hideLine - 0.45f}, "L1R_MAGNET_CRANE");

    // The extra 0.2 of height and the shift of 0.1 down cancel out at the top: the chute's upper
    // edge stays level with the finish box and only its lower edge reaches 0.2 further. The bin
    // below does the same.
    Rect(*rig.finish, "Chute", {0, -0.1f}, {l.finish.size.x, l.finish.size.y + 0.2f}, Palette::Brass, 2);
    Caption(*rig.finish, {0, 1.3f}, "L1R_CRANE_FINISH", 0.26f);
    Rect(*rig.recycle, "Bin", {0, -0.1f}, {l.recycle.size.x, l.recycle.size.y + 0.2f}, kBinGreen, 2);
    Caption(*rig.recycle, {0, 1.3f}, "L1R_CRANE_RECYCLE", 0.26f);

    auto& trolley = *rig.craneBase;
    Rect(trolley, "Frame", {}, {1.4f, 0.5f}, Palette::Brass, 11);
    for (int i = 0; i < 2; ++i)
        Ellipse(trolley, "Wheel" + std::to_string(i), {(i == 0 ? -0.45f : 0.45f), 0.28f}, {0.26f, 0.26f},
                Palette::Ink, 12);

    GameObject& hook = rig.hook->GetGameObject();
    Rect(hook, "Head", {0, 0.04f}, {l.hookSize.x, l.hookSize.y * 0.7f}, Palette::Iron, 7);
    // The red strip marks the underside. Its centre at -0.38 of the hook's height and its
    // thickness of 0.25 put its lower edge at about -0.5, level with the bottom of the hook.
    Rect(hook, "Face", {0, -l.hookSize.y * 0.38f}, {l.hookSize.x, l.hookSize.y * 0.25f}, kMagnetRed, 8);
    auto& rope = Child(hall, "RopeLine");
    // The cable starts without points. The drawer below is given this line together with the
    // rope's segments and the hook.
    auto& line = Line(rope, "Cable", {}, 0.06f, Palette::Ink, 6);
    auto& drawer = rope.AddComponent<Magnet::RopeRenderer>();
    drawer._line = &line;
    drawer._segments = rig.rope;
    drawer._hook = hook.GetHandle();
    // The rope meets the hook at the middle of its top edge, in the hook's own coordinates.
    drawer._hookAnchor = {0, l.hookSize.y / 2};
    // The hide line is turned into a world height once, here, so the hall has to stand in its
    // final place before it is dressed. Moving it up or down afterwards would leave this value
    // behind.
    drawer._hideLine = hall.GetTransform().TransformPoint({0, l.hideLine}).y;

    GameObject& ball = rig.ball->GetGameObject();
    Ellipse(ball, "Look", {}, {2 * l.ballRadius, 2 * l.ballRadius}, Palette::Porcelain, 7);
    Ellipse(ball, "Shine", {-l.ballRadius * 0.3f, l.ballRadius * 0.35f}, {l.ballRadius * 0.6f, l.ballRadius * 0.45f},
            Palette::Paper, 8);
    const Render::Color canColors[] = {{0.7f, 0.18f, 0.16f, 1}, {0.2f, 0.5f, 0.3f, 1}, {0.25f, 0.35f, 0.65f, 1},
                                       {0.8f, 0.65f, 0.2f, 1}};
    for (std::size_t i = 0; i < rig.cans.size(); ++i) {
        GameObject& can = rig.cans[i]->GetGameObject();
        // Four colours go round in turn: the fifth can, at index 4, is red again.
        Rect(can, "Look", {}, l.canSize, canColors[i % 4], 7);
        Rect(can, "Label", {0, 0}, {l.canSize.x, l.canSize.y * 0.3f}, Palette::Scratch, 8);
    }
    // The toys are matched to the layout by index, so the rig must list its obstacles in the
    // layout's order and have no more of them than the layout does.
    for (std::size_t i = 0; i < rig.obstacles.size(); ++i) DressToy(rig.obstacles[i]->GetGameObject(), l.obstacles[i]);
}

// Effects of the hall: the motor, the magnet, grabs, recycling, the hits.
void WireHallEffects(const Magnet::CraneRig& rig, Render::ShapeRenderer& hookLamp, Render::ShapeRenderer& cabLamp)
{
    GameObject& fx = Child(*rig.root, "Effects");
    auto& c = *rig.controller;
    // Each direction has its own sequences, though the clips are the same, so a movement along one
    // axis can be played and stopped apart from the other.
    c._craneMoveHorizontalFeedback = &Sound(fx, "MoveHorizontal", "crane_move", 0.7f);
    c._craneMoveVerticalFeedback = &Sound(fx, "MoveVertical", "crane_move", 0.7f);
    c._craneStopHorizontalFeedback = &Sound(fx, "StopHorizontal", "crane_stop");
    c._craneStopVerticalFeedback = &Sound(fx, "StopVertical", "crane_stop");
    auto& solved = Sound(fx, "Solved", "crane_solved");
    // The shake joins the sound in the same sequence, so solving the puzzle makes the chute
    // tremble as the clip plays.
    auto& flash = solved.Add<Effects::ShakeEffect>();
    flash.target = rig.finish->GetHandle();
    flash.amplitude = {0.06f, 0.06f};
    c._solvedFeedback = &solved;
    // The references are to the renderers themselves, so copies of this lambda still work after
    // the function returns, for as long as both lamps exist. Setting the two in one call keeps the
    // hook's lamp and the cab's in step.
    const auto lamps = [&hookLamp, &cabLamp](bool on) {
        hookLamp.SetColor(on ? kLampOn : kLampOff);
        cabLamp.SetColor(on ? kLampOn : kLampOff);
    };
    auto& on = EventSequence(Child(fx, "MagnetOn"), [lamps] { lamps(true); });
    on.Add<Effects::SoundEffect>().SetClip("magnet_on");
    auto& off = EventSequence(Child(fx, "MagnetOff"), [lamps] { lamps(false); });
    off.Add<Effects::SoundEffect>().SetClip("magnet_off");
    rig.magnet->_activateMagnetFeedback = &on;
    rig.magnet->_deactivateMagnetFeedback = &off;
    // Grab sounds hang on the thing that is grabbed, while the motor and magnet sounds hang on the
    // hall's "Effects" object.
    rig.ball->_grabbedFeedback = &Sound(rig.ball->GetGameObject(), "Grabbed", "magnet_grab");
    for (Magnet::Can* can : rig.cans) {
        can->_grabbedFeedback = &Sound(can->GetGameObject(), "Grabbed", "magnet_grab");
        // On the bin: the can itself leaves the hall as it counts.
        can->_recycledFeedback = &Sound(*rig.recycle, "Recycled" + can->GetGameObject().Name(), "can_recycled");
    }
    for (Magnet::MagneticObstacle* obstacle : rig.obstacles)
        obstacle->_grabbedFeedback = &Sound(obstacle->GetGameObject(), "Grabbed", "magnet_grab");
    // Hittables without a rigidbody get no sounds of their own, which leaves the sounding of a hit
    // to the moving side.
    for (Magnet::HittableObject* hittable : rig.root->GetComponentsInChildren<Magnet::HittableObject>(true))
        if (hittable->_rigidbody != nullptr) HitSounds(*hittable);
}

// Every renderer and pointer target of the hall, shown with OldDog's wall.
void ShowWithView(GameObject& hall, bool shown)
{
    // Only the components are switched, not their objects, so the hall's bodies and controllers go
    // on running unseen. Each flag gets the same value: a part that was disabled by itself comes
    // back with the rest, so it cannot rely on this flag to stay hidden.
    for (auto* r : hall.GetComponentsInChildren<Render::RendererComponent>(true)) r->SetEnabled(shown);
    for (auto* t : hall.GetComponentsInChildren<Input::PointerTarget>(true)) t->SetEnabled(shown);
}

} // namespace

// Finds the camera's follow component or builds it, so repeated calls give the same one. Parts
// already on the camera are reused. The result is null when the scene has no "Main Camera", which
// must therefore be created before the hall.
Utils::CameraFollow* CameraFollowRig(Core::Scene& scene)
{
    GameObject* camera = scene.FindObject("Main Camera");
    if (camera == nullptr) return nullptr;
    if (auto* follow = camera->GetComponent<Utils::CameraFollow>()) return follow;
    auto* virtualCamera = camera->GetComponent<Utils::VirtualCamera>();
    if (virtualCamera == nullptr) virtualCamera = &camera->AddComponent<Utils::VirtualCamera>();
    auto* confiner = camera->GetComponent<Utils::CameraConfiner2D>();
    if (confiner == nullptr) {
        confiner = &camera->AddComponent<Utils::CameraConfiner2D>();
        // A confiner made here starts disabled, so it does not hold the camera until something
        // enables it. One that was already there keeps its state.
        confiner->SetEnabled(false);
    }
    auto& follow = camera->AddComponent<Utils::CameraFollow>();
    follow.virtualCamera = Core::Handle<Utils::VirtualCamera>(virtualCamera);
    follow.confiner = Core::Handle<Utils::CameraConfiner2D>(confiner);
    return &follow;
}

// Builds the hall under the view's grandparent, or under the view itself when there are not two
// levels above it, and returns the close-up of the cab. The view must already stand in its final
// place, because its position is read here once for the hall and once for the camera's range.
ZoomHandler& CraneHall(GameObject& view)
{
    Core::Scene& scene = view.GetScene();
    (void)Magnet::PhysicsHost::Ensure(scene);
    // The hall hangs beside the views, not in one: it runs on while OldDog
    // looks at another wall (a load on the magnet stays held), and only its
    // look comes and goes with the wall.
    GameObject& room = view.Parent() != nullptr && view.Parent()->Parent() != nullptr ? *view.Parent()->Parent() : view;
    const Magnet::CraneLayout layout;
    const Magnet::CraneRig rig = Magnet::BuildCraneRig(room, layout);
    // This comes before DressHall, which reads the hall's world height for the rope. The local
    // position is copied from one parent to another, so hall and view coincide as long as the
    // parent between them adds no offset.
    rig.root->GetTransform().SetLocalPosition(view.GetTransform().LocalPosition());
    DressHall(rig, layout);

    // The cab: the trolley opens its close-up, with the magnet lamp and the plate.
    auto& hookLamp = Ellipse(rig.hook->GetGameObject(), "Lamp", {0, 0.05f}, {0.16f, 0.16f}, kLampOff, 9);
    auto& zoom = CloseUp(view, "MagnetCraneZoom", PlayerStayLocation::MagnetCrane, *rig.craneBase, {1.6f, 0.8f});
    // The close-up must come with a child named "Panel": the result is dereferenced at once.
    auto& panel = *zoom.GetGameObject().FindChild("Panel");
    auto& cab = Child(panel, "CraneCab", {0, 0.3f});
    Rect(cab, "Board", {}, {9.0f, 6.0f}, {0.22f, 0.24f, 0.3f, 1}, 3);
    Caption(cab, {0, 2.5f}, "L1R_CRANE_CAB", 0.4f);
    Ellipse(cab, "LampRim", {-2.6f, 0.6f}, {1.6f, 1.6f}, Palette::Brass, 4);
    auto& cabLamp = Ellipse(cab, "Lamp", {-2.6f, 0.6f}, {1.2f, 1.2f}, kLampOff, 5);
    Caption(cab, {-2.6f, -0.6f}, "L1R_CRANE_MAGNET_LAMP", 0.3f);
    Rect(cab, "Plate", {1.8f, 0.4f}, {4.4f, 2.6f}, Palette::Paper, 4);
    auto& plate = Text(cab, "PlateText", {1.8f, 0.4f}, RoomText("L1R_CRANE_PLATE"), 0.3f, Palette::Ink, 6);
    // The text box leaves a margin inside the 4.4 by 2.6 plate: 0.2 on the left and right, 0.1
    // above and below.
    plate.boxSize = {4.0f, 2.4f};
    Lift(zoom.GetGameObject(), Layers::CloseUp);
    // The magnet's effects colour both lamps, so this has to wait until the cab's lamp exists as
    // well as the hook's.
    WireHallEffects(rig, hookLamp, cabLamp);

    // OldDog's camera runs with the hook while the wall is on screen (and
    // not while the cab's close-up is open over it).
    auto& controller = *rig.controller;
    controller._cameraFollow = CameraFollowRig(scene);
    const Vec2 centre = view.GetTransform().Position();
    // How far the camera's centre may move to each side before the screen's edge meets the hall's.
    // With a half width of 12 it is 2.4, as 9.6 + 2.4 = 12. A hall narrower than the screen would
    // make it negative and swap the two corners below.
    const float run = layout.halfWidth - kScreenHalfWidth;
    // Both corners have the same height, so the range is a level line and leaves the camera no
    // room to move up or down.
    controller._cameraBoundingShape = Utils::BoundingShape{{centre.x - run, centre.y}, {centre.x + run, centre.y}};
    rig.root->AddComponent<Magnet::CansAchievement>();
    // The rig is a local that ends with this function, so the callbacks keep handles to the
    // controller and the root and test them at each call.
    const Core::Handle<Magnet::CraneController> handle(&controller);
    const Core::Handle<GameObject> hall(rig.root);
    auto& hooks = view.AddComponent<ShownHooks>();
    // The look comes on before the camera starts to follow, and hiding undoes the two in reverse.
    hooks.onShown = [handle, hall] {
        if (auto* h = hall.Get()) ShowWithView(*h, true);
        if (auto* c = handle.Get()) c->SetCamera(true);
    };
    hooks.onHidden = [handle, hall] {
        if (auto* c = handle.Get()) c->SetCamera(false);
        if (auto* h = hall.Get()) ShowWithView(*h, false);
    };
    // The close-up's own callbacks are copied first and called from the new ones; assigning over
    // them without this would lose what CloseUp set up.
    const auto open = zoom.onOpenCallback;
    const auto close = zoom.onCloseCallback;
    zoom.onOpenCallback = [open, handle] {
        if (auto* c = handle.Get()) c->SetCamera(false);
        if (open) open();
    };
    zoom.onCloseCallback = [close, handle, view = view.GetHandle()] {
        if (close) close();
        const GameObject* wall = view.Get();
        // A close-up can also close because the player has left the wall. The camera goes back to
        // the hook only if the wall is still on screen, otherwise it would follow the crane over
        // another view.
        if (auto* c = handle.Get(); c != nullptr && wall != nullptr && wall->ActiveInHierarchy()) c->SetCamera(true);
    };
    // The hooks answer only to later changes, so the first state is set by hand from whether the
    // wall is on screen now.
    ShowWithView(*rig.root, view.ActiveInHierarchy());
    // The hall is switched on last, when everything is wired, and whether or not its wall is in
    // sight.
    rig.root->SetActive(true);
    return zoom;
}

GameObject& CraneDesk(GameObject& view, Vec2 at)
{
    auto& desk = Child(view, "CraneDesk", at);
    Rect(desk, "Top", {0, 0.95f}, {5.4f, 0.3f}, Palette::Brass, 1);
    Rect(desk, "Body", {0, -0.2f}, {5.2f, 2.1f}, Palette::Wood, 0);
    Rect(desk, "Panel", {0, 0.0f}, {4.8f, 1.5f}, Palette::WoodDark, 1);
    Caption(desk, {0, -1.55f}, "L1R_CRANE_DESK");
    auto& logic = Child(desk, "Logic");
    // The steering controller is the hub of the desk: the stick and the button call it, and the
    // lamps, sounds, gears and gauges below are handed to it to drive.
    auto& steering = logic.AddComponent<Magnet::CraneSteeringController>();
    // Each device awards its own player: Ally's counts the cans OldDog drops in.
    logic.AddComponent<Magnet::CansAchievement>();

    // The stick: dragged from its knob, the knob leans the way it is pushed.
    auto& stick = Child(desk, "Stick", {-1.5f, 0.1f});
    Ellipse(stick, "Base", {0, -0.3f}, {1.0f, 0.4f}, Palette::Iron, 2);
    Rect(stick, "Shaft", {0, 0.05f}, {0.12f, 0.7f}, Palette::Iron, 3);
    auto& knob = Child(stick, "Knob", {0, 0.45f});
    Ellipse(knob, "Ball", {}, {0.5f, 0.5f}, kMagnetRed, 4);
    auto& stickTarget = stick.AddComponent<Input::PointerTarget>();
    // The drag target belongs to the stick, which stays put while the knob leans. Its 1.4 square
    // reaches 0.7 up, just enough to cover the knob, whose top is at 0.45 + 0.25.
    stickTarget.size = {1.4f, 1.4f};
    stickTarget.acceptsDrag = true;
    auto& joystick = stick.AddComponent<Magnet::CraneJoystick>();
    joystick._knob = knob.GetHandle();
    // The link runs both ways: the joystick gets the controller here and the controller gets the
    // joystick a few lines down. Both are needed.
    joystick._controller = &steering;
    joystick._moveJoystickFeedback = &Sound(stick, "Move", "stick_click");
    joystick._releaseJoystickFeedback = &Sound(stick, "Release", "stick_release");
    // Every slot gets the same clip, so no slot is left without a sound whichever one is picked.
    joystick._moveClips.fill("stick_click");
    joystick._releaseClips.fill("stick_release");
    Caption(stick, {0, -0.75f}, "L1R_CRANE_STICK", 0.22f);
    steering._joystick = &joystick;

    // The magnet button and its lamp, lit while the room's magnet is on.
    auto& button = Child(desk, "MagnetButton", {0.1f, 0.05f});
    Ellipse(button, "Rim", {}, {0.8f, 0.8f}, Palette::Iron, 2);
    Ellipse(button, "Cap", {}, {0.6f, 0.6f}, kMagnetRed, 3);
    const Core::Handle<Magnet::CraneSteeringController> steer(&steering);
    // A press only asks for the switch. The lamp changes in the two feedbacks below, which the
    // controller holds, so it is not lit by the press itself.
    Button(button, {0.8f, 0.8f}).onClick = [steer] {
        if (auto* s = steer.Get()) s->SwitchMagnet();
    };
    Caption(button, {0, -0.6f}, "L1R_CRANE_MAGNET_BUTTON", 0.22f);
    auto& lamp = Ellipse(desk, "MagnetLamp", {0.1f, 0.65f}, {0.22f, 0.22f}, kLampOff, 3);
    auto& on = EventSequence(Child(logic, "MagnetOn"), [&lamp] { lamp.SetColor(kLampOn); });
    on.Add<Effects::SoundEffect>().SetClip("magnet_on");
    auto& off = EventSequence(Child(logic, "MagnetOff"), [&lamp] { lamp.SetColor(kLampOff); });
    off.Add<Effects::SoundEffect>().SetClip("magnet_off");
    steering._activateMagnetFeedback = &on;
    steering._deactivateMagnetFeedback = &off;
    auto& solvedLamp = Ellipse(desk, "SolvedLamp", {2.0f, 0.65f}, {0.22f, 0.22f}, {0.1f, 0.2f, 0.12f, 1}, 3);
    // Nothing on the desk darkens this lamp again: once solved, it stays green.
    auto& solved = EventSequence(Child(logic, "Solved"), [&solvedLamp] { solvedLamp.SetColor({0.3f, 0.95f, 0.4f, 1}); });
    solved.Add<Effects::SoundEffect>().SetClip("crane_solved");
    steering._solvedFeedback = &solved;
    // The motor is heard more softly at the desk than in the hall, where the same clips play at
    // 0.7 and 1.
    steering._moveFeedback = &Sound(logic, "Move", "crane_move", 0.35f);
    steering._stopFeedback = &Sound(logic, "Stop", "crane_stop", 0.5f);

    // The gears behind a window of the desk, and the needles that tremble while the crane runs.
    auto& gears = Child(desk, "Gears", {1.7f, -0.05f});
    Rect(gears, "Window", {}, {1.9f, 1.2f}, Palette::Iron, 2);
    const auto gear = [&gears](const char* name, Vec2 at, float size) -> Magnet::Gear& {
        auto& g = Child(gears, name, at);
        Ellipse(g, "Rim", {}, {size, size}, Palette::Brass, 3);
        for (int i = 0; i < 3; ++i) {
            // 1.047 is about a third of pi, so the spokes lie at 0, 60 and 120 degrees. Each runs
            // through the centre, and three lines look like six spokes. On a gear of size 0.9 they
            // end at 0.405, inside the rim's radius of 0.45.
            const float a = i * 1.047f;
            Line(g, "Spoke" + std::to_string(i), {{-size * 0.45f * std::cos(a), -size * 0.45f * std::sin(a)},
                                                   {size * 0.45f * std::cos(a), size * 0.45f * std::sin(a)}},
                 0.06f, Palette::WoodDark, 4);
        }
        return g.AddComponent<Magnet::Gear>();
    };
    steering._verticalGear = &gear("VerticalGear", {-0.45f, 0.05f}, 0.9f);
    steering._verticalGearSmall = &gear("VerticalGearSmall", {0.2f, 0.3f}, 0.5f);
    steering._horizontalGear = &gear("HorizontalGear", {0.5f, -0.25f}, 0.6f);
    // The small gear gets a speed of its own; the other two keep the component's default.
    steering._verticalGearSmall->_degreesPerSecond = 160.0f;
    for (int i = 0; i < 2; ++i) {
        auto& gauge = Child(desk, "Gauge" + std::to_string(i + 1), {(i == 0 ? -0.55f : 0.75f), 0.55f});
        Ellipse(gauge, "Face", {}, {0.36f, 0.36f}, Palette::Paper, 2);
        auto& needle = Child(gauge, "Needle");
        Line(needle, "Hand", {{0, 0}, {0.1f, 0.12f}}, 0.03f, Palette::Ink, 3);
        auto& shakeSequence = Child(needle, "Shake").AddComponent<Effects::EffectSequence>();
        auto& shake = shakeSequence.Add<Effects::ShakeEffect>();
        // The sequence lives on a child, but it is the needle that shakes, with its hand, while
        // the gauge's face stays still.
        shake.target = needle.GetHandle();
        shake.amplitude = {0.02f, 0.02f};
        shake.duration = 0.4f;
        auto& shaking = needle.AddComponent<Magnet::ShakingObject>();
        shaking._shake = &shakeSequence;
        // The controller reaches the needles through this list, so a new gauge has to be added
        // here to tremble with the others.
        steering._shakingObjects.push_back(&shaking);
    }
    return desk;
}

PuzzleHints MagnetCraneHints(Detective local)
{
    // Both players' lists are filled whichever detective is local, so the choice between them is
    // left to the caller. Each has three hints and ends with the same solution text; the order is
    // the order of the list, so the solution has to stay last.
    PuzzleHints h;
    h.intro = MainText("L1_HINT_CRANE_INTRO");
    h.ally = {MainText("L1_HINT_CRANE_ALLY_1"), MainText("L1_HINT_CRANE_ALLY_2"), MainText("L1_HINT_CRANE_ALLY_3"),
              MainText("L1_HINT_CRANE_SOLUTION")};
    h.oldDog = {MainText("L1_HINT_CRANE_OLDDOG_1"), MainText("L1_HINT_CRANE_OLDDOG_2"),
                MainText("L1_HINT_CRANE_OLDDOG_3"), MainText("L1_HINT_CRANE_SOLUTION")};
    (void)local;
    return h;
}

} // namespace Brindlecove::Content::Level1
