// SPDX-License-Identifier: MIT
// The crane against the real game server on loopback: Ally's desk sends the
// stick and the magnet, OldDog's hall follows the room's direction, and the
// walkthrough run played through the desk solves the crane and recycles
// three cans, which awards RECYCLING.
#include "game/level1/magnet_crane/crane_controller.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/effects/effect_sequence.hpp"
#include "engine/physics/physics2d.hpp"
#include "engine/physics/rigidbody2d.hpp"
#include "game/level1/magnet_crane/crane_ball.hpp"
#include "game/level1/magnet_crane/crane_joystick.hpp"
#include "game/level1/magnet_crane/crane_magnet.hpp"
#include "game/level1/magnet_crane/crane_rig.hpp"
#include "game/level1/magnet_crane/crane_scenario.hpp"
#include "game/level1/magnet_crane/crane_steering_controller.hpp"
#include "game/level1/magnet_crane/magnetic_obstacle.hpp"
#include "game/level1/magnet_kit/gear.hpp"
#include "game/menu/modals/modal_manager.hpp"
#include "game/services/achievements/completion.hpp"
#include "game/services/achievements/game_services_kit.hpp"
#include "game/services/achievements/mobile_game_services.hpp"
#include "rooms/protocol/payload.hpp"
#include "schema/game_state.hpp"
#include "tests/game/level1/game_room_fixture.hpp"

namespace Brindlecove::Level1::Magnet {
namespace {

using Core::Vec2;
using Testing::GameRoomFixture;

// Ties a desk, a hall and a physics world to one engine that is connected to a game room, and
// checks the loop between them: the desk sends a direction or a magnet switch, the room's state
// changes, and the hall moves its crane from that state. Each test opens the room as one
// detective, while the partner's side is only a sender of commands and a second copy of the state.
// Changes arrive some frames later, so tests wait with PumpUntil before they assert or let physics
// run on.
class CraneRoom : public ::testing::Test, protected GameRoomFixture {
protected:
    [[nodiscard]] Schema::MagnetCrane& Local() { return LocalState().level1().magnetCrane(); }
    // The partner's own copy of the state. A change seen here has gone through the room and was
    // not merely set on the sending side.
    [[nodiscard]] Schema::MagnetCrane& Partner() { return PartnerState().level1().magnetCrane(); }

    // OldDog's hall, as the scene lays it out (without its look).
    CraneRig& Hall()
    {
        auto& wall = harness.GetEngine().CreateObject("MagnetWall");
        hall = BuildCraneRig(wall);
        // Switched on only once the whole rig has been built.
        hall.root->SetActive(true);
        return hall;
    }
    // Ally's desk: the steering, its stick and the three gears.
    CraneSteeringController& Desk()
    {
        auto& desk = harness.GetEngine().CreateObject("CraneDesk");
        auto& steering = desk.AddComponent<CraneSteeringController>();
        auto& stick = desk.CreateChild("Stick");
        joystick = &stick.AddComponent<CraneJoystick>();
        joystick->_controller = &steering;
        // Stick and steering point at each other: the stick hands its direction to the steering,
        // and the steering passes the arrow keys to the stick, so both inputs share one current
        // direction.
        steering._joystick = joystick;
        steering._horizontalGear = &desk.CreateChild("HorizontalGear").AddComponent<Gear>();
        steering._verticalGear = &desk.CreateChild("VerticalGear").AddComponent<Gear>();
        steering._verticalGearSmall = &desk.CreateChild("VerticalGearSmall").AddComponent<Gear>();
        magnetOn = &desk.CreateChild("MagnetOn").AddComponent<Effects::EffectSequence>();
        // The sequence holds no effects; its completions are counted as the plays of the lamp.
        countOn = magnetOn->OnComplete().Subscribe([this] { ++magnetOnPlays; });
        steering._activateMagnetFeedback = magnetOn;
        return steering;
    }
    void Steps(int count)
    {
        // One frame per fixed step, so a count is also game time: 50 steps are 1 s.
        for (int i = 0; i < count; ++i) harness.Advance(Physics::kFixedStep);
    }
    static Input::PointerEventData At(float x, float y)
    {
        Input::PointerEventData data;
        data.position = {x, y};
        return data;
    }

    // The base class is constructed first, so the harness and its engine exist before this world
    // is made and outlive it.
    Physics::Physics2D physics{harness.GetEngine()};
    CraneRig hall;
    CraneJoystick* joystick = nullptr;
    Effects::EffectSequence* magnetOn = nullptr;
    int magnetOnPlays = 0;
    Core::Subscription countOn;
};

TEST_F(CraneRoom, AllysStickAndKeysAndMagnetButtonReachTheRoom)
{
    Open(Detective::Ally);
    CraneSteeringController& desk = Desk();
    joystick->OnBeginDrag(At(500, 500));
    joystick->OnDrag(At(530, 503));  // 30 pixels right: screen y runs down, 3 is inside the dead zone
    ASSERT_TRUE(PumpUntil([&] { return Partner().axisX() == 1.0f && Partner().axisY() == 0.0f; }));
    EXPECT_EQ(desk._horizontalGear->Turning(), -1) << "right turns the horizontal gear clockwise";
    // Drags are measured from where they began: (500, 470) against (500, 500) is straight up.
    // Measured from the last position it would be 30 left and 33 up, a diagonal, which keeps the
    // old direction.
    joystick->OnDrag(At(500, 470));  // 30 pixels up the screen
    ASSERT_TRUE(PumpUntil([&] { return Partner().axisX() == 0.0f && Partner().axisY() == 1.0f; }));
    EXPECT_EQ(desk._horizontalGear->Turning(), 0);
    EXPECT_EQ(desk._verticalGear->Turning(), -1);
    EXPECT_EQ(desk._verticalGearSmall->Turning(), 1);
    // Letting go has to send a zero direction, or the crane would run on.
    joystick->OnEndDrag(At(500, 470));
    ASSERT_TRUE(PumpUntil([&] { return Partner().axisY() == 0.0f; }));
    EXPECT_EQ(joystick->CurrentDirection(), Direction::None);

    // The arrow keys go through the same stick.
    Input::CallbackContext key;
    key.phase = Input::InputActionPhase::Performed;
    key.value = {-1, 0};
    desk.OnMovement(key);
    ASSERT_TRUE(PumpUntil([&] { return Partner().axisX() == -1.0f; }));
    EXPECT_EQ(joystick->CurrentDirection(), Direction::Left);
    // Released keys arrive as a performed input with a zero value, not as a phase of their own.
    key.value = {0, 0};
    desk.OnMovement(key);
    ASSERT_TRUE(PumpUntil([&] { return Partner().axisX() == 0.0f; }));

    desk.SwitchMagnet();
    ASSERT_TRUE(PumpUntil([&] { return Partner().activated(); }));
    EXPECT_TRUE(PumpUntil([&] { return magnetOnPlays == 1; })) << "the desk's lamp lights with the room's magnet";
    Input::CallbackContext space;
    space.phase = Input::InputActionPhase::Performed;
    desk.OnSwitchMagnet(space);
    // The same key in another phase must be ignored: a second switch could turn the magnet back
    // on.
    space.phase = Input::InputActionPhase::Started;
    desk.OnSwitchMagnet(space);
    ASSERT_TRUE(PumpUntil([&] { return !Partner().activated(); })) << "only the press switches";
    // A few more frames give a late second switch time to show.
    harness.PumpFrames(5);
    EXPECT_FALSE(Local().activated());

    // The desk going away (Ally turns to another wall) stops the crane.
    joystick->ChangeDirection(Direction::Down);
    // The crane has to be running in the room first, or the zero awaited below would prove
    // nothing.
    ASSERT_TRUE(PumpUntil([&] { return Partner().axisY() == -1.0f; }));
    desk.GetGameObject().SetActive(false);
    EXPECT_TRUE(PumpUntil([&] { return Partner().axisY() == 0.0f; }));
}

TEST_F(CraneRoom, TheRoomsDirectionMovesTheHookOnOldDogsScreen)
{
    Open(Detective::OldDog);
    CraneRig& rig = Hall();
    // The crane sets up its rope as it starts, so the start position is read after one step.
    Steps(1);
    const Vec2 start = rig.hook->GetTransform().Position();
    PartnerSend("SetCraneDirectionCommand", Rooms::Payload().Set("axisX", 1.0).Set("axisY", 0.0));
    ASSERT_TRUE(PumpUntil([&] { return Local().axisX() == 1.0f; }));
    Steps(50);  // 1 s at 2 units per second
    EXPECT_NEAR(rig.hook->GetTransform().Position().x - start.x, 2.0f, 0.1f);
    EXPECT_NEAR(rig.craneBase->GetTransform().Position().x, rig.hook->GetTransform().Position().x, 0.05f)
        << "the trolley runs over the hook";
    PartnerSend("SetCraneDirectionCommand", Rooms::Payload().Set("axisX", 0.0).Set("axisY", 0.0));
    // Wait for the stop to arrive before reading the position, so that what is left to measure is
    // sway and not driving.
    ASSERT_TRUE(PumpUntil([&] { return Local().axisX() == 0.0f; }));
    const float stopped = rig.hook->GetTransform().Position().x;
    Steps(50);
    EXPECT_NEAR(rig.hook->GetTransform().Position().x, stopped, 0.15f) << "it stops (and sways a little)";

    PartnerSend("SwitchCraneActivatedCommand");
    ASSERT_TRUE(PumpUntil([&] { return Local().activated(); }));
    // The state changing and the hall's magnet following it are two events, so each gets its own
    // wait.
    EXPECT_TRUE(PumpUntil([&] { return rig.magnet->Activated(); }));
}

// The walkthrough played through the desk, each change waiting for the
// room's answer before the next physics step, as one screen with both the
// desk and the hall would see it.
TEST_F(CraneRoom, TheWalkthroughThroughTheDeskSolvesTheCraneAndThreeCansAwardRecycling)
{
    const auto folder = std::filesystem::path(::testing::TempDir()) / "magnet_crane_achievements";
    // Progress left by an earlier run would count towards the award, so the folder is emptied
    // first.
    std::filesystem::remove_all(folder);
    LocalGameServicesKit kit(folder / "achievements.cfg", "Crane");
    // The sign-in flag is static and outlives a test; it is cleared here and again at the end, so
    // no test inherits it.
    MobileGameServices::ResetForTests();
    Core::Engine& engine = harness.GetEngine();
    engine.CreateObject("Modals").AddComponent<UI::ModalManager>();
    // Created inactive so that the kit is in place before the component wakes.
    auto& services = engine.CreateObject("GameServices", false).AddComponent<MobileGameServices>();
    services.kit = &kit;
    services.GetGameObject().SetActive(true);
    ASSERT_TRUE(PumpUntil([] { return MobileGameServices::isAuthenticated; }));

    Open(Detective::OldDog);
    CraneSteeringController& desk = Desk();
    CraneRig& rig = Hall();
    rig.root->AddComponent<CansAchievement>();
    const auto& run = ShippedCraneRun();
    int step = 0;
    for (const CraneCue& cue : run) {
        // Cues carry absolute steps while Steps takes a count, so the difference is run: cues at
        // 100 and 130 give 30 steps.
        Steps(cue.step - step);
        step = cue.step;
        joystick->ChangeDirection(cue.direction);
        // The desk can only toggle, so it is pressed just when the room differs from the cue. A
        // cue for "on" with the magnet on already would otherwise switch it off. A cue without a
        // magnet value leaves it alone.
        if (cue.magnet && *cue.magnet != Local().activated()) desk.SwitchMagnet();
        const Vec2 v = VectorOf(cue.direction);
        ASSERT_TRUE(PumpUntil([&] {
            return Local().axisX() == v.x && Local().axisY() == v.y && (!cue.magnet || Local().activated() == *cue.magnet);
        })) << "cue at step " << cue.step;
        if (cue.magnet) {
            ASSERT_TRUE(PumpUntil([&] { return rig.magnet->Activated() == *cue.magnet; }));
        }
    }
    // Two more seconds after the last cue let the loads come to their ends.
    Steps(100);
    EXPECT_TRUE(rig.ball->Finished());
    EXPECT_TRUE(PumpUntil([&] { return Local().solved(); })) << "the finish asked the room";
    EXPECT_TRUE(rig.controller->Solved());
    // The cans are counted in the room's state, so the hall's reports must have arrived there
    // before the award can be expected.
    EXPECT_TRUE(PumpUntil([&] { return Local().recycledCans() >= CansAchievement::RequiredCans; }))
        << static_cast<int>(Local().recycledCans());
    EXPECT_TRUE(PumpUntil([&] { return kit.Progress("RECYCLING") == 100.0; })) << "RECYCLING awarded";
    EXPECT_GE(harness.Count("Achievement unlocked"), 1);
    MobileGameServices::ResetForTests();
}

} // namespace
} // namespace Brindlecove::Level1::Magnet
