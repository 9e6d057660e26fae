// SPDX-License-Identifier: MIT
#include "game/level1/magnet_crane/crane_rig.hpp"

#include "engine/core/game_object.hpp"
#include "engine/physics/collider2d.hpp"
#include "engine/physics/hinge_joint2d.hpp"
#include "engine/physics/rigidbody2d.hpp"
#include "game/level1/magnet_crane/crane_ball.hpp"
#include "game/level1/magnet_crane/crane_controller.hpp"
#include "game/level1/magnet_crane/crane_magnet.hpp"
#include "game/level1/magnet_crane/magnetic_obstacle.hpp"
#include "game/level1/magnet_crane/rope_joint.hpp"

namespace Brindlecove::Level1::Magnet {

using Core::GameObject;
using Core::Vec2;
using Physics::BodyType;
using Physics::Rigidbody2D;

namespace {

// Loads turn this far about the magnet's pin while held.
constexpr float kLoadSwing = 30.0f;

// One drag value goes to both linear and angular damping, so a rope segment made with 0.5 resists
// sliding and turning alike. The returned reference is what the callers wire into hinges, handles
// and the rig.
Rigidbody2D& Body(GameObject& o, BodyType type, float mass, float drag = 0.0f)
{
    auto& body = o.AddComponent<Rigidbody2D>();
    body.bodyType = type;
    body.mass = mass;
    body.linearDrag = drag;
    body.angularDrag = drag;
    return body;
}

// Gives the box a collider but no Rigidbody2D, and leaves the HittableObject's _rigidbody unset;
// Hittable() below is the variant for things that have a body.
GameObject& Static(GameObject& parent, const CraneLayout::Box& box, bool hittable = true)
{
    auto& o = parent.CreateChild(box.name);
    o.GetTransform().SetLocalPosition(box.at);
    o.AddComponent<Physics::BoxCollider2D>().size = box.size;
    if (hittable) {
        o.SetTag(HittableObject::Tag);
        o.AddComponent<HittableObject>()._type = box.type;
    }
    return o;
}

// A trigger box told apart by its tag alone: Can::OnTriggerEnter2D, for one, compares the tag of
// what it touched. The box's type is not read here.
GameObject& Sensor(GameObject& parent, const CraneLayout::Box& box, const char* tag)
{
    auto& o = parent.CreateChild(box.name);
    o.GetTransform().SetLocalPosition(box.at);
    o.SetTag(tag);
    auto& collider = o.AddComponent<Physics::BoxCollider2D>();
    collider.size = box.size;
    collider.isTrigger = true;
    return o;
}

// Records the type together with the body that Body() made for the same object, so the body has to
// be added first.
HittableObject& Hittable(GameObject& o, Rigidbody2D& body, HittableObjectType type)
{
    o.SetTag(HittableObject::Tag);
    auto& h = o.AddComponent<HittableObject>();
    h._type = type;
    h._rigidbody = &body;
    return h;
}

} // namespace

// The order of the parts matters. The rope is built downwards so that the hook can hang from its
// last segment, the loads need the hook's body, and the controller comes last because it collects
// pointers and handles to nearly everything before it. The root is created inactive, and
// CraneScenario switches it on only after this returns, when the fields set here are in place. The
// rig's raw pointers own nothing; they are good only while the hall's objects exist.
CraneRig BuildCraneRig(GameObject& parent, const CraneLayout& l)
{
    CraneRig rig;
    auto& root = parent.CreateChild("CraneHall", false);
    rig.root = &root;

    const float w = l.halfWidth;
    const float wallHeight = l.ceilingY - l.floorY;
    // The centre lies half a thickness below floorY, so the top face is exactly at floorY: -3.4 -
    // 0.25 = -3.65, plus 0.25 gives -3.4. The extra unit of width carries the floor under both
    // side walls, out to 12.5 either way in the default hall.
    rig.walls.push_back(&Static(root, {"Floor", {0, l.floorY - 0.25f}, {2 * w + 1.0f, 0.5f}, HittableObjectType::Wall}));
    // The side walls stand outside the hall's width: centre -12.25 and half thickness 0.25 put the
    // inner face at -12. The height is 3.3 + 3.4 = 6.7, centred at -0.05.
    rig.walls.push_back(&Static(root, {"LeftSide", {-w - 0.25f, (l.floorY + l.ceilingY) / 2}, {0.5f, wallHeight}, HittableObjectType::Wall}));
    rig.walls.push_back(&Static(root, {"RightSide", {w + 0.25f, (l.floorY + l.ceilingY) / 2}, {0.5f, wallHeight}, HittableObjectType::Wall}));
    for (const auto& box : l.walls) rig.walls.push_back(&Static(root, box));
    rig.finish = &Sensor(root, l.finish, CraneBall::FinishTag);
    rig.recycle = &Sensor(root, l.recycle, Can::RecycleTag);

    // The travel limits and the hide line become child objects because the controller is given
    // handles to them, not numbers. They move with the root.
    auto& markers = root.CreateChild("Markers");
    auto& topLeft = markers.CreateChild("TopLeft");
    topLeft.GetTransform().SetLocalPosition(l.topLeft);
    auto& bottomRight = markers.CreateChild("BottomRight");
    bottomRight.GetTransform().SetLocalPosition(l.bottomRight);
    auto& hide = markers.CreateChild("HidePosition");
    hide.GetTransform().SetLocalPosition({0, l.hideLine});

    auto& base = root.CreateChild("CraneBase");
    // The base starts straight above the hook, 0.2 below the ceiling, at y 3.1 by default.
    base.GetTransform().SetLocalPosition({l.hookStart.x, l.ceilingY - 0.2f});
    rig.craneBase = &base;

    // The rope, top to bottom, each segment pinned at its top to the one above.
    auto& ropeObject = root.CreateChild("Rope");
    // The rope ends at the hook's top edge, not at its centre: 1.2 + 0.15 = 1.35.
    const float hookTop = l.hookStart.y + l.hookSize.y / 2;
    Rigidbody2D* above = nullptr;
    for (int i = 0; i < l.ropeSegments; ++i) {
        auto& segment = ropeObject.CreateChild("Segment" + std::to_string(i));
        // Gives the segment's centre, counted upwards from the hook. With 24 segments of 0.3,
        // segment 0 is at 1.35 + 23.5 * 0.3 = 8.4 and segment 23 at 1.35 + 0.15 = 1.5, so the last
        // one's lower end meets the hook's top.
        const float y = hookTop + (static_cast<float>(l.ropeSegments - i) - 0.5f) * l.segmentLength;
        segment.GetTransform().SetLocalPosition({l.hookStart.x, y});
        auto& body = Body(segment, BodyType::Dynamic, 0.1f, 0.5f);
        // Segment 0 has nothing above it and gets no hinge, which is why RopeJoint checks its
        // hinge for null before each use.
        if (above != nullptr) {
            auto& hinge = segment.AddComponent<Physics::HingeJoint2D>();
            hinge.connectedBody = Core::Handle<Rigidbody2D>(above);
            // The pin is on the segment's top edge. Centres are one segment length apart, so this
            // point is also the lower end of the segment above, and the hinge starts without any
            // stretch.
            hinge.anchor = {0, l.segmentLength / 2};
            hinge.useLimits = true;
            hinge.lowerAngle = -l.segmentSwing;
            hinge.upperAngle = l.segmentSwing;
        }
        // Added after the body and the hinge, which RopeJoint::Awake looks up on the same object.
        rig.rope.push_back(&segment.AddComponent<RopeJoint>());
        // The next segment hangs from this one; after the loop this is the lowest segment, which
        // the hook uses.
        above = &body;
    }

    auto& hookObject = root.CreateChild("Hook");
    hookObject.GetTransform().SetLocalPosition(l.hookStart);
    auto& hook = Body(hookObject, BodyType::Dynamic, 1.5f, 0.2f);
    hookObject.AddComponent<Physics::BoxCollider2D>().size = l.hookSize;
    auto& hookHinge = hookObject.AddComponent<Physics::HingeJoint2D>();
    hookHinge.connectedBody = Core::Handle<Rigidbody2D>(above);
    // Pinned at the hook's top edge, the same height as hookTop, with the rope's own swing limits.
    hookHinge.anchor = {0, l.hookSize.y / 2};
    hookHinge.useLimits = true;
    hookHinge.lowerAngle = -l.segmentSwing;
    hookHinge.upperAngle = l.segmentSwing;
    rig.hook = &hook;
    rig.magnet = &hookObject.AddComponent<CraneMagnet>();
    Hittable(hookObject, hook, HittableObjectType::None);
    // The ball, the cans and the obstacles all get this one handle, so the hook's body must exist
    // before any of them is built.
    const Core::Handle<Rigidbody2D> magnetBody(&hook);

    auto& ballObject = root.CreateChild("Ball");
    ballObject.GetTransform().SetLocalPosition(l.ballStart);
    auto& ballBody = Body(ballObject, BodyType::Dynamic, 1.0f, 0.1f);
    auto& ballShape = ballObject.AddComponent<Physics::CircleCollider2D>();
    ballShape.radius = l.ballRadius;
    ballShape.bounciness = 0.2f;
    rig.ball = &ballObject.AddComponent<CraneBall>();
    rig.ball->_rigidbody = &ballBody;
    rig.ball->_magnetBody = magnetBody;
    rig.ball->_ballJoint.swingLimit = kLoadSwing;
    Hittable(ballObject, ballBody, HittableObjectType::None);

    // Names count from 1 (Can1 to Can4 by default) while rig.cans keeps the layout's order from 0.
    for (std::size_t i = 0; i < l.cans.size(); ++i) {
        auto& canObject = root.CreateChild("Can" + std::to_string(i + 1));
        canObject.GetTransform().SetLocalPosition(l.cans[i]);
        auto& body = Body(canObject, BodyType::Dynamic, 0.3f, 0.1f);
        canObject.AddComponent<Physics::BoxCollider2D>().size = l.canSize;
        auto& can = canObject.AddComponent<Can>();
        can._rigidbody = &body;
        can._magnetBody = magnetBody;
        can._joint.swingLimit = kLoadSwing;
        Hittable(canObject, body, HittableObjectType::Can);
        rig.cans.push_back(&can);
    }
    // Unlike the cans, each obstacle takes its name, size and type from the layout. At 0.6 they
    // weigh twice a can and less than the ball's 1.0.
    for (const auto& box : l.obstacles) {
        auto& o = root.CreateChild(box.name);
        o.GetTransform().SetLocalPosition(box.at);
        auto& body = Body(o, BodyType::Dynamic, 0.6f, 0.1f);
        o.AddComponent<Physics::BoxCollider2D>().size = box.size;
        auto& obstacle = o.AddComponent<MagneticObstacle>();
        obstacle._rigidbody = &body;
        obstacle._magnetBody = magnetBody;
        obstacle._joint.swingLimit = kLoadSwing;
        Hittable(o, body, box.type);
        rig.obstacles.push_back(&obstacle);
    }

    // The controller sits on the root and is wired by hand to the parts made above; a new part it
    // must know of has to be built before this point.
    auto& controller = root.AddComponent<CraneController>();
    controller._hookRigidbody = &hook;
    controller._magnet = rig.magnet;
    controller._craneBase = base.GetHandle();
    controller._ropeJoints = rig.rope;
    controller._follow = hookObject.GetHandle();
    controller._topLeftPoint = topLeft.GetHandle();
    controller._bottomRightPoint = bottomRight.GetHandle();
    controller._hidePosition = hide.GetHandle();
    controller._ball = ballObject.GetHandle();
    for (const Can* can : rig.cans) controller._cans.push_back(can->GetGameObject().GetHandle());
    controller._recycleZone = rig.recycle->GetHandle();
    // The callback captures a handle by value, not the local rig, which is gone once this function
    // returns. If the controller no longer exists when the ball finishes, Get() gives null and the
    // event is dropped.
    const Core::Handle<CraneController> handle(&controller);
    rig.ball->_onFinished.push_back([handle] {
        if (auto* c = handle.Get()) c->OnFinished();
    });
    rig.controller = &controller;
    return rig;
}

} // namespace Brindlecove::Level1::Magnet
