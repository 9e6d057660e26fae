// SPDX-License-Identifier: MIT
#include "game/level1/water_platforms/rig.hpp"

#include "engine/core/game_object.hpp"
#include "engine/input/pointer_target.hpp"
#include "engine/physics/collider2d.hpp"
#include "engine/physics/rigidbody2d.hpp"
#include "game/level1/props/rotation_knob.hpp"
#include "game/level1/props/slider_knob.hpp"
#include "game/level1/water_platforms/manager.hpp"
#include "game/level1/water_platforms/moving_platform.hpp"
#include "game/level1/water_platforms/particle.hpp"
#include "game/level1/water_platforms/particles_pool.hpp"
#include "game/level1/water_platforms/physics_scope.hpp"
#include "schema/level1_data/puzzle_data.hpp"

namespace Brindlecove::Level1::Water::Physics {

namespace {

using Core::GameObject;
using Core::Vec2;
using Look = std::function<void(GameObject&, Vec2, RigPart)>;

// Builds the pour from a layout as one tree of objects and connects their pointers. BuildRig
// starts with an inactive root, then adds the spout, the platforms with optional controls, the
// trigger areas and the pool, and ends with the Manager, which is given the spout, pool and
// platforms made before it. AnswerLayout can change a layout beforehand. Positions are local to
// each object's parent, so the whole rig moves with its root.
GameObject& Make(GameObject& parent, std::string name, Vec2 at, float angle = 0.0f, bool active = true)
{
    auto& o = parent.CreateChild(std::move(name), active);
    o.GetTransform().SetLocalPosition(at);
    o.GetTransform().SetLocalRotation(angle);
    return o;
}

// The tag decides what happens to a drop that enters: Particle compares it with "Respawn",
// "Finish" and "ForceField", so the spelling must match exactly. As a trigger, the box reports
// drops without blocking them.
GameObject& Area(GameObject& parent, std::string name, Vec2 at, Vec2 size, std::string tag, float angle = 0.0f)
{
    auto& o = Make(parent, std::move(name), at, angle);
    o.SetTag(std::move(tag));
    auto& box = o.AddComponent<Brindlecove::Physics::BoxCollider2D>();
    box.size = size;
    box.isTrigger = true;
    return o;
}

void Dress(const Look& look, GameObject& o, Vec2 size, RigPart part)
{
    // Calling an empty std::function throws, so a rig without renderers skips this step.
    if (look) look(o, size, part);
}

// One platform's controls: a horizontal rail, a vertical rail and a dial.
void Controls(GameObject& strip, MovingPlatform& platform, int row, const Look& look)
{
    // Rows lie 1.6 apart from the top: rows 0, 1 and 2 stand at 1.6, 0 and -1.6, which centres
    // three platforms on the strip.
    auto& controls = Make(strip, "Controls_" + platform._index, {0.0f, 1.6f - 1.6f * static_cast<float>(row)});
    const auto slider = [&](const char* name, Vec2 at, General::SliderKnob::Type type, Vec2 half) -> General::SliderKnob& {
        auto& rail = Make(controls, std::string(name) + "Rail", at);
        // The half travel is doubled and padded, so the horizontal rail measures 1.08 by 0.08 and
        // its axis without travel still has a thickness.
        Dress(look, rail, {half.x * 2 + 0.08f, half.y * 2 + 0.08f}, RigPart::Rail);
        auto& knobObject = Make(rail, "Knob", {});
        auto& target = knobObject.AddComponent<Input::PointerTarget>();
        // Slightly larger than the drawn knob, which makes it easier to grab.
        target.size = {0.32f, 0.32f};
        Dress(look, knobObject, {0.3f, 0.3f}, RigPart::Knob);
        auto& knob = knobObject.AddComponent<General::SliderKnob>();
        knob._sliderType = type;
        knob._minPosition = {-half.x, -half.y};
        knob._maxPosition = {half.x, half.y};
        return knob;
    };
    // The axis a slider does not use gets a half travel of zero, so its minimum and maximum
    // coincide there.
    platform._horizontalSlider = &slider("Horizontal", {-0.65f, 0.0f}, General::SliderKnob::Type::Horizontal, {0.5f, 0.0f});
    platform._verticalSlider = &slider("Vertical", {0.2f, 0.0f}, General::SliderKnob::Type::Vertical, {0.0f, 0.45f});
    auto& dial = Make(controls, "Rotation", {0.95f, 0.0f});
    auto& target = dial.AddComponent<Input::PointerTarget>();
    target.shape = Input::PointerTarget::Shape::Circle;
    target.radius = 0.42f;
    Dress(look, dial, {0.8f, 0.8f}, RigPart::Knob);
    platform._rotationKnob = &dial.AddComponent<General::RotationKnob>();
}

} // namespace

// Takes the layout by value, so the caller's own stays as it was. Answers match platforms by
// index: an answer without a platform is skipped, and a platform without an answer keeps its angle
// and start. The travel itself does not change, since x and y are fractions of it.
RigLayout AnswerLayout(RigLayout layout)
{
    for (const auto& answer : Schema::Data::DefaultPuzzleData().waterPhysics.answer)
        for (auto& p : layout.platforms)
            if (p.index == answer.index) {
                p.angle = static_cast<float>(answer.angle);
                p.start = {static_cast<float>(answer.x), static_cast<float>(answer.y)};
            }
    return layout;
}

Rig BuildRig(GameObject& parent, const RigLayout& layout, const SettingsSO& settings, bool withKnobs, Vec2 controlsAt,
             const Look& look)
{
    Rig rig;
    auto& root = Make(parent, "WaterPlatformsRig", {}, 0.0f, false);
    rig.root = &root;
    root.AddComponent<PhysicsScope>();
    rig.spout = &Make(root, "Spout", layout.spout);
    Dress(look, *rig.spout, {0.3f, 0.3f}, RigPart::Spout);

    auto* strip = withKnobs ? &Make(root, "Controls", controlsAt) : nullptr;
    int row = 0;
    for (const auto& p : layout.platforms) {
        auto& holder = Make(root, "Platform_" + p.index, {});
        auto& platform = holder.AddComponent<MovingPlatform>();
        platform._index = p.index;
        // The layout gives the middle and half the travel: p1 at x -2.2 with 0.6 runs from -2.8 to
        // -1.6, and a start of 0.5 puts it back on -2.2.
        platform._minPosition = {p.at.x - p.travel.x, p.at.y - p.travel.y};
        platform._maxPosition = {p.at.x + p.travel.x, p.at.y + p.travel.y};
        // The body hangs under the root and not under the holder, so its local position is in the
        // same space as the two limits.
        auto& body = Make(root, "PlatformBody_" + p.index,
                          MovingPlatform::GetMovePosition(p.start, platform._minPosition, platform._maxPosition), p.angle);
        auto& box = body.AddComponent<Brindlecove::Physics::BoxCollider2D>();
        box.size = p.size;
        // With drops that slide rather than roll, friction 0.2 holds them on a
        // slope under 11 degrees and lets them trickle down a steeper one.
        box.friction = 0.2f;
        Dress(look, body, p.size, RigPart::Platform);
        platform._platform = &body;
        // Without a strip the platform's knob pointers stay null, which MovingPlatform checks for
        // before using them.
        if (strip != nullptr) Controls(*strip, platform, row, look);
        rig.platforms.push_back(&platform);
        ++row;
    }

    Dress(look, Area(root, "Finish", layout.finishAt, layout.finishSize, "Finish"), layout.finishSize, RigPart::Finish);
    auto& field = Area(root, "ForceField", layout.forceFieldAt, layout.forceFieldSize, "ForceField", layout.forceFieldAngle);
    field.AddComponent<ForceField>()._force = layout.forceFieldForce;
    Dress(look, field, layout.forceFieldSize, RigPart::ForceField);
    const Vec2 b = layout.bounds;
    const float strip2 = 0.3f;
    // The strips touch the bounds from outside: with a height of 5.4 the floor's centre is at
    // -2.85 and its top edge at -2.7. The floor is wider by one strip on each side to close the
    // lower corners. The top stays open; a drop that leaves there ends when its life runs out.
    for (const auto& [name, at, size] :
         {std::tuple{"RespawnFloor", Vec2{0, -b.y / 2 - strip2 / 2}, Vec2{b.x + 2 * strip2, strip2}},
          std::tuple{"RespawnLeft", Vec2{-b.x / 2 - strip2 / 2, 0}, Vec2{strip2, b.y}},
          std::tuple{"RespawnRight", Vec2{b.x / 2 + strip2 / 2, 0}, Vec2{strip2, b.y}}}) {
        Dress(look, Area(root, name, at, size, "Respawn"), size, RigPart::Respawn);
    }

    auto& poolObject = Make(root, "ParticlesPool", {});
    auto& pool = poolObject.AddComponent<ParticlesPool>();
    const float radius = layout.dropRadius, mass = layout.dropMass;
    // Everything is captured by value because the pool calls this after BuildRig has returned,
    // when references to its parameters could dangle.
    pool._template = [radius, mass, look](GameObject& idle) -> Particle& {
        // Made inactive; Particle::Initialize moves the drop to the spout before switching it on.
        auto& drop = idle.CreateChild("Drop", false);
        auto& body = drop.AddComponent<Brindlecove::Physics::Rigidbody2D>();
        body.mass = mass;
        body.linearDrag = 0.1f;
        // Keeps the drops from rolling, which the friction limit on the platforms depends on.
        body.freezeRotation = true;
        auto& circle = drop.AddComponent<Brindlecove::Physics::CircleCollider2D>();
        circle.radius = radius;
        // Equal to the platforms' friction, so an average of the two is still 0.2; its arctangent
        // is about 11.3 degrees, the slope at which drops begin to slide.
        circle.friction = 0.2f;
        circle.bounciness = 0.1f;
        Dress(look, drop, {radius * 2, radius * 2}, RigPart::Drop);
        return drop.AddComponent<Particle>();
    };
    rig.pool = &pool;

    // The root is still inactive here, so the fields below can be filled in before the caller
    // activates it.
    auto& manager = root.AddComponent<Manager>();
    manager._waterSpawn = rig.spout;
    manager._particlesPool = &pool;
    manager._movingPlatforms = rig.platforms;
    manager._settings = settings;
    manager._pourVelocity = layout.pourVelocity;
    rig.manager = &manager;
    return rig;
}

} // namespace Brindlecove::Level1::Water::Physics
