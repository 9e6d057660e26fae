// SPDX-License-Identifier: MIT
// The magnet kit's props in a real physics world, stepped by the engine.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/effects/effect_sequence.hpp"
#include "engine/effects/standard_effects.hpp"
#include "engine/physics/collider2d.hpp"
#include "engine/physics/physics2d.hpp"
#include "engine/physics/rigidbody2d.hpp"
#include "game/level1/magnet_kit/ball.hpp"
#include "game/level1/magnet_kit/gear.hpp"
#include "game/level1/magnet_kit/hittable_object.hpp"
#include "game/level1/magnet_kit/magnet.hpp"
#include "game/level1/magnet_kit/magnetic_object.hpp"
#include "game/level1/magnet_kit/physics_host.hpp"
#include "game/level1/magnet_kit/shaking_object.hpp"

namespace Brindlecove::Level1::Magnet {
namespace {

using Core::Vec2;
using Physics::Rigidbody2D;

// Counts its plays and keeps the intensity of the last one.
class Probe final : public Effects::Effect {
public:
    // Keeps pointers to the caller's counters, so these must stay in place for as long as the
    // sequence can play.
    explicit Probe(int& plays, float& intensity) : _plays(&plays), _intensity(&intensity) {}
    void Begin(const Effects::EffectPlayContext& context) override
    {
        ++*_plays;
        *_intensity = context.intensity;
    }

private:
    int* _plays;
    float* _intensity;
};

// A sequence with the counters its Probe writes to. An intensity of -1 means that it has not
// played yet.
struct Feedback {
    Effects::EffectSequence* sequence = nullptr;
    int plays = 0;
    float intensity = -1.0f;
};

class MagnetKitTest : public ::testing::Test {
protected:
    // Moves the hand-driven clock by one fixed step per tick. No real time is involved, and 50
    // steps are 1 s.
    void Steps(int count)
    {
        for (int i = 0; i < count; ++i) {
            clock.Advance(Physics::kFixedStep);
            engine.Tick();
        }
    }
    // A sequence that counts; `length` > 0 keeps it playing that long.
    Feedback& Sequence(const char* name, float length = 0.0f)
    {
        // Slots come from a fixed array of eight, whose addresses the probes rely on. A test that
        // needs more in total has to set `used` back once the old sequences are gone.
        auto& f = feedbacks[used++];
        // Cleared before the probe takes its references, so a reused slot starts from zero plays.
        f = Feedback{};
        f.sequence = &engine.CreateObject(name).AddComponent<Effects::EffectSequence>();
        f.sequence->Add<Probe>(f.plays, f.intensity);
        if (length > 0.0f) f.sequence->Add<Effects::WaitEffect>(length);
        return f;
    }
    Core::GameObject& Body(const char* name, Vec2 at, Physics::BodyType type, Vec2 box)
    {
        // Created inactive so that position, body type and box size are set before the body enters
        // the world.
        Core::GameObject& o = engine.CreateObject(name, false);
        o.GetTransform().SetPosition(at);
        o.AddComponent<Rigidbody2D>().bodyType = type;
        o.AddComponent<Physics::BoxCollider2D>().size = box;
        o.SetActive(true);
        return o;
    }

    // Order matters: the engine takes the clock and the world takes the engine, and they are
    // destroyed in reverse.
    Core::ManualClock clock;
    Core::Engine engine{clock};
    Physics::Physics2D physics{engine};
    Feedback feedbacks[8];
    int used = 0;
};

TEST_F(MagnetKitTest, MagnetPlaysItsEffectOnlyWhenTheSwitchChanges)
{
    auto& on = Sequence("On");
    auto& off = Sequence("Off");
    auto& magnet = engine.CreateObject("Magnet").AddComponent<Magnet>();
    magnet._activateMagnetFeedback = on.sequence;
    magnet._deactivateMagnetFeedback = off.sequence;
    // Off, on, on, off: only the third and fourth differ in kind. The first and third calls repeat
    // the current state and stay silent, which leaves one play for each effect.
    magnet.ChangeActive(false);
    magnet.ChangeActive(true);
    magnet.ChangeActive(true);
    EXPECT_TRUE(magnet.Activated());
    magnet.ChangeActive(false);
    EXPECT_EQ(on.plays, 1);
    EXPECT_EQ(off.plays, 1) << "switching off what was never on plays nothing";
}

// A load held under a kinematic magnet rides along at the offset it had when
// grabbed, falls when let go, and a second grab holds it where it lies then.
TEST_F(MagnetKitTest, HeldLoadFollowsTheMagnetAndFallsWhenLetGo)
{
    auto& magnet = Body("Magnet", {0, 5}, Physics::BodyType::Kinematic, {1.0f, 0.4f});
    // The load starts 0.3 to the right of the magnet and 0.5 below it; the same two numbers are
    // expected after the ride.
    auto& load = Body("Load", {0.3f, 4.5f}, Physics::BodyType::Dynamic, {0.5f, 0.5f});
    auto& grabbed = Sequence("Grabbed");
    auto& magnetic = load.AddComponent<MagneticObject>();
    magnetic._magnetBody = Core::Handle<Rigidbody2D>(magnet.GetComponent<Rigidbody2D>());
    magnetic._grabbedFeedback = grabbed.sequence;
    magnetic.ChangeAttachment(true);
    magnetic.OnGrabbed();
    ASSERT_TRUE(magnetic.IsAttached());
    EXPECT_EQ(grabbed.plays, 1);

    magnet.GetComponent<Rigidbody2D>()->SetVelocity({2.0f, 0});
    Steps(50);  // 1 s at 2 units per second
    const Vec2 m = magnet.GetTransform().Position();
    const Vec2 l = load.GetTransform().Position();
    EXPECT_GT(m.x, 1.9f);
    EXPECT_NEAR(l.x - m.x, 0.3f, 0.05f) << "the offset at grab time is kept";
    EXPECT_NEAR(l.y - m.y, -0.5f, 0.05f);

    // The magnet stands still from here on, so what follows shows the load's own movement.
    magnet.GetComponent<Rigidbody2D>()->SetVelocity({0, 0});
    magnetic.ChangeAttachment(false);
    EXPECT_FALSE(magnetic.IsAttached());
    Steps(25);
    const float fallen = load.GetTransform().Position().y;
    EXPECT_LT(fallen, l.y - 0.5f) << "a dropped load falls";

    magnetic.ChangeAttachment(true);
    // The magnet is still above. Had the first grab's offset been kept, the load would jump back
    // to 0.5 below it instead of staying at `fallen`.
    Steps(10);
    EXPECT_NEAR(load.GetTransform().Position().y, fallen, 0.1f) << "a new hold pins it where it is, no snap back";
    load.SetActive(false);
    EXPECT_FALSE(magnetic.IsAttached()) << "a load leaving the world lets go";
}

// Impact sounds, played by the moving body, chosen by the other's type.
TEST_F(MagnetKitTest, HitsPlayTheOtherTypesEffectScaledBySpeed)
{
    struct Case {
        const char* name;
        float speed;  // downwards, units per second, gravity off
        bool otherTagged;
        HittableObjectType otherType;
        int wallPlays;
        int pipePlays;
        float intensity;
    };
    // The -1 rows expect no play at all. Full intensity is a ceiling: 2 units per second give 0.5,
    // yet 6 give 1.0 and not 1.5.
    const Case cases[] = {
        {"fast on a wall: full", 6.0f, true, HittableObjectType::Wall, 1, 0, 1.0f},
        {"half speed on a pipe", 2.0f, true, HittableObjectType::Pipe, 0, 1, 0.5f},
        {"slower than the magnitude", 0.05f, true, HittableObjectType::Wall, 0, 0, -1.0f},
        {"other not tagged Hittable", 6.0f, false, HittableObjectType::Wall, 0, 0, -1.0f},
        {"other of no type", 6.0f, true, HittableObjectType::None, 0, 0, -1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case takes the first two slots again; the sequences of the case before were
        // destroyed at its end.
        used = 0;
        auto& wall = Sequence("HitWall");
        auto& pipe = Sequence("HitPipe");
        // One unit high and centred at -0.5, so its top lies at y = 0.
        auto& floor = Body("Floor", {0, -0.5f}, Physics::BodyType::Static, {20, 1});
        if (c.otherTagged) floor.SetTag(HittableObject::Tag);
        floor.AddComponent<HittableObject>()._type = c.otherType;
        // Half a unit high and centred at 0.3, so it starts 0.05 above the floor.
        auto& box = Body("Box", {0, 0.3f}, Physics::BodyType::Dynamic, {0.5f, 0.5f});
        auto& body = *box.GetComponent<Rigidbody2D>();
        // Without gravity the box arrives at just the speed the case names.
        body.SetGravityScale(0.0f);
        body.SetVelocity({0, -c.speed});
        auto& hittable = box.AddComponent<HittableObject>();
        hittable._rigidbody = &body;
        // The effects belong to the moving box; the floor only supplies its tag and type, which
        // decide which of them plays.
        hittable._hitWallFeedback = wall.sequence;
        hittable._hitPipeFeedback = pipe.sequence;
        // 3 s are enough for the slowest case too: at 0.05 units per second the 0.05 gap takes 1
        // s, so its silence comes from the speed and not from a missing contact.
        Steps(150);
        EXPECT_EQ(wall.plays, c.wallPlays);
        EXPECT_EQ(pipe.plays, c.pipePlays);
        const float intensity = c.wallPlays + c.pipePlays > 0 ? (c.wallPlays > 0 ? wall.intensity : pipe.intensity) : -1.0f;
        EXPECT_NEAR(intensity, c.intensity, 0.02f);
        // Everything is removed and one step run, so the next case's bodies do not meet these.
        floor.Destroy();
        box.Destroy();
        wall.sequence->GetGameObject().Destroy();
        pipe.sequence->GetGameObject().Destroy();
        Steps(1);
    }
}

TEST_F(MagnetKitTest, BallRunsItsCallbacksOnceInOrder)
{
    auto& ball = engine.CreateObject("Ball").AddComponent<Ball>();
    std::string calls;
    ball._onFinished = {[&] { calls += "a"; }, [&] { calls += "b"; }};
    ball.OnFinished();
    // A second arrival must add nothing: "ab" shows both the order and that each callback ran
    // once.
    ball.OnFinished();
    EXPECT_TRUE(ball.Finished());
    EXPECT_EQ(calls, "ab");
}

TEST_F(MagnetKitTest, ShakingGoesOnUntilSwitchedOff)
{
    auto& shake = Sequence("Shake", 0.1f);
    auto& shaking = engine.CreateObject("Lamp").AddComponent<ShakingObject>();
    shaking._shake = shake.sequence;
    shaking.Shake(true);
    Steps(30);  // 0.6 s of a 0.1 s shake
    EXPECT_GE(shake.plays, 5) << "played again each time it ended";
    EXPECT_TRUE(shaking.IsShaking());
    shaking.Shake(false);
    // Read after switching off, so a replay started later would raise the count.
    const int plays = shake.plays;
    Steps(30);
    EXPECT_FALSE(shaking.IsShaking());
    EXPECT_EQ(shake.plays, plays);
}

TEST_F(MagnetKitTest, GearTurnsBothWaysAndOnlyAStoppingGearSoundsItsStop)
{
    // 5 s outlast the 3 s of turning in this test, so a turning effect that is silent was stopped
    // and did not just run out.
    auto& left = Sequence("Left", 5.0f);
    auto& right = Sequence("Right", 5.0f);
    auto& stop = Sequence("Stop");
    auto& gear = engine.CreateObject("Gear").AddComponent<Gear>();
    gear._rotateLeft = left.sequence;
    gear._rotateRight = right.sequence;
    gear._stop = stop.sequence;
    gear.StopFeedbacks();
    EXPECT_EQ(stop.plays, 0) << "a resting gear stays quiet";
    gear.RotateLeft();
    Steps(50);
    EXPECT_GT(gear.GetTransform().LocalRotation(), 10.0f) << "left is counter-clockwise";
    // Reversing without a stop in between has to end the left effect, but it must not sound the
    // stop: the single stop play counted below belongs to StopFeedbacks.
    gear.RotateRight();
    EXPECT_FALSE(left.sequence->IsPlaying());
    EXPECT_TRUE(right.sequence->IsPlaying());
    // Twice as long as the left turn, so the gear passes its starting angle and ends on the other
    // side.
    Steps(100);
    EXPECT_LT(gear.GetTransform().LocalRotation(), 0.0f);
    gear.StopFeedbacks();
    EXPECT_FALSE(right.sequence->IsPlaying());
    EXPECT_EQ(stop.plays, 1);
    EXPECT_EQ(gear.Turning(), 0);
    EXPECT_EQ(left.plays + right.plays, 2);
}

// Uses an engine of its own, because the fixture already makes a physics world and this test has
// to begin without one.
TEST(PhysicsHostTest, MakesTheWorldOnceAndItGoesWithTheScene)
{
    Core::ManualClock clock;
    Core::Engine engine{clock};
    ASSERT_EQ(Physics::Physics2D::TryCurrent(), nullptr);
    Core::Scene& scene = engine.Scenes().CreateScene("Level");
    Physics::Physics2D& first = PhysicsHost::Ensure(scene);
    // A second call must return the same world, or the bodies of two builders in one level would
    // never touch.
    EXPECT_EQ(&PhysicsHost::Ensure(scene), &first) << "the next builder finds it";
    EXPECT_EQ(Physics::Physics2D::TryCurrent(), &first);
    // The world belongs to the scene, so unloading the scene is enough to end it and clear the
    // current one.
    EXPECT_TRUE(engine.Scenes().UnloadScene("Level"));
    EXPECT_EQ(Physics::Physics2D::TryCurrent(), nullptr);
}

} // namespace
} // namespace Brindlecove::Level1::Magnet
