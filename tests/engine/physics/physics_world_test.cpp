// SPDX-License-Identifier: MIT
#include "engine/physics/physics_world.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

namespace Brindlecove::Physics {
namespace {

// These tests drive PhysicsWorld directly, without engine objects or transforms. A test creates a
// body from a definition, attaches colliders or joints to it by id, calls Step in a loop and then
// reads positions, angles or the events handed over by TakeEvents. Events gather until they are
// taken, so several tests drain them first to isolate what a later call causes. The helpers below
// supply the usual ball, static box and event filter, and each test owns its world.
BodyId Ball(PhysicsWorld& world, Vec2 at, float radius = 0.25f, std::uint64_t userId = 0) {
    BodyDef def;
    def.position = at;
    def.userId = userId;
    const BodyId body = world.CreateBody(def);
    ColliderDef shape;
    shape.shape = ShapeKind::Circle;
    shape.radius = radius;
    shape.tag = "Ball";
    shape.userId = userId;
    (void)world.CreateCollider(body, shape);
    return body;
}

// Returns the collider's id and not the body's, because events are matched by collider; a test
// that needs the body asks ColliderBody for it.
ColliderId StaticBox(PhysicsWorld& world, Vec2 at, Vec2 size, bool sensor, std::string tag) {
    BodyDef def;
    def.type = BodyType::Static;
    def.position = at;
    const BodyId body = world.CreateBody(def);
    ColliderDef shape;
    shape.size = size;
    shape.isSensor = sensor;
    shape.tag = std::move(tag);
    return world.CreateCollider(body, shape);
}

// A contact is reported once for each side, so filtering on self keeps one side's view of it. The
// order of the events is preserved.
std::vector<ContactEvent> EventsFor(const std::vector<ContactEvent>& events, ColliderId self) {
    std::vector<ContactEvent> mine;
    std::copy_if(events.begin(), events.end(), std::back_inserter(mine), [&](const ContactEvent& e) { return e.self == self; });
    return mine;
}

TEST(PhysicsWorldTest, SensorReportsEnterAndExitAndDoesNotBlock) {
    PhysicsWorld world;
    const ColliderId sensor = StaticBox(world, {0.0f, 0.0f}, {4.0f, 0.5f}, true, "Water");
    const BodyId ball = Ball(world, {0.0f, 2.0f});
    std::vector<ContactEvent> seen;
    for (int i = 0; i < 150; ++i) {
        world.Step();
        // Events are taken after each step and appended, so seen holds the whole run in order.
        for (const ContactEvent& e : world.TakeEvents()) seen.push_back(e);
    }
    const auto mine = EventsFor(seen, sensor);
    ASSERT_EQ(mine.size(), 2u);
    EXPECT_EQ(mine[0].kind, ContactKind::TriggerEnter);
    EXPECT_EQ(mine[1].kind, ContactKind::TriggerExit);
    EXPECT_EQ(mine[0].otherBody, ball);
    EXPECT_EQ(world.Tag(mine[0].other), "Ball");
    // One pass through the sensor makes an enter and an exit, each reported to both sides: 2 * 2 =
    // 4.
    EXPECT_EQ(seen.size(), 4u) << "each side gets its own event";
    EXPECT_LT(world.Position(ball).y, -2.0f) << "a sensor never blocks";
}

TEST(PhysicsWorldTest, CollisionEnterCarriesRelativeVelocityBeforeImpact) {
    PhysicsWorld world;
    const ColliderId ground = StaticBox(world, {0.0f, 0.0f}, {10.0f, 1.0f}, false, "Ground");
    const BodyId ball = Ball(world, {0.0f, 3.0f}, 0.25f, 42);
    Vec2 lastVelocity{};
    for (int i = 0; i < 200; ++i) {
        // The speed is read before the step because the step that reports the hit also resolves
        // it, after which the ball's own velocity no longer shows the impact.
        lastVelocity = world.LinearVelocity(ball);
        world.Step();
        const auto events = EventsFor(world.TakeEvents(), ground);
        if (events.empty()) continue;
        ASSERT_EQ(events[0].kind, ContactKind::CollisionEnter);
        EXPECT_EQ(events[0].otherUserId, 42u);
        // Other (the ball) minus self (the ground): the ball's fall speed,
        // one step of gravity later than the last reading.
        EXPECT_NEAR(events[0].relativeVelocity.y, lastVelocity.y + world.Gravity().y * kFixedStep, 0.05f);
        // The normal in the ground's event points from the ground towards the ball, so it is
        // straight up.
        EXPECT_NEAR(events[0].normal.y, 1.0f, 1e-4f);
        // The ground's top is at 0.5 and the radius is 0.25, so the centre is at 0.75 on contact.
        EXPECT_NEAR(world.Position(ball).y, 0.75f, 0.05f);
        // Returning at the first hit is the passing way out; running through the whole loop
        // without one reaches the failure below.
        return;
    }
    FAIL() << "the ball never reached the ground";
}

TEST(PhysicsWorldTest, HingeLimitHoldsAgainstGravity) {
    PhysicsWorld world;
    BodyDef barDef;
    barDef.position = {1.0f, 0.0f};
    const BodyId bar = world.CreateBody(barDef);
    ColliderDef shape;
    shape.size = {2.0f, 0.2f};
    (void)world.CreateCollider(bar, shape);
    HingeJointDef hinge;
    hinge.body = bar;
    // The local anchor puts the pivot at 1 - 1 = 0 on the x axis, the same world point as
    // connectedAnchor, so the joint starts without any error to correct.
    hinge.anchor = {-1.0f, 0.0f};
    hinge.connectedAnchor = {0.0f, 0.0f};  // world point
    hinge.useLimits = true;
    hinge.lowerAngle = -30.0f;
    hinge.upperAngle = 30.0f;
    const JointId joint = world.CreateHingeJoint(hinge);
    float lowest = 0.0f;
    for (int i = 0; i < 250; ++i) {
        world.Step();
        // Tracks the deepest angle of the whole run, because a limit that gave way briefly and
        // recovered would pass a check of the final angle alone.
        lowest = std::min(lowest, world.JointAngle(joint));
    }
    // Box2D lets a limit give by its angular slop (about 2 degrees).
    EXPECT_GT(lowest, hinge.lowerAngle - 2.5f);
    EXPECT_NEAR(world.JointAngle(joint), hinge.lowerAngle, 2.5f);
    // The hinge is tied to the world and the bar started at angle 0, so the joint's angle and the
    // body's angle must agree.
    EXPECT_NEAR(world.Angle(bar), hinge.lowerAngle, 2.5f);
}

TEST(PhysicsWorldTest, DisabledJointReleasesItsBodyAndEnablingRestoresTheHinge) {
    PhysicsWorld world;
    const BodyId ball = Ball(world, {0.0f, 0.0f});
    HingeJointDef hinge;
    hinge.body = ball;
    const JointId joint = world.CreateHingeJoint(hinge);
    for (int i = 0; i < 50; ++i) world.Step();
    EXPECT_NEAR(world.Position(ball).y, 0.0f, 0.01f) << "pinned to the world";

    world.SetJointEnabled(joint, false);
    EXPECT_FALSE(world.IsJointEnabled(joint));
    EXPECT_TRUE(world.IsValid(joint)) << "switched off, not destroyed";
    for (int i = 0; i < 50; ++i) world.Step();
    const float fallen = world.Position(ball).y;
    EXPECT_LT(fallen, -1.0f);

    world.SetJointEnabled(joint, true);
    // The ball has fallen well away from its pivot, so it is put back and its speed cleared before
    // the next step. Otherwise the hinge would have to drag it back, and the check would measure
    // that pull and not whether the pin holds.
    world.SetTransform(ball, {0.0f, 0.0f}, 0.0f);
    world.SetLinearVelocity(ball, {});
    for (int i = 0; i < 50; ++i) world.Step();
    EXPECT_NEAR(world.Position(ball).y, 0.0f, 0.01f);
    // The same joint id still describes the original body, so switching off and on keeps the
    // definition.
    EXPECT_EQ(world.JointDef(joint).body, ball);
}

TEST(PhysicsWorldTest, DestroyingABodyEndsItsContactsAndInvalidatesItsIds) {
    PhysicsWorld world;
    const ColliderId ground = StaticBox(world, {0.0f, 0.0f}, {10.0f, 1.0f}, false, "Ground");
    // The ball's lowest point is at 0.76 - 0.25 = 0.51, just above the ground's top at 0.5, so it
    // is touching well before the 30 steps are over.
    const BodyId ball = Ball(world, {0.0f, 0.76f});
    HingeJointDef hinge;
    hinge.body = ball;
    hinge.connectedBody = world.ColliderBody(ground);
    hinge.connectedAnchor = {0.0f, 0.76f};
    const JointId joint = world.CreateHingeJoint(hinge);
    // Switched off before the first step, the joint does not hold the ball above the ground, and
    // it is in the disabled state when its body is destroyed.
    world.SetJointEnabled(joint, false);
    for (int i = 0; i < 30; ++i) world.Step();
    (void)world.TakeEvents();

    world.DestroyBody(ball);
    // The events were drained just before and no step has run since, so this exit was queued by
    // DestroyBody itself.
    const auto exits = EventsFor(world.TakeEvents(), ground);
    ASSERT_EQ(exits.size(), 1u);
    EXPECT_EQ(exits[0].kind, ContactKind::CollisionExit);
    EXPECT_FALSE(world.IsValid(ball));
    EXPECT_FALSE(world.IsValid(joint)) << "a switched-off joint dies with its body too";
    EXPECT_THROW((void)world.Position(ball), std::invalid_argument);

    const BodyId reused = Ball(world, {5.0f, 5.0f});
    // The slot index is the same as before, so an id must hold more than its index for the old one
    // to stay invalid.
    EXPECT_EQ(reused.index, ball.index);
    EXPECT_FALSE(world.IsValid(ball)) << "a new body in the old slot does not revive the old id";
}

TEST(PhysicsWorldTest, SameScriptedRunGivesTheSameStateHash) {
    // The push is a parameter so that the same script can be run with a slightly different force
    // and give a different hash.
    auto run = [](float push) {
        PhysicsWorld world;
        StaticBox(world, {0.0f, -1.0f}, {20.0f, 1.0f}, false, "Ground");
        std::vector<BodyId> bodies;
        for (int i = 0; i < 12; ++i) {
            BodyDef def;
            // Lays the boxes out in three rows of four. Box 7 is column 3 of row 1: x = 3 * 0.55 -
            // 0.8 = 0.85 and y = 0.5 + 0.6 = 1.1.
            def.position = {static_cast<float>(i % 4) * 0.55f - 0.8f, 0.5f + static_cast<float>(i / 4) * 0.6f};
            def.angle = static_cast<float>(i) * 7.0f;
            def.linearDrag = 0.1f;
            def.angularDrag = 0.2f;
            bodies.push_back(world.CreateBody(def));
            ColliderDef shape;
            shape.size = {0.5f, 0.5f};
            shape.restitution = 0.2f;
            (void)world.CreateCollider(bodies.back(), shape);
        }
        HingeJointDef hinge;
        hinge.body = bodies[11];
        hinge.connectedBody = bodies[10];
        hinge.anchor = {-0.3f, 0.0f};
        hinge.connectedAnchor = {0.3f, 0.0f};
        const JointId joint = world.CreateHingeJoint(hinge);
        for (int step = 0; step < 300; ++step) {
            world.ApplyForceToCenter(bodies[step % 12], {push, 2.0f});
            // 5 and 12 share no factor, so the torque visits every body too, but in the order 0,
            // 5, 10, 3 and so on, apart from the one being pushed at most steps.
            world.ApplyTorque(bodies[(step * 5) % 12], 0.3f);
            // Halfway through, the joint is released, so the hash depends on motion both with and
            // without it.
            if (step == 150) world.SetJointEnabled(joint, false);
            world.Step();
            (void)world.TakeEvents();
        }
        return world.StateHash();
    };
    EXPECT_EQ(run(1.5f), run(1.5f));
    EXPECT_NE(run(1.5f), run(1.6f)) << "the hash must see a different run";
}

TEST(PhysicsWorldTest, ScaleConstantKeepsMotionInGameUnits) {
    // Runs one scripted body at a given internal scale and returns its results in game units.
    // Forces, torques, drag and mass all have to be converted consistently for two scales to
    // agree.
    auto simulate = [](float metresPerUnit) {
        WorldDef def;
        def.metresPerUnit = metresPerUnit;
        PhysicsWorld world(def);
        BodyDef bodyDef;
        bodyDef.linearDrag = 0.5f;
        bodyDef.linearVelocity = {3.0f, 0.0f};
        const BodyId body = world.CreateBody(bodyDef);
        ColliderDef shape;
        shape.size = {1.0f, 2.0f};
        shape.density = 2.0f;
        (void)world.CreateCollider(body, shape);
        for (int i = 0; i < 50; ++i) {
            world.ApplyForceToCenter(body, {0.0f, 30.0f});
            world.ApplyTorque(body, 4.0f);
            world.Step();
        }
        return std::tuple{world.Position(body), world.Angle(body), world.Mass(body)};
    };
    const auto [p1, a1, m1] = simulate(1.0f);
    const auto [p2, a2, m2] = simulate(2.5f);
    EXPECT_NEAR(p1.x, p2.x, 1e-3f);
    EXPECT_NEAR(p1.y, p2.y, 1e-3f);
    EXPECT_NEAR(a1, a2, 1e-2f);
    EXPECT_FLOAT_EQ(m1, 4.0f) << "density 2 per square unit over 2 square units";
    EXPECT_NEAR(m2, m1, 1e-4f);
}

TEST(PhysicsWorldTest, KinematicMovePositionArrivesInOneStepAndStops) {
    PhysicsWorld world;
    BodyDef def;
    def.type = BodyType::Kinematic;
    const BodyId body = world.CreateBody(def);
    world.MovePosition(body, {0.4f, -0.2f});
    world.MoveRotation(body, 30.0f);
    world.Step();
    EXPECT_EQ(world.Position(body), Vec2(0.4f, -0.2f));
    EXPECT_NEAR(world.Angle(body), 30.0f, 1e-4f);
    // The second step shows that the velocity used to reach the target does not carry the body
    // past it.
    world.Step();
    EXPECT_EQ(world.Position(body), Vec2(0.4f, -0.2f));
}

TEST(PhysicsWorldTest, MassOverrideSurvivesNewColliders) {
    PhysicsWorld world;
    const BodyId body = Ball(world, {});
    world.SetMass(body, 3.0f);
    ColliderDef extra;
    extra.offset = {1.0f, 0.0f};
    (void)world.CreateCollider(body, extra);
    EXPECT_FLOAT_EQ(world.Mass(body), 3.0f);
}

TEST(PhysicsWorldTest, DisabledColliderStopsTouching) {
    PhysicsWorld world;
    const ColliderId floor = StaticBox(world, {0.0f, 0.0f}, {10.0f, 1.0f}, false, "Ground");
    const BodyId ball = Ball(world, {0.0f, 1.0f});
    for (int i = 0; i < 60; ++i) world.Step();
    (void)world.TakeEvents();
    // The landing events have been drained, so the first event for the floor after this must be
    // the exit.
    world.SetColliderEnabled(floor, false);
    for (int i = 0; i < 60; ++i) world.Step();
    const auto events = EventsFor(world.TakeEvents(), floor);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events[0].kind, ContactKind::CollisionExit);
    EXPECT_LT(world.Position(ball).y, 0.0f) << "fell through the disabled floor";
}

// Pairs a definition with the label printed when the world fails to refuse it.
struct BadShape {
    const char* what;
    ColliderDef def;
};

ColliderDef Polygon(std::vector<Vec2> points) {
    ColliderDef def;
    def.shape = ShapeKind::Polygon;
    def.points = std::move(points);
    return def;
}

TEST(PhysicsWorldTest, MalformedShapesAreRefused) {
    ColliderDef zeroBox;
    zeroBox.size = {0.0f, 1.0f};
    ColliderDef zeroCircle;
    zeroCircle.shape = ShapeKind::Circle;
    zeroCircle.radius = 0.0f;
    ColliderDef shortChain;
    shortChain.shape = ShapeKind::Chain;
    shortChain.points = {{0.0f, 0.0f}};
    const BadShape cases[] = {
        {"empty box", zeroBox},
        {"zero circle", zeroCircle},
        {"two points", Polygon({{0, 0}, {1, 0}})},
        {"collinear", Polygon({{0, 0}, {1, 0}, {2, 0}})},
        {"concave", Polygon({{0, 0}, {2, 0}, {2, 2}, {1, 0.5f}, {0, 2}})},
        {"nine points", Polygon(std::vector<Vec2>(9, Vec2{}))},
        {"short chain", shortChain},
    };
    PhysicsWorld world;
    // The refused shapes share this one body, and the valid square at the end is added to it too,
    // so a refusal must leave the body usable.
    const BodyId body = world.CreateBody(BodyDef{});
    for (const BadShape& c : cases) EXPECT_THROW((void)world.CreateCollider(body, c.def), std::invalid_argument) << c.what;
    EXPECT_NO_THROW((void)world.CreateCollider(body, Polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}})));
}

} // namespace
} // namespace Brindlecove::Physics
