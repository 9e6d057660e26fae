// SPDX-License-Identifier: MIT
#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/physics/collider2d.hpp"
#include "engine/physics/hinge_joint2d.hpp"
#include "engine/physics/physics2d.hpp"
#include "engine/physics/rigidbody2d.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Brindlecove::Physics {
namespace {

// Writes "<object>:<callback>:<other object>" and keeps the last collision.
class ContactLog : public Core::Component, public IContactHandler {
public:
    // Several recorders write to the one vector passed here, which is what lets a test check the
    // order of callbacks across objects. The vector is not owned and has to outlive the component.
    explicit ContactLog(std::vector<std::string>& log) : _log(&log) {}
    void OnCollisionEnter2D(const Collision2D& c) override {
        Note("collisionEnter", *c.otherObject);
        // The collision is copied so that a test can read it after the callback has returned. The
        // pointers inside still refer to live objects, so read them before those objects are
        // destroyed.
        last = c;
    }
    void OnCollisionExit2D(const Collision2D& c) override { Note("collisionExit", *c.otherObject); }
    void OnTriggerEnter2D(Collider2D& other) override {
        Note("triggerEnter", other.GetGameObject());
        lastTriggerTag = other.GetGameObject().Tag();
    }
    void OnTriggerExit2D(Collider2D& other) override { Note("triggerExit", other.GetGameObject()); }
    Collision2D last;
    std::string lastTriggerTag;

private:
    // Name() gives the object that heard the callback, so a line reads as listener first and the
    // object it met last.
    void Note(const char* what, Core::GameObject& other) { _log->push_back(Name() + ":" + what + ":" + other.Name()); }
    std::vector<std::string>* _log;
};

// Engine, physics and a static floor whose top is at y = 0.
class PhysicsComponentsTest : public ::testing::Test {
protected:
    // Objects are created inactive, given their components and settings, and only then activated,
    // so physics first sees the finished shape rather than defaults. The tests below keep the same
    // order.
    PhysicsComponentsTest() {
        Core::GameObject& floor = engine.CreateObject("Floor", false);
        floor.SetTag("Hittable");
        floor.GetTransform().SetPosition({0, -0.5f});
        floor.AddComponent<BoxCollider2D>().size = {20, 1};
        floor.AddComponent<ContactLog>(log);
        floor.SetActive(true);
    }
    // Advances the manual clock by one fixed step before each tick, so simulated time depends on
    // the count and not on how fast the test runs.
    void Steps(int count) {
        for (int i = 0; i < count; ++i) {
            clock.Advance(kFixedStep);
            engine.Tick();
        }
    }
    // Returns a ball that is already active, so anything that must be set before activation cannot
    // be set through this helper. Passing false for withLog leaves just the other object's side in
    // the log.
    Core::GameObject& Ball(const char* name, Vec2 at, bool withLog = true) {
        Core::GameObject& o = engine.CreateObject(name, false);
        o.GetTransform().SetPosition(at);
        o.AddComponent<Rigidbody2D>();
        o.AddComponent<CircleCollider2D>().radius = 0.25f;
        if (withLog) o.AddComponent<ContactLog>(log);
        o.SetActive(true);
        return o;
    }

    // Members are destroyed in reverse order: physics goes before the engine it refers to, the
    // engine before its clock, and the log last, because ContactLog components hold a pointer to
    // it.
    std::vector<std::string> log;
    Core::ManualClock clock;
    Core::Engine engine{clock};
    Physics2D physics{engine};
};

TEST_F(PhysicsComponentsTest, FallingBodyMovesItsTransformAndBothSidesHearTheHit) {
    Core::GameObject& ball = Ball("Ball", {0, 2});
    Steps(10);
    EXPECT_LT(ball.GetTransform().Position().y, 2.0f) << "the transform follows the body";
    Steps(100);
    EXPECT_NEAR(ball.GetTransform().Position().y, 0.25f, 0.02f);
    // Comparing the whole log also proves that a resting ball produces neither a second enter nor
    // an exit, and that the floor is told before the ball.
    EXPECT_EQ(log, (std::vector<std::string>{"Floor:collisionEnter:Ball", "Ball:collisionEnter:Floor"}));
    const Collision2D& hit = ball.GetComponent<ContactLog>()->last;
    EXPECT_TRUE(hit.other->CompareTag("Hittable"));
    EXPECT_EQ(hit.otherRigidbody, nullptr) << "the floor has no body of its own";
    // Falling 1.75 units from rest: about sqrt(2 g h) when it lands.
    EXPECT_NEAR(hit.relativeVelocity.y, std::sqrt(2.0f * 9.81f * 1.75f), 0.5f);
}

TEST_F(PhysicsComponentsTest, TriggerZoneReportsEnterAndExitWithTags) {
    Core::GameObject& zone = engine.CreateObject("Zone", false);
    zone.SetTag("Finish");
    zone.GetTransform().SetPosition({5, 2});
    auto& box = zone.AddComponent<BoxCollider2D>();
    box.isTrigger = true;
    // The zone covers y from 1.75 to 2.25, so a ball dropped from 4 passes right through it and
    // goes on to the floor. That is why both trigger pairs come before the collision pair.
    box.size = {2, 0.5f};
    zone.AddComponent<ContactLog>(log);
    zone.SetActive(true);
    Core::GameObject& ball = Ball("Ball", {5, 4});
    Steps(60);
    EXPECT_EQ(ball.GetComponent<ContactLog>()->lastTriggerTag, "Finish");
    const std::vector<std::string> expected{"Zone:triggerEnter:Ball", "Ball:triggerEnter:Zone", "Zone:triggerExit:Ball",
                                            "Ball:triggerExit:Zone", "Floor:collisionEnter:Ball", "Ball:collisionEnter:Floor"};
    EXPECT_EQ(log, expected);
}

TEST_F(PhysicsComponentsTest, DeactivatingAnObjectInsideATriggerTellsTheOtherAtOnce) {
    Core::GameObject& zone = engine.CreateObject("Zone", false);
    zone.GetTransform().SetPosition({0, 3});
    auto& box = zone.AddComponent<BoxCollider2D>();
    box.isTrigger = true;
    box.size = {4, 4};
    zone.AddComponent<ContactLog>(log);
    zone.SetActive(true);
    Core::GameObject& ball = Ball("Ball", {0, 3}, false);
    // Without gravity the ball stays in the middle of the zone, so the exit checked below can come
    // only from the deactivation.
    ball.GetComponent<Rigidbody2D>()->SetGravityScale(0.0f);
    Steps(2);
    ASSERT_EQ(log, (std::vector<std::string>{"Zone:triggerEnter:Ball"}));
    // No step runs between this call and the check, so the exit has to be delivered inside
    // SetActive itself.
    ball.SetActive(false);
    EXPECT_EQ(log.back(), "Zone:triggerExit:Ball") << "delivered while the ball's collider still exists";
}

// A finish zone that switches off whatever enters it, as the crane's goal does.
class Swallow : public Core::Component, public IContactHandler {
public:
    // Deactivates the other object while the contact callbacks are still being delivered, which is
    // the hard case for the dispatcher: the remaining listeners must still get a consistent enter
    // and exit.
    void OnTriggerEnter2D(Collider2D& other) override { other.GetGameObject().SetActive(false); }
};

TEST_F(PhysicsComponentsTest, ObjectSwitchedOffByATriggerHandlerStillExits) {
    Core::GameObject& zone = engine.CreateObject("Zone", false);
    zone.GetTransform().SetPosition({0, 2});
    auto& box = zone.AddComponent<BoxCollider2D>();
    box.isTrigger = true;
    box.size = {2, 0.5f};
    zone.AddComponent<Swallow>();
    zone.AddComponent<ContactLog>(log);
    zone.SetActive(true);
    Core::GameObject& ball = Ball("Ball", {0, 3});
    Steps(40);
    EXPECT_FALSE(ball.ActiveSelf());
    // The zone's log keeps enter before exit even though Swallow was added ahead of it. The ball
    // has a log too but adds no line, since it is already inactive when its turn would come, and
    // it never reaches the floor.
    EXPECT_EQ(log, (std::vector<std::string>{"Zone:triggerEnter:Ball", "Zone:triggerExit:Ball"}));
}

// A ball outside the floor's mask falls through it; one in the floor's
// category and mask lands on it.
TEST_F(PhysicsComponentsTest, CollidersMeetOnlyWhenEachIsInTheOthersMask) {
    Core::GameObject& shelf = engine.CreateObject("Shelf", false);
    shelf.GetTransform().SetPosition({8, 1});
    auto& box = shelf.AddComponent<BoxCollider2D>();
    box.size = {4, 0.2f};
    // Category and mask share a single bit, so the shelf meets just those colliders that carry
    // this bit in both fields. The ball named Apart keeps the default bits and does not qualify.
    box.categoryBits = 0x0100;
    box.maskBits = 0x0100;
    shelf.SetActive(true);
    Core::GameObject& apart = Ball("Apart", {7.5f, 3}, false);
    // Assembled by hand because Ball() activates its object before the category and mask could be
    // changed.
    Core::GameObject& together = engine.CreateObject("Together", false);
    together.GetTransform().SetPosition({8.5f, 3});
    together.AddComponent<Rigidbody2D>();
    auto& circle = together.AddComponent<CircleCollider2D>();
    circle.radius = 0.25f;
    circle.categoryBits = 0x0100;
    circle.maskBits = 0x0100;
    together.SetActive(true);
    Steps(100);
    // The shelf's top is at 1 + 0.1 = 1.1, and the radius of 0.25 puts the resting centre at 1.35.
    EXPECT_NEAR(together.GetTransform().Position().y, 1.35f, 0.02f) << "on the shelf";
    EXPECT_NEAR(apart.GetTransform().Position().y, 0.25f, 0.02f) << "through the shelf onto the floor";
}

TEST_F(PhysicsComponentsTest, MovingTheTransformByHandTeleportsTheBody) {
    Core::GameObject& ball = Ball("Ball", {0, 5}, false);
    auto& body = *ball.GetComponent<Rigidbody2D>();
    body.SetGravityScale(0.0f);
    Steps(1);
    // The first step has already tied body and transform together, so this write conflicts with
    // the body's old pose. The next step must take the transform's value instead of overwriting it
    // with {0, 5}.
    ball.GetTransform().SetPosition({3, 4});
    Steps(1);
    EXPECT_NEAR(body.position().x, 3.0f, 1e-5f);
    EXPECT_NEAR(ball.GetTransform().Position().y, 4.0f, 1e-5f);
}

TEST_F(PhysicsComponentsTest, ChildColliderUsesTheParentsBodyAndParentHearsItsContacts) {
    Core::GameObject& cart = engine.CreateObject("Cart", false);
    cart.GetTransform().SetPosition({0, 1});
    cart.AddComponent<Rigidbody2D>();
    cart.AddComponent<ContactLog>(log);
    Core::GameObject& wheel = cart.CreateChild("Wheel");
    wheel.GetTransform().SetLocalPosition({0.5f, -0.5f});
    auto& circle = wheel.AddComponent<CircleCollider2D>();
    cart.SetActive(true);
    EXPECT_EQ(circle.attachedRigidbody(), cart.GetComponent<Rigidbody2D>());
    Steps(100);
    // The floor names the wheel, because that object holds the collider, while the callback on the
    // moving side goes to the cart, which holds the body. The wheel has no log of its own.
    EXPECT_EQ(log, (std::vector<std::string>{"Floor:collisionEnter:Wheel", "Cart:collisionEnter:Floor"}));
    // The wheel (radius 0.5 at 0.5 below the cart) rests on the floor.
    EXPECT_NEAR(cart.GetTransform().Position().y, 1.0f, 0.05f);

    // Switching off the parent's body must not take the child's collider with it; the shape moves
    // to a body without a Rigidbody2D, so attachedRigidbody becomes null.
    cart.GetComponent<Rigidbody2D>()->SetEnabled(false);
    EXPECT_TRUE(circle.HasShape()) << "the collider keeps a static body of its own";
    EXPECT_EQ(circle.attachedRigidbody(), nullptr);
}

// Builds a bar 2 units wide, centred at {1, 5} and hinged at its left end, world point {0, 5}.
// hingeFirst changes just the order in which the components are added, so callers can check that a
// hinge also finds a body added after it.
Core::GameObject& Pendulum(Core::Engine& engine, bool hingeFirst) {
    Core::GameObject& bar = engine.CreateObject("Bar", false);
    bar.GetTransform().SetPosition({1, 5});
    HingeJoint2D* hinge = nullptr;
    if (hingeFirst) hinge = &bar.AddComponent<HingeJoint2D>();
    bar.AddComponent<Rigidbody2D>();
    bar.AddComponent<BoxCollider2D>().size = {2, 0.2f};
    if (!hingeFirst) hinge = &bar.AddComponent<HingeJoint2D>();
    hinge->anchor = {-1, 0};
    hinge->useLimits = true;
    hinge->lowerAngle = -30;
    hinge->upperAngle = 30;
    bar.SetActive(true);
    return bar;
}

TEST_F(PhysicsComponentsTest, HingeHoldsItsLimitAndSwitchingItOffDropsTheBody) {
    for (bool hingeFirst : {false, true}) {
        SCOPED_TRACE(hingeFirst ? "hinge added before its body" : "hinge added after its body");
        Core::GameObject& bar = Pendulum(engine, hingeFirst);
        auto& hinge = *bar.GetComponent<HingeJoint2D>();
        ASSERT_TRUE(hinge.IsLive());
        Steps(150);
        // The free right end swings down, which is a negative angle, until the lower limit stops
        // it. The bar's centre then hangs about 0.5 below the pivot, since sin 30 degrees is 0.5.
        EXPECT_NEAR(hinge.jointAngle(), -30.0f, 2.5f);
        EXPECT_NEAR(bar.GetTransform().Rotation(), -30.0f, 2.5f);
        const float pinnedY = bar.GetTransform().Position().y;

        hinge.SetEnabled(false);
        Steps(25);
        EXPECT_LT(bar.GetTransform().Position().y, pinnedY - 1.0f) << "free to fall";
        hinge.SetEnabled(true);
        EXPECT_TRUE(hinge.IsLive());
        // The fixture's engine is reused for the second order, so the bar is destroyed and one
        // more step run before another one is built.
        bar.Destroy();
        Steps(1);
    }
}

TEST(PhysicsComponentsDeterminism, ScriptedSceneHashesTheSameTwice) {
    // Each run builds its own clock, engine and physics, so nothing can carry over from the first
    // run and influence the second hash.
    auto run = []() {
        Core::ManualClock clock;
        Core::Engine engine{clock};
        Physics2D physics{engine};
        Core::GameObject& floor = engine.CreateObject("Floor", false);
        floor.AddComponent<BoxCollider2D>().size = {20, 1};
        floor.SetActive(true);
        for (int i = 0; i < 10; ++i) {
            Core::GameObject& o = engine.CreateObject("Crate" + std::to_string(i), false);
            // Crates fill three columns at x = -0.6, 0 and 0.6, each one higher and turned further
            // than the last. Crate 4, for example, starts at {0, 3.2} and 44 degrees, so the pile
            // tumbles and makes many contacts.
            o.GetTransform().SetPosition({static_cast<float>(i % 3) * 0.6f - 0.6f, 1.0f + static_cast<float>(i) * 0.55f});
            o.GetTransform().SetRotation(static_cast<float>(i) * 11.0f);
            auto& body = o.AddComponent<Rigidbody2D>();
            body.linearDrag = 0.3f;
            o.AddComponent<BoxCollider2D>().size = {0.5f, 0.5f};
            o.SetActive(true);
        }
        Pendulum(engine, false);
        for (int step = 0; step < 250; ++step) {
            clock.Advance(kFixedStep);
            engine.Tick();
        }
        return physics.World().StateHash();
    };
    const std::uint64_t first = run();
    EXPECT_EQ(first, run());
}

} // namespace
} // namespace Brindlecove::Physics
