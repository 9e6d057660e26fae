// SPDX-License-Identifier: MIT
// The final room's own puzzles: the four-armed device with its joysticks
// split between the rooms, the chest, the final light, the exit, and what
// happens to the room once the door has shut behind the players.
#include "content/level1/scene/final_device.hpp"

#include <cmath>
#include <utility>
#include <string>
#include <vector>

#include "content/level1/scene/cell_texts.hpp"
#include "content/level1/scene/layout.hpp"
#include "content/level1/scene/level_frame.hpp"
#include "content/level1/scene/room_kit.hpp"
#include "content/level1/scene/rooms.hpp"
#include "engine/core/game_object.hpp"
#include "engine/effects/effect_sequence.hpp"
#include "engine/effects/standard_effects.hpp"
#include "engine/input/input_runtime.hpp"
#include "engine/input/pointer_target.hpp"
#include "engine/localization/string_store.hpp"
#include "engine/render/screen_effect.hpp"
#include "engine/render/shape_renderer.hpp"
#include "game/flow/levels/walk_in.hpp"
#include "game/flow/views/detective_variants.hpp"
#include "game/flow/views/player_location.hpp"
#include "game/flow/views/views_switch.hpp"
#include "game/interaction/one_liners/one_liner_limiter.hpp"
#include "game/level1/final_device/device_arm.hpp"
#include "game/level1/final_device/joystick.hpp"
#include "game/level1/final_device/manager.hpp"
#include "game/level1/final_device/room_effects.hpp"
#include "game/level1/final_device/submit_button.hpp"
#include "schema/game_state.hpp"
#include "schema/level1_data/puzzle_data.hpp"

namespace Brindlecove::Content::Level1 {

namespace FD = Brindlecove::Level1::FinalDevice;
using Core::GameObject;
using Core::Vec2;
using namespace RoomKit;

namespace {

// Indexed by arm number, 0 to 3. The same order is assumed by kArmLength, by the cases of Symbol,
// by the casts to FD::ArmSymbol and by the angle arrays of the data, so a reordering has to touch
// all of them. The names also end up in object names such as "ArmTriangle" and "JoystickCircle".
constexpr const char* kArmNames[] = {"Triangle", "Square", "Pentagon", "Circle"};
// Each arm a little longer than the one before, so all four read apart
// when they point the same way; the tips in the colours of the two rooms.
constexpr float kArmLength[] = {2.0f, 2.45f, 2.9f, 3.35f};
// The pivot of the arms in the device's own coordinates. Along measures from the same point, so
// marks, ticks and arms share one centre.
constexpr Vec2 kHub{0, -2.1f};
// Used for the arm tips and again for the joystick knobs, so a stick matches its arm by colour as
// well as by symbol.
constexpr Render::Color kAllyRed{0.7f, 0.2f, 0.16f, 1};
constexpr Render::Color kOldDogOchre{0.82f, 0.56f, 0.2f, 1};
constexpr Render::Color kChalk{0.86f, 0.88f, 0.8f, 0.85f};
// The joysticks' keys (each detective sees only their own two sticks).
constexpr Input::Key kStickKeys[2][2] = {{Input::Key::Z, Input::Key::X}, {Input::Key::N, Input::Key::M}};

// Arms, marks, joysticks and hints all read this one set of data, which keeps the angles on the
// dial and in the hint texts in step.
const Schema::Data::FinalDeviceData& DeviceData() { return Schema::Data::DefaultPuzzleData().finalDevice; }

// Any room name other than "Ally" counts as OldDog's. The arm must be 0 to 3, as it indexes the
// array directly.
bool AllysArm(int arm) { return DeviceData().armRooms[static_cast<std::size_t>(arm)] == "Ally"; }

std::string Text(std::string_view key) { return L10n::StringStore::Shared().GetText("Main", key); }
template <class... Args>
std::string Text(std::string_view key, const Args&... args)
{
    return L10n::StringStore::Shared().Format("Main", key, args...);
}

// Adds a new sequence on each call, so every feedback below is given a child object of its own.
Effects::EffectSequence& Sequence(GameObject& owner) { return owner.AddComponent<Effects::EffectSequence>(); }

// Only records a step: the target changes when the sequence plays, not while the room is being
// built.
void Show(Effects::EffectSequence& sequence, GameObject& target, bool active)
{
    auto& entry = sequence.Add<Effects::SetActiveEffect>();
    entry.target = &target;
    entry.active = active;
}

void Sound(Effects::EffectSequence& sequence, std::string clip, float volume = 1.0f, bool loop = false)
{
    auto& sound = sequence.Add<Effects::SoundEffect>();
    sound.SetClip(std::move(clip));
    sound.volume = volume;
    sound.loop = loop;
}

// A shape of the arm's symbol, centred on `at`.
void Symbol(GameObject& parent, std::string name, int arm, Vec2 at, float size, Render::Color color, int order)
{
    // Arm 1 is a square and arm 3 a circle; the rest are polygons, three corners for arm 0 and
    // five otherwise.
    switch (arm) {
    case 1: Rect(parent, std::move(name), at, {size, size}, color, order); return;
    case 3: Ellipse(parent, std::move(name), at, {size, size}, color, order); return;
    default: {
        const int corners = arm == 0 ? 3 : 5;
        std::vector<Vec2> points;
        for (int i = 0; i < corners; ++i) {
            // The first corner is a quarter turn from the x axis, so the symbol stands on its base
            // with a corner straight up. A triangle gets its corners at 90, 210 and 330 degrees.
            const float a = 1.5708f + static_cast<float>(i) * 6.2832f / static_cast<float>(corners);
            points.push_back({at.x + 0.55f * size * std::cos(a), at.y + 0.55f * size * std::sin(a)});
        }
        Polygon(parent, std::move(name), std::move(points), color, order);
        return;
    }
    }
}

// Where an arm of `length` points at `degrees` (0 straight up, positive
// anticlockwise, as the arm objects turn).
Vec2 Along(float degrees, float length)
{
    // The minus on the sine makes positive angles lean left. Along(90, 2) gives x = 0 - 2 = -2 and
    // y = -2.1 + 0 = -2.1, a point level with the hub on its left; Along(0, 2) gives (0, -0.1),
    // straight above it.
    const float r = degrees * 3.14159265f / 180.0f;
    return {kHub.x - length * std::sin(r), kHub.y + length * std::cos(r)};
}

// The dial's scale: a tick every 15 degrees over -90..90.
void Dial(GameObject& device)
{
    auto& dial = Child(device, "Dial");
    for (int a = -90; a <= 90; a += 15) {
        // Ticks on multiples of 45 start further in and so come out longer: -90, -45, 0, 45 and
        // 90. The remainder of a negative multiple is also 0, so both halves of the dial match.
        const float inner = a % 45 == 0 ? 3.55f : 3.7f;
        Line(dial, "Tick" + std::to_string(a), {Along(static_cast<float>(a), inner), Along(static_cast<float>(a), 3.85f)},
             0.04f, Palette::Brass, 3);
    }
}

// The partner's arms' angles of one stage, chalked on the local dial: a
// line out from the hub and the arm's symbol at its end.
GameObject& Marks(GameObject& device, std::string name, const std::array<double, 4>& angles, bool forAlly, bool active)
{
    // The marks of both stages are built at once and `active` decides which are seen first; the
    // swap is then only a matter of showing and hiding.
    auto& marks = Child(device, std::move(name), {}, active);
    for (int i = 0; i < FD::kArms; ++i) {
        // Keeps the arms of one room only: with forAlly true, those that Ally's joysticks turn.
        if (AllysArm(i) != forAlly) continue;
        const float a = static_cast<float>(angles[static_cast<std::size_t>(i)]);
        // The mark reaches past the arm's own tip, so it stays readable when the arm points right
        // at it. For the triangle the line ends at 2.0 + 0.45 = 2.45 and the symbol sits at 2.7,
        // while the tip is centred at 2.0.
        const float len = kArmLength[i] + 0.45f;
        Line(marks, std::string("Line") + kArmNames[i], {Along(a, 0.9f), Along(a, len)}, 0.035f, kChalk, 3);
        Symbol(marks, std::string("Mark") + kArmNames[i], i, Along(a, len + 0.25f), 0.3f, kChalk, 3);
    }
    return marks;
}

// Turns the smoke's puffs upwards and starts each again at the bottom once
// it has faded out at the top: a slow column that never runs out.
class RisingSmoke final : public Core::Component {
public:
    // From bottom to top is 10.4 units, so at 0.35 a puff takes just under 30 seconds for one
    // rise.
    float speed = 0.35f; // world units a second
    // Must differ from `top`, since the height is divided by the distance between them.
    float bottom = -5.0f;
    float top = 5.4f;

protected:
    void Update(float deltaTime) override
    {
        // Moves the direct children of its own object, so the component belongs on the parent of
        // the puffs.
        for (const auto& puff : GetGameObject().Children()) {
            auto& t = puff->GetTransform();
            Vec2 p = t.LocalPosition();
            p.y += speed * deltaTime;
            // The jump back is not seen, because the opacity below is zero at the bottom and close
            // to zero at the top.
            if (p.y > top) p.y = bottom;
            t.SetLocalPosition(p);
            // Runs from 0 at the bottom to 1 at the top. Halfway, at y = 0.2, it is 0.5: the puff
            // is then at its most opaque, 0.28, and at scale 1.3.
            const float life = (p.y - bottom) / (top - bottom);
            if (auto* shape = puff->GetComponent<Render::ShapeRenderer>())
                shape->SetAlpha(0.28f * std::sin(life * 3.14159265f));
            t.SetLocalScale({0.8f + life, 0.8f + life});
        }
    }
};

// Runs its actions while a key is held down; letting go, or leaving sight
// while held, runs the release.
class HoldKey final : public Core::Component {
public:
    // With None the component does nothing, which also covers the time between adding it and
    // setting the key.
    Input::Key key = Input::Key::None;
    std::function<void()> down;
    std::function<void()> up;

protected:
    void Update(float) override
    {
        auto* runtime = Input::InputRuntime::TryCurrent();
        if (runtime == nullptr || key == Input::Key::None) return;
        const bool held = runtime->System().state().IsKeyDown(key);
        // Only a change of the key gets past here, so `down` runs once per press however many
        // frames the key is held.
        if (held == _held) return;
        // Stored before the action runs, so an action that disables this object leaves OnDisable
        // with the right state to release.
        _held = held;
        // Either action may be left empty; it is then skipped.
        if (auto& action = held ? down : up) action();
    }
    // No further Update would notice the key coming up, so the release has to run here. Clearing
    // the flag means that a key still down when the object returns counts as a new press and runs
    // `down` again.
    void OnDisable() override
    {
        if (_held && up) up();
        _held = false;
    }

private:
    bool _held = false;
};

// Each arm is an object placed on the hub with its bar drawn straight up, so turning the object
// swings the whole arm about the hub. The effects are built beneath it and handed to its
// DeviceArm, which the manager then holds by arm number.
void Arms(GameObject& device, FD::Manager& manager)
{
    const auto& data = DeviceData();
    for (int i = 0; i < FD::kArms; ++i) {
        auto& arm = Child(device, std::string("Arm") + kArmNames[i], kHub);
        // The bar points up at 0, so this rotation is the same angle that Along and the marks use.
        arm.GetTransform().SetLocalRotation(static_cast<float>(data.start[static_cast<std::size_t>(i)]));
        const Render::Color tint = AllysArm(i) ? kAllyRed : kOldDogOchre;
        // The longer the arm, the thinner the bar and the higher its order: widths 0.16, 0.14,
        // 0.12 and 0.10 on orders 5 to 8. When arms overlap, the shorter one still shows at both
        // edges of the longer.
        Line(arm, "Bar", {{0, 0}, {0, kArmLength[i]}}, 0.16f - 0.02f * static_cast<float>(i), Palette::Iron, 5 + i);
        // Orders 9 to 12 put every tip above every bar, so no symbol is hidden by another arm
        // passing over it.
        Symbol(arm, "Tip", i, {0, kArmLength[i]}, 0.55f, tint, 9 + i);
        auto& component = arm.AddComponent<FD::DeviceArm>();
        // Relies on ArmSymbol numbering its values in the order of kArmNames.
        component._symbol = static_cast<FD::ArmSymbol>(i);
        component._standardRotationSpeed = static_cast<float>(data.degreesPerSecond);
        auto& fx = Child(arm, "Effects");
        auto& motor = Sequence(Child(fx, "Motor"));
        Sound(motor, "arm_motor", 0.35f, true);
        component._motorFeedback = &motor;
        auto& knock = Sequence(Child(fx, "Knock"));
        Sound(knock, "arm_knock");
        auto& shake = knock.Add<Effects::ShakeEffect>();
        // The whole device shakes, not just the arm that knocked.
        shake.target = &device;
        shake.amplitude = {0.06f, 0.04f};
        shake.duration = 0.3f;
        component._collisionFeedback = &knock;
        // The tip flashes on the side it hit.
        for (const auto& [name, slot] : {std::pair{"KnockLeft", &component._leftCollisionFeedback},
                                         std::pair{"KnockRight", &component._rightCollisionFeedback}}) {
            auto& side = Sequence(Child(fx, name));
            auto& flash = side.Add<Effects::ScaleTween>();
            // Found by name, so the "Tip" symbol has to be built before the effects.
            flash.target = arm.FindChild("Tip");
            flash.from = Vec2{1.4f, 1.4f};
            flash.to = {1, 1};
            flash.duration = 0.35f;
            *slot = &side;
        }
        // Both holding: the tips swell once, together, and settle.
        auto& together = Sequence(Child(fx, "Together"));
        auto& swell = together.Add<Effects::ScaleTween>();
        swell.target = arm.FindChild("Tip");
        swell.from = Vec2{1.35f, 1.35f};
        swell.to = {1, 1};
        swell.duration = 0.5f;
        component._holdingTogetherFeedback = &together;
        // The slot is the arm number, the same number that was cast to the arm's symbol.
        manager._arms[static_cast<std::size_t>(i)] = &component;
    }
}

// Both pairs are built on every player's side, in the same places and with the same keys.
// VisibleForDetective on each pair is what tells them apart.
void Joysticks(GameObject& view)
{
    for (Detective who : {Detective::Ally, Detective::OldDog}) {
        auto& pair = Child(view, who == Detective::Ally ? "AllyJoysticks" : "OldDogJoysticks");
        pair.AddComponent<VisibleForDetective>().visibleFor = who;
        // Counts this detective's own sticks, not the arms. If Ally had arms 0 and 2, the
        // triangle's stick would stand at x = -6.6 with Z and X, and the pentagon's at -3.9 with N
        // and M. There are two rows of keys, so the data may give a detective no more than two
        // arms.
        int k = 0;
        for (int i = 0; i < FD::kArms; ++i) {
            if (AllysArm(i) != (who == Detective::Ally)) continue;
            const Vec2 at{k == 0 ? -6.6f : -3.9f, -3.1f};
            auto& stick = Child(pair, std::string("Joystick") + kArmNames[i], at);
            Rect(stick, "Base", {0, -0.35f}, {2.2f, 0.7f}, Palette::WoodDark, 3);
            Rect(stick, "Slot", {0, -0.1f}, {1.6f, 0.14f}, Palette::Iron, 4);
            // Shaft and knob hang on an object of their own, so they can move while the base and
            // the slot stay still.
            auto& shaft = Child(stick, "Stick", {0, -0.1f});
            Rect(shaft, "Shaft", {0, 0.4f}, {0.14f, 0.8f}, Palette::Iron, 5);
            Symbol(shaft, "Knob", i, {0, 0.85f}, 0.5f, who == Detective::Ally ? kAllyRed : kOldDogOchre, 6);
            Caption(stick, {0, -0.95f}, "L1R_JOYSTICK", 0.22f);
            auto& target = stick.AddComponent<Input::PointerTarget>();
            // With the offset the target spans y from -0.9 to 1.3, which takes in the base as well
            // as the knob standing above it.
            target.size = {2.2f, 2.2f};
            target.offset = {0, 0.2f};
            target.acceptsDrag = true;
            ClickableLook(stick);
            auto& joystick = stick.AddComponent<FD::Joystick>();
            joystick._armSymbol = static_cast<FD::ArmSymbol>(i);
            joystick._stickTransform = &shaft;
            joystick._keyLeft = kStickKeys[k][0];
            joystick._keyRight = kStickKeys[k][1];
            auto& fx = Child(stick, "Effects");
            auto& move = Sequence(Child(fx, "Move"));
            Sound(move, "device_press", 0.5f);
            auto& release = Sequence(Child(fx, "Release"));
            auto& spring = release.Add<Effects::ShakeEffect>();
            spring.target = &shaft;
            spring.amplitude = {0.03f, 0};
            spring.duration = 0.2f;
            joystick._moveFeedback = &move;
            joystick._releaseFeedback = &release;
            ++k;
        }
    }
}

void Submit(GameObject& view)
{
    auto& submit = Child(view, "SubmitButton", {3.6f, -3.0f});
    Rect(submit, "Plate", {}, {1.8f, 1.4f}, Palette::Stone, 2);
    // This colour is the resting state that the release fades back to; a change here has to be
    // made in the release's toColor too.
    auto& key = Ellipse(submit, "Key", {0, 0.05f}, {0.8f, 0.8f}, {0.25f, 0.6f, 0.3f, 1}, 5);
    Caption(submit, {0, -0.95f}, "L1R_SUBMIT", 0.22f);
    auto& target = submit.AddComponent<Input::PointerTarget>();
    target.size = {1.8f, 1.4f};
    ClickableLook(submit);
    auto& button = submit.AddComponent<FD::SubmitButton>();
    button._key = Input::Key::Space;
    auto& fx = Child(submit, "Effects");
    auto& press = Sequence(Child(fx, "Press"));
    Sound(press, "device_press");
    // Press and release fade the same renderer between two fixed colours and start from whatever
    // it shows, as no start colour is given here.
    auto& down = press.Add<Effects::ColorFade>();
    down.target = Core::Handle<Render::RendererComponent>(&key);
    down.mode = Effects::ColorFade::Mode::Color;
    down.toColor = {0.45f, 0.9f, 0.5f, 1};
    down.duration = 0.1f;
    auto& release = Sequence(Child(fx, "Release"));
    auto& up = release.Add<Effects::ColorFade>();
    up.target = Core::Handle<Render::RendererComponent>(&key);
    up.mode = Effects::ColorFade::Mode::Color;
    up.toColor = {0.25f, 0.6f, 0.3f, 1};
    up.duration = 0.15f;
    button._pressFeedback = &press;
    button._releaseFeedback = &release;
}

// The chest has two looks side by side, "Lid" for shut and "Open" for open, and opening it means
// swapping which one is active. Both sequences are handed to the manager.
void Chest(GameObject& view, FD::Manager& manager, OneLiners::OneLinerLimiter& waiting, OneLiners::OneLinerLimiter& done)
{
    auto& chest = Child(view, "Chest", {7.3f, 1.2f});
    Rect(chest, "Body", {0, -0.3f}, {2.4f, 1.3f}, Palette::Wood, 2);
    Rect(chest, "Band", {0, -0.3f}, {2.4f, 0.16f}, Palette::Brass, 3);
    Caption(chest, {0, -1.3f}, "L1R_CHEST", 0.22f);
    auto& closed = Child(chest, "Lid");
    Rect(closed, "Top", {0, 0.55f}, {2.5f, 0.45f}, Palette::WoodDark, 3);
    Rect(closed, "Lock", {0, 0.3f}, {0.3f, 0.35f}, Palette::Brass, 4);
    auto& open = Child(chest, "Open", {}, false);
    Rect(open, "Lid", {0, 1.3f}, {2.5f, 0.3f}, Palette::WoodDark, 3);
    Rect(open, "Inside", {0, 0.2f}, {2.2f, 0.3f}, {0.12f, 0.08f, 0.05f, 1}, 3);
    // What it held: the lens of the final light, glinting.
    auto& lens = Child(open, "Lens", {0, 0.55f});
    Ellipse(lens, "Glass", {}, {0.7f, 0.7f}, {0.75f, 0.9f, 1.0f, 1}, 5);
    Ellipse(lens, "Glint", {-0.12f, 0.12f}, {0.18f, 0.18f}, Palette::Ui, 6);

    auto& fx = Child(chest, "Effects");
    // Ends in the same state as the opening below but without sound or movement, so the two must
    // keep showing and hiding the same objects.
    auto& instant = Sequence(Child(fx, "OpenInstant"));
    Show(instant, closed, false);
    Show(instant, open, true);
    auto& opening = Sequence(Child(fx, "Opening"));
    Sound(opening, "chest_open");
    Show(opening, closed, false);
    Show(opening, open, true);
    auto& pop = opening.Add<Effects::ScaleTween>();
    // The lens sits under "Open", so it appears with it and grows from a fifth of its size to
    // full.
    pop.target = &lens;
    pop.from = Vec2{0.2f, 0.2f};
    pop.to = {1, 1};
    pop.duration = 0.6f;
    manager._solvedSecondPartFeedback = &opening;
    manager._chestOpenInstantFeedback = &instant;
    // The click holds handles rather than references, so each object is looked up again at the
    // time of the press.
    Button(chest, {2.6f, 2.2f}).onClick = [h = Core::Handle<FD::Manager>(&manager),
                                           w = Core::Handle<OneLiners::OneLinerLimiter>(&waiting),
                                           d = Core::Handle<OneLiners::OneLinerLimiter>(&done)] {
        const auto* m = h.Get();
        // The finished line needs a living manager that reports the second part solved; in every
        // other case the waiting line is chosen.
        auto* line = m != nullptr && m->SolvedSecondPart() ? d.Get() : w.Get();
        if (line != nullptr) line->Play();
    };
}

} // namespace

// The manager goes on the room and everything visible on the view. This has to run before
// BuildClosingRoom, which takes this manager and looks up the device and its marks by name.
FD::Manager& BuildFinalDevice(GameObject& room, GameObject& view, const ChapterContext& context,
                              OneLiners::OneLinerLimiter& waiting, OneLiners::OneLinerLimiter& done)
{
    auto& logic = Child(room, "Device");
    auto& manager = logic.AddComponent<FD::Manager>();
    // A game started at the save point of Cutscene4 played it as its own
    // scene right before this level: the device must not ask for it again.
    manager._cutscenes = RoomKit::DoorCutsceneHooks(context.startCutscene == LoadableLevel::Cutscene4);

    // What follows is in the device's coordinates: the hub at y = -2.1 lies at -0.9 on the view.
    auto& device = Child(view, "FinalDevice", {0, 1.2f});
    Rect(device, "Frame", {0, 0.1f}, {9.4f, 6.0f}, Palette::Iron, 0);
    Rect(device, "Panel", {0, 0.1f}, {9.0f, 5.6f}, {0.2f, 0.21f, 0.27f, 1}, 1);
    // The dial's face: the half disc the arms sweep (-90..90 degrees).
    std::vector<Vec2> face;
    // The outline runs from the right end (-90) over the top to the left end (90), 19 points in
    // all. The two corners after it go left and then right, which closes the shape without
    // crossing itself.
    for (int a = -90; a <= 90; a += 10) face.push_back(Along(static_cast<float>(a), 4.0f));
    face.push_back(kHub + Vec2{-4.0f, -0.3f});
    face.push_back(kHub + Vec2{4.0f, -0.3f});
    Polygon(device, "Face", std::move(face), {0.16f, 0.17f, 0.22f, 1}, 2);
    Dial(device);
    const bool ally = context.local == Detective::Ally;
    const auto& data = DeviceData();
    // The local dial carries the partner's targets: the two halves of every clue.
    Marks(device, "Marks1", data.stage1, !ally, true);
    // Hidden until the door closes. BuildClosingRoom finds both groups by these names, so a rename
    // has to be made there too.
    Marks(device, "Marks2", data.stage2, !ally, false);
    Arms(device, manager);
    // Orders 20 and 21 lie above the bars and tips (5 to 12), so the hub covers the inner ends of
    // all four arms.
    Ellipse(device, "Hub", kHub, {1.1f, 1.1f}, Palette::Brass, 20);
    Ellipse(device, "Pin", kHub, {0.3f, 0.3f}, Palette::WoodDark, 21);
    // Through a slot in the device the partner shows at their own side of it.
    auto& slot = Child(device, "Slot", {-3.4f, 2.1f});
    Rect(slot, "Glass", {}, {1.8f, 1.0f}, {0.3f, 0.31f, 0.38f, 1}, 5);
    auto& partner = Partner(slot, "Partner", {0, -0.1f}, 0.55f, context.local);
    view.AddComponent<PlayerViewer>().viewsActivator = {{PlayerStayLocation::FinalDevice, &partner}};
    Caption(device, {3.3f, 2.45f}, "L1R_FINAL_DEVICE", 0.26f);

    Joysticks(view);
    Submit(view);
    Chest(view, manager, waiting, done);
    return manager;
}

PuzzleHints FinalDeviceHints()
{
    const auto& d = DeviceData();
    auto angles = [](const std::array<double, 4>& a) {
        std::vector<std::string> out;
        // Rounded rather than cut off: 44.6 becomes "45", where the cast alone would give 44.
        for (double v : a) out.push_back(std::to_string(static_cast<int>(std::lround(v))));
        return out;
    };
    const auto s1 = angles(d.stage1), s2 = angles(d.stage2);
    PuzzleHints h;
    h.intro = RoomText("L1R_HINT_FINAL_INTRO");
    // The eight angles are passed as stage 1 and then stage 2, each in arm order from triangle to
    // circle; the placeholders of the text depend on that order.
    const std::string solution = Text("L1_HINT_DEVICE_SOLUTION", s1[0], s1[1], s1[2], s1[3], s2[0], s2[1], s2[2], s2[3]);
    // Only the second hint differs between the two detectives; the solution is the same for both.
    h.ally = {Text("L1_HINT_DEVICE_1"), Text("L1_HINT_DEVICE_2_ALLY"), Text("L1_HINT_DEVICE_3"), solution};
    h.oldDog = {Text("L1_HINT_DEVICE_1"), Text("L1_HINT_DEVICE_2_OLDDOG"), Text("L1_HINT_DEVICE_3"), solution};
    return h;
}

// HoldKey is local to this file, so this is the way for other code to attach one. Both actions are
// moved in and live as long as the component.
void BindHoldKey(GameObject& object, Input::Key key, std::function<void()> down, std::function<void()> up)
{
    auto& hold = object.AddComponent<HoldKey>();
    hold.key = key;
    hold.down = std::move(down);
    hold.up = std::move(up);
}

// A press on the exit concerns two components: the walk-in component carries the level to load,
// and the click handler only answers a press that comes too early.
void BuildFinalExit(GameObject& view, Vec2 at, OneLiners::OneLinerLimiter& locked)
{
    auto& exit = DoorArt(view, "Exit", at, {3.0f, 6.0f}, "L1R_EXIT");
    auto& walk = exit.AddComponent<Brindlecove::Level1::FinalRoom::WalkInAndLoadLevel1Outro>();
    walk._levelToLoad = LoadableLevel::Cutscene5;
    // Shut until the UV puzzle is solved: the press says so.
    Button(exit, {3.0f, 6.0f}).onClick = [h = Core::Handle<OneLiners::OneLinerLimiter>(&locked)] {
        const Schema::GameState* state = Network::NetworkManager::State();
        // Once solved, the press is left to the walk out and no line is spoken over it. Without a
        // game state the exit counts as locked.
        if (state != nullptr && state->level1().uvLight().solved()) return;
        if (auto* l = h.Get()) l->Play();
    };
}

// The fill, the listener and the sounds are built in either case; only the lamp depends on `view`,
// so a null view is a normal call.
void BuildFinalLight(GameObject& room, GameObject* view, Vec2 at)
{
    // The fill covers the room's views but not the hud (views 0, blur 50).
    auto& volumeObject = Child(room, "FinalLightVolume");
    auto& volume = volumeObject.AddComponent<Render::ScreenEffectVolume>();
    volume.tint = {1.0f, 0.93f, 0.7f, 0.5f};
    volume.vignette = {1.0f, 0.85f, 0.5f, 0.75f};
    volume.vignetteInner = 0.35f;
    volume.sortingLayer = Layers::Blur - 5;

    auto& logic = Child(room, "FinalLight");
    auto& listener = logic.AddComponent<FD::ListenToFinalLightHold>();
    listener._lightVolume = Core::Handle<Render::ScreenEffectVolume>(&volume);
    auto& fx = Child(logic, "Effects");
    auto& hold = Sequence(Child(fx, "Hold"));
    // Looped, because a hold lasts for as long as the players keep it up.
    Sound(hold, "final_light_hum", 0.6f, true);
    listener._finalLightHoldFeedback = &hold;
    auto& forOldDog = Sequence(Child(fx, "SolvedOldDog"));
    Sound(forOldDog, "final_light_done");
    listener._finalLightSolvedOldDogFeedback = &forOldDog;
    auto& forAlly = Sequence(Child(fx, "SolvedAlly"));
    Sound(forAlly, "final_light_done");
    listener._finalLightSolvedAllyFeedback = &forAlly;

    // Ally's lamp over the exit: dark until the UV puzzle is solved, then lit for good.
    if (view == nullptr) return;
    auto& lamp = Child(*view, "FinalLight", at);
    Rect(lamp, "Housing", {}, {2.4f, 1.0f}, Palette::StoneDark, 2);
    Rect(lamp, "Rim", {0, -0.45f}, {2.6f, 0.12f}, Palette::Brass, 3);
    Ellipse(lamp, "Bulb", {}, {0.8f, 0.8f}, Palette::EyeOff, 5);
    // The lit bulb has order 6 and covers the dark one at 5, while the halo at 4 glows behind
    // both. The dark bulb therefore never has to be hidden.
    auto& lit = Child(lamp, "Lit", {}, false);
    Ellipse(lit, "Halo", {}, {2.2f, 1.6f}, {1.0f, 0.9f, 0.55f, 0.35f}, 4);
    Ellipse(lit, "Bulb", {}, {0.8f, 0.8f}, {1.0f, 0.95f, 0.7f, 1}, 6);
    Caption(lamp, {0, 0.85f}, "L1R_FINAL_LIGHT", 0.22f);
    // Added last because the lamp has to exist first. Without a view this sequence keeps only its
    // sound.
    Show(forAlly, lit, true);
}

// Prepares everything hidden and plays nothing itself: the manager gets the sequence that shuts
// the door, and a separate control starts the smoke. The device and the room's "Lines/Locked" must
// already be built.
void BuildClosingRoom(GameObject& room, GameObject& doorBack, LevelView::ViewsSwitch& views, FD::Manager& manager)
{
    // The door back swings shut: iron bars over it, and a press on them
    // finds it locked instead of walking back to the hall.
    auto& shut = Child(doorBack, "Shut", {}, false);
    for (int i = 0; i < 5; ++i)
        Rect(shut, "Bar" + std::to_string(i), {-1.0f + 0.5f * static_cast<float>(i), 0}, {0.14f, 5.8f}, Palette::Iron, 4);
    Rect(shut, "Beam", {0, 0.6f}, {2.8f, 0.3f}, Palette::Iron, 5);
    // The target belongs to the hidden bars, so it becomes active together with them when the door
    // closes.
    auto& block = shut.AddComponent<Input::PointerTarget>();
    block.size = {2.6f, 5.6f};
    block.sortingOrder = 2;
    // The path is followed without checks, so the room must have "Lines" with a "Locked" child
    // before this runs.
    auto* locked = room.FindChild("Lines")->FindChild("Locked")->GetComponent<OneLiners::OneLinerLimiter>();
    shut.AddComponent<PointerActions>().onClick = [h = Core::Handle<OneLiners::OneLinerLimiter>(locked)] {
        if (auto* l = h.Get()) l->Play();
    };

    auto& fx = Child(room, "DoorEffects");
    auto& close = Sequence(Child(fx, "Close"));
    Sound(close, "door_slam");
    Show(close, shut, true);
    // The second stage's marks take the first's place on the dial.
    if (auto* device = room.FindChild("Views/FinalDevice/FinalDevice")) {
        // Once the device is found, both groups of marks are taken to exist. A room without the
        // device skips the swap and still closes its door.
        Show(close, *device->FindChild("Marks1"), false);
        Show(close, *device->FindChild("Marks2"), true);
    }
    manager._closeDoorFeedback = &close;
    manager._roomViewsSwitch = Core::Handle<LevelView::ViewsSwitch>(&views);

    // Smoke rises through both views and the room darkens over 200 s.
    auto& smoke = Child(room, "Smoke", {}, false);
    auto& puffs = Child(smoke, "Puffs");
    for (int i = 0; i < 9; ++i) {
        // Nine columns two units apart, from -8 to 8.
        const float x = -8.0f + 2.0f * static_cast<float>(i);
        // Scatters the starting heights without random numbers: the remainders run 0, 7, 4, 1, 8,
        // 5, 2, 9, 6, so the puffs start at -5, 2, -1, -4, 3 and so on, each at its own height and
        // within the range of RisingSmoke.
        const float y = -5.0f + static_cast<float>((i * 37) % 10);
        // Starts fully transparent; RisingSmoke sets the opacity from the height on its first
        // update.
        auto& puff = Ellipse(puffs, "Puff" + std::to_string(i), {x, y}, {2.6f, 1.6f}, {0.62f, 0.62f, 0.66f, 0.0f},
                             30 + i);
        puff.sortingLayer = Layers::Views;
    }
    // Placed on "Puffs" rather than on "Smoke", whose direct child is the group and not the single
    // puffs.
    puffs.AddComponent<RisingSmoke>();
    auto& dark = smoke.AddComponent<Render::ScreenEffectVolume>();
    dark.tint = {0.02f, 0.01f, 0.05f, 0.55f};
    dark.vignette = {0, 0, 0, 0.95f};
    dark.vignetteInner = 0.5f;
    // One below the layer of the final light's fill, so that light is drawn over the darkness.
    dark.sortingLayer = Layers::Blur - 6;
    auto& darkening = smoke.AddComponent<FD::ScreenGoingDarkEffect>();
    darkening.volume = Core::Handle<Render::ScreenEffectVolume>(&dark);
    // A separate, active object, because "Smoke" itself starts inactive and a component on it
    // could not be the one to wake it.
    auto& control = Child(room, "SmokeControl");
    auto& enable = control.AddComponent<FD::EnableSmokeEffect>();
    enable._objectsToEnable = {smoke.GetHandle()};
    // Takes the hooks that BuildFinalDevice has already set on the manager, so the smoke follows
    // the same cutscene state as the device.
    enable._cutscenes = manager._cutscenes;
}

} // namespace Brindlecove::Content::Level1
