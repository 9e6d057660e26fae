// SPDX-License-Identifier: MIT
// The magnet maze against the real game server, for both detectives: the
// plug and its sockets on a small wall of their own (what each move sends
// to the room), then the level as the game builds it: OldDog dragging the
// plug through the real pointer dispatcher, Ally's ball rolling the recorded
// solution onto the button, and the screenshots of both halves.
#include "game/level1/magnet_maze/steering_controller.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "content/level1/scene/magnet_maze.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/effects/effect_sequence.hpp"
#include "engine/effects/standard_effects.hpp"
#include "engine/localization/string_store.hpp"
#include "engine/physics/collider2d.hpp"
#include "engine/physics/physics2d.hpp"
#include "engine/physics/rigidbody2d.hpp"
#include "engine/testdriver/query_fields.hpp"
#include "game/flow/views/zoom_handler.hpp"
#include "game/interaction/hints/hint.hpp"
#include "game/interaction/hints/hints.hpp"
#include "game/level1/magnet_maze/maze_ball.hpp"
#include "game/level1/magnet_maze/maze_controller.hpp"
#include "game/level1/magnet_maze/maze_math.hpp"
#include "game/level1/magnet_maze/plug.hpp"
#include "game/level1/magnet_maze/socket.hpp"
#include "game/network/send.hpp"
#include "schema/game_state.hpp"
#include "schema/level1_data/puzzle_data.hpp"
#include "schema/messages/game_messages.hpp"
#include "tests/game/level1/level1_scene_fixture.hpp"
#include "tests/game/level1/level1_screenshots.hpp"

#include <nlohmann/json.hpp>

namespace Brindlecove::Level1::Magnet {
namespace {

using Testing::GameRoomFixture;

constexpr double kStep = 0.02; // one physics step per frame: the runs repeat exactly

// The rules' numbers: the rolling sound and the plug's lean.
TEST(MazeNumbers, RollingFollowsSpeedAndFloor)
{
    struct Case {
        float speed;
        bool metal, pipe;
        RollSound expected;
    };
    const Case cases[] = {
        {2.0f, true, false, {0.6f, 0.8f, 0.5f, 0.0f, true}},   // 200 reference px/s on metal
        {0.15f, true, false, {0.4f, 0.6f, 0.0f, 0.0f, false}}, // 15 px/s: silent
        {2.0f, true, true, {0.6f, 0.8f, 0.0f, 0.5f, true}},    // both floors: the pipe wins
        {10.0f, false, true, {0.8f, 1.0f, 0.0f, 1.0f, true}},  // past full speed
        {1.0f, false, false, {0.5f, 0.7f, 0.0f, 0.0f, true}},  // in the air: pitched, silent
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        const RollSound r = RollFor(c.speed, 0.2f, c.metal, c.pipe);
        EXPECT_EQ(r.moving, c.expected.moving);
        EXPECT_NEAR(r.metalPitch, c.expected.metalPitch, 1e-5f);
        EXPECT_NEAR(r.pipePitch, c.expected.pipePitch, 1e-5f);
        EXPECT_NEAR(r.metalVolume, c.expected.metalVolume, 1e-5f);
        EXPECT_NEAR(r.pipeVolume, c.expected.pipeVolume, 1e-5f);
    }
    EXPECT_EQ(PlugTilt({0.3f, 0.0f}, 0.05f), std::nullopt) << "not lifted";
    EXPECT_EQ(PlugTilt({0.0f, 0.5f}, 0.05f), std::nullopt) << "straight up";
    EXPECT_NEAR(*PlugTilt({0.3f, 0.5f}, 0.05f), 6.0f, 1e-4f);
    EXPECT_NEAR(*PlugTilt({-0.8f, 0.2f}, 0.05f), -4.0f, 1e-4f);
}

// A wall with two sockets and the plug lying on a rail, in a room with the
// partner; the water platforms' flags free the plug.
class PlugRoom : public ::testing::TestWithParam<Detective>, protected GameRoomFixture {
protected:
    void SetUp() override
    {
        Open(GetParam());
        physics = std::make_unique<Physics::Physics2D>(harness.GetEngine());
        auto& wall = harness.GetEngine().CreateObject("Wall", false);
        auto& rail = wall.CreateChild("Rail");
        rail.GetTransform().SetPosition({0, -1.6f});
        rail.AddComponent<Physics::BoxCollider2D>().size = {8.0f, 0.2f};
        left = &MakeSocket(wall, "Left", {-1.0f, 1.0f}, BallMoveDirection::Left);
        right = &MakeSocket(wall, "Right", {1.0f, 1.0f}, BallMoveDirection::Right);
        auto& leftTop = wall.CreateChild("LeftTop");
        leftTop.GetTransform().SetPosition({-3.0f, 3.0f});
        auto& rightBottom = wall.CreateChild("RightBottom");
        rightBottom.GetTransform().SetPosition({3.0f, -1.2f});
        auto& plugObject = wall.CreateChild("Plug");
        plugObject.GetTransform().SetPosition({0, -1.05f});
        auto& body = plugObject.AddComponent<Physics::Rigidbody2D>();
        body.mass = 0.3f;
        plugObject.AddComponent<Physics::BoxCollider2D>().size = {0.7f, 0.9f};
        plug = &plugObject.AddComponent<Plug>();
        plug->_rigidbody = &body;
        plug->_leftTop = &leftTop;
        plug->_rightBottom = &rightBottom;
        plug->_sockets = {left, right};
        plug->_tipOffset = {0, 0.6f};
        plug->_heldFastFeedback = &Counter(wall, "HeldFast", heldFast);
        controller = &wall.AddComponent<MazeSteeringController>();
        controller->_plug = plug;
        controller->_leftSocket = left;
        controller->_rightSocket = right;
        wall.SetActive(true);
        Steps(10); // the plug settles on its rail
    }
    void TearDown() override
    {
        harness.GetEngine().FindObject("Wall")->Destroy();
        harness.PumpFrames(2);
        physics.reset();
    }

    Effects::EffectSequence& Counter(Core::GameObject& parent, std::string name, int& count)
    {
        auto& sequence = parent.CreateChild(std::move(name)).AddComponent<Effects::EffectSequence>();
        sequence.Add<Effects::EventEffect>().onPlay.SubscribeForever([&count] { ++count; });
        return sequence;
    }
    Socket& MakeSocket(Core::GameObject& wall, const std::string& name, Core::Vec2 at, BallMoveDirection side)
    {
        auto& object = wall.CreateChild(name);
        object.GetTransform().SetPosition(at);
        auto& seat = object.CreateChild("Seat");
        seat.GetTransform().SetPosition(at - Core::Vec2{0, 0.55f});
        auto& socket = object.AddComponent<Socket>();
        socket._direction = side;
        socket._plugPosition = &seat;
        socket._plugFeedback = &Counter(object, "In", plugged[side == BallMoveDirection::Left ? 0 : 1]);
        socket._unplugFeedback = &Counter(object, "Out", unplugged[side == BallMoveDirection::Left ? 0 : 1]);
        return socket;
    }
    // Both sides count their water drops through: the plug is free.
    void FreePlug()
    {
        Network::Send(Schema::Messages::SetPassedWaterParticles{.passedParticles = 40});
        PartnerSend("SetPassedWaterParticlesCommand", Rooms::Payload().Set("passedParticles", 40));
        ASSERT_TRUE(PumpUntil([&] { return controller->PlugFree(); }));
    }
    void Steps(int n)
    {
        for (int i = 0; i < n; ++i) harness.Advance(kStep);
    }
    int Room() { return LocalState().level1().magnetMaze().magnetsActivated(); }
    // The room's value once everything sent so far has been applied: the
    // room keeps a client's order, so a marker sent last (this side's water
    // count, which no maze rule reads) comes back after all of it.
    int RoomSettled()
    {
        const int marker = ++_marker;
        Network::Send(Schema::Messages::SetPassedWaterParticles{.passedParticles = marker});
        const auto& water = LocalState().level1().waterPhysics();
        EXPECT_TRUE(PumpUntil([&] {
            return (GetParam() == Detective::Ally ? water.passedParticlesA() : water.passedParticlesB()) == marker;
        }));
        return Room();
    }
    Core::Vec2 At() { return plug->GetTransform().Position(); }
    // Picks the plug up and drags it so that its tip sits at `tip`.
    void DragTipTo(Core::Vec2 tip)
    {
        plug->PointerDown(At());
        Steps(1);
        for (int i = 1; i <= 5; ++i) {
            const Core::Vec2 from = At();
            plug->Drag(Core::Vec2::Lerp(from, tip - plug->_tipOffset, static_cast<float>(i) / 5));
            Steps(1);
        }
    }

    std::unique_ptr<Physics::Physics2D> physics;
    Socket* left = nullptr;
    Socket* right = nullptr;
    Plug* plug = nullptr;
    MazeSteeringController* controller = nullptr;
    int plugged[2] = {0, 0};
    int unplugged[2] = {0, 0};
    int heldFast = 0;

private:
    int _marker = 0; // kept below the 40 drops that would solve a side
};

INSTANTIATE_TEST_SUITE_P(BothDetectives, PlugRoom, ::testing::Values(Detective::Ally, Detective::OldDog),
                         [](const auto& info) { return std::string(info.param == Detective::Ally ? "Ally" : "OldDog"); });

TEST_P(PlugRoom, IntoTheLeftSocketSendsLeftAndDraggedOutSendsNoneOnce)
{
    FreePlug();
    DragTipTo(left->GetTransform().Position());
    EXPECT_EQ(plug->SocketUnder(), left);
    plug->PointerUp();
    Steps(2);
    EXPECT_TRUE(plug->IsPluggedIn());
    EXPECT_EQ(controller->PluggedSide(), 1);
    ASSERT_TRUE(PumpUntil([&] { return Room() == static_cast<int>(BallMoveDirection::Left); }));
    EXPECT_EQ(plugged[0], 1);

    // Out by a drag: the first move pulls it out, the rest carry it away
    // from the sockets, and it is dropped on nothing.
    plug->PointerDown(At());
    plug->Drag(At() + Core::Vec2{0.1f, 0});
    Steps(1);
    EXPECT_FALSE(plug->IsPluggedIn());
    for (int i = 0; i < 4; ++i) {
        plug->Drag(At() + Core::Vec2{0.2f, -0.5f});
        Steps(1);
    }
    plug->PointerUp();
    Steps(40);
    EXPECT_EQ(RoomSettled(), static_cast<int>(BallMoveDirection::None));
    EXPECT_EQ(unplugged[0], 1) << "one None for one pull";
    EXPECT_EQ(plugged[0] + plugged[1], 1);
    EXPECT_EQ(plug->SocketUnder(), nullptr);
    EXPECT_LT(At().y, 0.0f) << "dropped, it fell back onto the rail";
}

TEST_P(PlugRoom, DroppedOutsideAnySocketSendsNothing)
{
    FreePlug();
    PartnerSend("SwitchMazeMagnetsActivatedCommand", Rooms::Payload().Set("magnetsActivated", std::string("Right")));
    ASSERT_TRUE(PumpUntil([&] { return Room() == static_cast<int>(BallMoveDirection::Right); }));
    DragTipTo({0, 1.0f}); // between the two sockets
    EXPECT_EQ(plug->SocketUnder(), nullptr);
    plug->PointerUp();
    Steps(60);
    EXPECT_EQ(RoomSettled(), static_cast<int>(BallMoveDirection::Right)) << "the partner's value stands";
    EXPECT_EQ(plugged[0] + plugged[1] + unplugged[0] + unplugged[1], 0);
}

TEST_P(PlugRoom, APluggedSocketIgnoresASecondPlug)
{
    FreePlug();
    controller->PlugInto(BallMoveDirection::Left);
    ASSERT_TRUE(PumpUntil([&] { return Room() == static_cast<int>(BallMoveDirection::Left); }));
    left->PlugIn(*plug);
    left->PlugIn(*plug);
    EXPECT_EQ(plugged[0], 1);
    // The keys: the other side moves the plug across (None, then Right); the
    // same side again pulls it out.
    controller->PlugInto(BallMoveDirection::Right);
    ASSERT_TRUE(PumpUntil([&] { return Room() == static_cast<int>(BallMoveDirection::Right); }));
    EXPECT_EQ(unplugged[0], 1);
    EXPECT_EQ(controller->PluggedSide(), 2);
    controller->PlugInto(BallMoveDirection::Right);
    ASSERT_TRUE(PumpUntil([&] { return Room() == static_cast<int>(BallMoveDirection::None); }));
    EXPECT_EQ(unplugged[1], 1);
    EXPECT_EQ(controller->PluggedSide(), 0);
}

TEST_P(PlugRoom, ADragOutOfBoundsLeavesThePlugWhereItIs)
{
    FreePlug();
    DragTipTo({2.0f, 2.0f});
    const Core::Vec2 held = At();
    EXPECT_NEAR(held.x, 2.0f, 1e-3f);
    EXPECT_GT(plug->GetTransform().Rotation(), 0.0f) << "lifted to the right, it leans";
    for (const Core::Vec2 outside : {Core::Vec2{4.0f, 1.4f}, Core::Vec2{2.0f, 3.5f}, Core::Vec2{-4.0f, -2.0f}}) {
        plug->Drag(outside);
        Steps(3);
        EXPECT_NEAR(At().x, held.x, 1e-3f) << outside.x << "," << outside.y;
        EXPECT_NEAR(At().y, held.y, 1e-3f) << outside.x << "," << outside.y;
    }
    plug->PointerUp();
}

TEST_P(PlugRoom, TheClampHoldsThePlugUntilThePlatformsAreDone)
{
    const Core::Vec2 lying = At();
    EXPECT_FALSE(controller->PlugFree());
    DragTipTo(left->GetTransform().Position());
    plug->PointerUp();
    controller->PlugInto(BallMoveDirection::Right);
    Steps(10);
    EXPECT_EQ(heldFast, 2) << "the press and the key";
    EXPECT_NEAR(At().x, lying.x, 1e-3f);
    EXPECT_NEAR(At().y, lying.y, 1e-2f);
    EXPECT_EQ(RoomSettled(), 0);
    // One side's platforms are not enough.
    Network::Send(Schema::Messages::SetPassedWaterParticles{.passedParticles = 40});
    const auto& water = LocalState().level1().waterPhysics();
    ASSERT_TRUE(PumpUntil([&] { return GetParam() == Detective::Ally ? water.solvedForPlayerA() : water.solvedForPlayerB(); }));
    EXPECT_FALSE(controller->PlugFree());
    PartnerSend("SetPassedWaterParticlesCommand", Rooms::Payload().Set("passedParticles", 40));
    ASSERT_TRUE(PumpUntil([&] { return controller->PlugFree(); }));
    controller->PlugInto(BallMoveDirection::Right);
    EXPECT_TRUE(PumpUntil([&] { return Room() == static_cast<int>(BallMoveDirection::Right); }));
}


// The ball on two metal floor pieces with a hair's gap between them and a
// finish post at the end, in a physics world of its own.
class BallOnFloors : public ::testing::Test {
protected:
    void SetUp() override
    {
        physics = std::make_unique<Physics::Physics2D>(harness.GetEngine());
        auto& world = harness.GetEngine().CreateObject("Maze", false);
        Box(world, "FloorA", {-2.0f, 0}, {4.0f, 0.1f}, MazeBall::MetalFloorTag);
        Box(world, "FloorB", {2.06f, 0}, {4.0f, 0.1f}, MazeBall::MetalFloorTag);
        Box(world, "Finish", {4.3f, 0.4f}, {0.1f, 0.7f}, MazeBall::FinishTag);
        Box(world, "Wall", {-4.2f, 0.5f}, {0.1f, 1.0f}, MazeBall::MetalWallTag);
        auto& object = world.CreateChild("Ball");
        object.GetTransform().SetPosition({-2.0f, 1.0f});
        auto& body = object.AddComponent<Physics::Rigidbody2D>();
        object.AddComponent<Physics::CircleCollider2D>().radius = 0.3f;
        ball = &object.AddComponent<MazeBall>();
        ball->_rigidbody = &body;
        ball->_moveSpeed = 2.0f;
        ball->_fallOnMetalFeedback = &Counter(world, "Land", landed);
        ball->_fallOnButtonFeedback = &Counter(world, "Button", button);
        ball->_hitMetalWallFeedback = &Counter(world, "Knock", knocked);
        ball->_onFinished = {[this] { ++finished; }};
        world.SetActive(true);
    }
    void TearDown() override
    {
        harness.GetEngine().FindObject("Maze")->Destroy();
        harness.PumpFrames(2);
        physics.reset();
    }
    void Box(Core::GameObject& world, const char* name, Core::Vec2 at, Core::Vec2 size, const char* tag)
    {
        auto& object = world.CreateChild(name);
        object.GetTransform().SetPosition(at);
        object.SetTag(tag);
        object.AddComponent<Physics::BoxCollider2D>().size = size;
    }
    Effects::EffectSequence& Counter(Core::GameObject& parent, const char* name, int& count)
    {
        auto& sequence = parent.CreateChild(name).AddComponent<Effects::EffectSequence>();
        sequence.Add<Effects::EventEffect>().onPlay.SubscribeForever([&count] { ++count; });
        return sequence;
    }
    void Steps(double seconds)
    {
        for (double t = 0; t < seconds; t += kStep) harness.Advance(kStep);
    }

    TestSupport::ClientHarness harness;
    std::unique_ptr<Physics::Physics2D> physics;
    MazeBall* ball = nullptr;
    int landed = 0, button = 0, knocked = 0, finished = 0;
};

TEST_F(BallOnFloors, LandsOnceRollsAcrossAJointAndFinishesOnce)
{
    Steps(1.0);
    EXPECT_EQ(landed, 1) << "dropped onto metal from the air";
    EXPECT_TRUE(ball->IsOnMetal());
    EXPECT_FALSE(ball->IsMoving()) << "resting: the rolling loops are silent";
    ball->SetDirection(BallMoveDirection::Right);
    for (int i = 0; i < 300 && ball->GetTransform().Position().x < 1.0f; ++i) Steps(kStep);
    ASSERT_GT(ball->GetTransform().Position().x, 1.0f);
    EXPECT_TRUE(ball->IsMoving());
    EXPECT_GT(ball->Rolling().metalVolume, 0.0f);
    EXPECT_EQ(landed, 1) << "from one piece onto the next is no landing";
    Steps(4.0);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(button, 1);
    EXPECT_TRUE(ball->ReachedFinish());
    // Back along the floors into the wall, and onto the finish again.
    ball->SetDirection(BallMoveDirection::Left);
    Steps(6.0);
    EXPECT_GE(knocked, 1) << "the ball met the wall at speed";
    ball->SetDirection(BallMoveDirection::Right);
    Steps(6.0);
    EXPECT_EQ(finished, 1) << "a second arrival plays nothing";
    EXPECT_EQ(button, 1);
    // Lifted off the floor for longer than 0.25 s, it lands again, once.
    ball->SetDirection(BallMoveDirection::None);
    Steps(2.0);
    const int before = landed;
    ball->GetTransform().SetPosition({-2.0f, 2.0f});
    Steps(kStep); // the teleport reaches the body, which rested asleep
    ball->_rigidbody->WakeUp();
    Steps(1.5);
    EXPECT_EQ(landed, before + 1);
}

} // namespace
} // namespace Brindlecove::Level1::Magnet

namespace Brindlecove::Content::Level1 {
namespace {

namespace MG = Brindlecove::Level1::Magnet;
using Testing::Level1Scene;

// The level as the game builds it, opened in the main room.
class MazeScene : public Level1Scene {
protected:
    void EnterTogether() override
    {
        Level1Scene::EnterTogether();
        // Screen pixels read as world units here: a drag starts after a
        // hundredth of a unit, as after a pixel or so on a screen.
        input->Pointers().dragThreshold = 0.01f;
        Frame().EnterForTesting(Chapter::MainRoom);
        harness.PumpFrames(2);
    }
    bool Ally() const { return GetParam() == Detective::Ally; }
    void ShowWall(const char* name)
    {
        auto& views = *Frame().CurrentViews();
        const std::string path = std::string("MainRoom/Views/") + name;
        for (int v = 0; v < views.ViewCount(); ++v)
            if (views._viewObjects[static_cast<std::size_t>(v)].Get() == &Find(path.c_str())) views.UpdateView(v);
        Settle(1.0);
    }
    void Steps(double seconds)
    {
        for (double t = 0; t < seconds; t += 0.02) harness.Advance(0.02);
    }
    TestDriver::Json Keys()
    {
        TestDriver::Json level = TestDriver::Json::object();
        TestDriver::AddSceneQueryFields(*harness.GetEngine().Scenes().ActiveScene(), level);
        return level;
    }
    int RoomMagnets() { return LocalState().level1().magnetMaze().magnetsActivated(); }
    // A press on the plug, a drag in small moves to `to`, and the release:
    // all through the real pointer dispatcher.
    void DragPlug(Core::Vec2 to)
    {
        auto& pointers = input->Pointers();
        Core::Vec2 at = Find("MainRoom/Views/DoorsWall/Plug").GetTransform().Position();
        pointers.PointerMove(Input::kMousePointerId, at, Now());
        pointers.PointerDown(Input::kMousePointerId, at, Input::PointerButton::Left, Now());
        harness.Advance(0.02);
        const Core::Vec2 from = at;
        for (int i = 1; i <= 20; ++i) {
            at = Core::Vec2::Lerp(from, to, static_cast<float>(i) / 20);
            pointers.PointerMove(Input::kMousePointerId, at, Now());
            harness.Advance(0.02);
        }
        pointers.PointerUp(Input::kMousePointerId, at, Input::PointerButton::Left, Now());
        harness.Advance(0.02);
    }
};

INSTANTIATE_TEST_SUITE_P(BothDetectives, MazeScene, ::testing::Values(Detective::Ally, Detective::OldDog),
                         [](const auto& info) { return std::string(info.param == Detective::Ally ? "Ally" : "OldDog"); });

// OldDog's half: the plug dragged into the triangle socket through the
// pointer dispatcher switches the room's left magnets on; Ally's half: the
// crane's ball rolls the recorded solution onto the button and the room
// solves the maze. Each half's pictures go into the screenshot set.
TEST_P(MazeScene, EachDetectivePlaysTheirHalf)
{
    Level1Screenshots shots(harness.GetEngine());
    const std::string who = Ally() ? "Ally" : "OldDog";
    // The magnet panel: the crane's hints, then the maze's, its solution last.
    auto& hints = *Find("Hud/MagnetHints").GetComponent<UI::Hints>();
    hints.Show();
    harness.PumpFrames(2);
    const auto& order = Schema::Data::DefaultPuzzleData().magnetMaze.solution;
    const std::string last = L10n::StringStore::Shared().GetText("Main", order.back() == "Left" ? "L1_MAZE_LEFT" : "L1_MAZE_RIGHT");
    const auto& list = Find("Hud/MagnetHints/List");
    ASSERT_FALSE(list.Children().empty());
    const auto* solution = list.Children().back()->GetComponent<UI::Hint>();
    ASSERT_NE(solution, nullptr);
    EXPECT_NE((Ally() ? solution->hintAlly : solution->hintOldDog).find(last), std::string::npos) << "the maze's solution closes the list";
    shots.Shoot("level1_" + who + "_magnet_hints", 540);
    hints.Hide();
    harness.PumpFrames(2);
    if (!Ally()) {
        ShowWall("DoorsWall");
        Network::Send(Schema::Messages::SetPassedWaterParticles{.passedParticles = 40});
        PartnerSend("SetPassedWaterParticlesCommand", Rooms::Payload().Set("passedParticles", 40));
        ASSERT_TRUE(PumpUntil([&] { return Keys().value("mazePlugFree", false); }));
        Steps(1.0); // the clamp lifts away
        EXPECT_FALSE(Find("MainRoom/Views/DoorsWall/PlugClamp").ActiveSelf());
        shots.Shoot("level1_OldDog_magnet_maze_plug", 540);
        // The plug's tip goes onto the left socket: the plug sits 0.6 below its tip.
        const Core::Vec2 socket = Find("MainRoom/Views/DoorsWall/Sockets/Socket1").GetTransform().Position();
        DragPlug(socket - Core::Vec2{0, 0.6f});
        EXPECT_TRUE(PumpUntil([&] { return RoomMagnets() == static_cast<int>(MG::BallMoveDirection::Left); }));
        EXPECT_EQ(Keys().value("mazePluggedSide", 0), 1);
        EXPECT_TRUE(Find("MainRoom/Views/DoorsWall/Sockets/Socket1/Lamp/Lit").ActiveSelf());
        Steps(0.5);
        shots.Shoot("level1_OldDog_magnet_maze_plugged", 540);
        return;
    }

    auto* controller = Find("MainRoom/MagnetMaze").GetComponent<MG::MazeController>();
    ASSERT_NE(controller, nullptr);
    EXPECT_FALSE(controller->BallInPlay()) << "the crane has not delivered it";
    ShowWall("MagnetWall");
    PartnerSend("SetCraneSolvedCommand");
    ASSERT_TRUE(PumpUntil([&] { return controller->BallInPlay(); }));
    Steps(1.0);
    shots.Shoot("level1_Ally_magnet_maze_board", 540);
    Click("MainRoom/Views/MagnetWall/MazeBoard");
    auto& zoom = Find("MainRoom/Views/MagnetWall/MagnetMazeZoom");
    ASSERT_TRUE(zoom.ActiveSelf());
    auto& camera = Find("MainRoom/MagnetMaze/World/Camera");
    auto& ball = *Find("MainRoom/MagnetMaze/World/Ball").GetComponent<MG::MazeBall>();
    const auto& maze = Schema::Data::DefaultPuzzleData().magnetMaze;
    int floor = 0;
    for (const std::string& side : maze.solution) {
        SCOPED_TRACE(side + " for floor " + std::to_string(floor + 1));
        PartnerSend("SwitchMazeMagnetsActivatedCommand", Rooms::Payload().Set("magnetsActivated", side));
        const float from = ball.GetTransform().Position().y;
        // The ball drops to the next floor and comes to rest against its far wall.
        double waited = 0;
        while (waited < 12.0 && !(ball.GetTransform().Position().y < from - 1.0f && ball._rigidbody->velocity().Length() < 0.05f)) {
            Steps(0.1);
            waited += 0.1;
        }
        EXPECT_LT(ball.GetTransform().Position().y, from - 1.0f) << "the ball dropped";
        if (floor == 1) {
            // Mid-run, in the close-up: the camera has followed the ball down.
            EXPECT_LT(camera.GetTransform().Position().y, Find("MainRoom/MagnetMaze/World").GetTransform().Position().y + 3.0f);
            shots.Shoot("level1_Ally_magnet_maze_closeup", 540);
        }
        ++floor;
    }
    EXPECT_TRUE(ball.ReachedFinish());
    EXPECT_TRUE(PumpUntil([&] { return LocalState().level1().magnetMaze().solved(); }));
    EXPECT_TRUE(PumpUntil([&] { return Keys().value("mazeSolved", false); }));
    EXPECT_TRUE(Find("MainRoom/Views/MagnetWall/MagnetMazeZoom/Panel/Maze/Content/Button/Lit").ActiveSelf());
    Click("MainRoom/Views/MagnetWall/MagnetMazeZoom/Back");
    EXPECT_FALSE(zoom.ActiveSelf());
}


// Plays the recorded solution from inside the physics steps, so that the
// run depends on nothing but the steps: the first side at once, each next
// one when the ball has rested for 10 steps (0.2 s). Records the ball's
// position after every step.
class SolutionPlayer final : public Core::Component {
public:
    MG::MazeController* controller = nullptr;
    MG::MazeBall* ball = nullptr;
    std::vector<MG::BallMoveDirection> sides;
    std::vector<Core::Vec2> trajectory;

protected:
    void FixedUpdate(float) override
    {
        if (ball->ReachedFinish() || !ball->_rigidbody->HasBody()) return;
        trajectory.push_back(ball->GetTransform().Position());
        _still = ball->_rigidbody->velocity().Length() < 0.02f ? _still + 1 : 0;
        if (_next < sides.size() && (_next == 0 || _still >= 10)) {
            controller->OnMagnetsActivatedChange(sides[_next++]);
            _still = 0;
        }
    }

private:
    std::size_t _next = 0;
    int _still = 0;
};

class MazeRun : public MazeScene {
protected:
    // The level loaded afresh (a new physics world), the ball rolled through
    // the solution with frames of `frame` seconds.
    std::vector<Core::Vec2> Run(double frame)
    {
        auto& scenes = harness.GetEngine().Scenes();
        scenes.UnloadScene(Level1SceneName);
        harness.PumpFrames(2);
        scenes.LoadScene(Level1SceneName);
        harness.PumpFrames(3);
        Frame().EnterForTesting(Chapter::MainRoom);
        harness.PumpFrames(2);
        auto* controller = Find("MainRoom/MagnetMaze").GetComponent<MG::MazeController>();
        if (controller == nullptr || !PumpUntil([&] { return controller->BallInPlay(); })) {
            ADD_FAILURE() << "the ball never came into play";
            return {};
        }
        auto& object = harness.GetEngine().CreateObject("SolutionPlayer");
        auto& player = object.AddComponent<SolutionPlayer>();
        player.controller = controller;
        player.ball = Find("MainRoom/MagnetMaze/World/Ball").GetComponent<MG::MazeBall>();
        for (const auto& side : Schema::Data::DefaultPuzzleData().magnetMaze.solution)
            player.sides.push_back(side == "Left" ? MG::BallMoveDirection::Left : MG::BallMoveDirection::Right);
        for (double t = 0; t < 60.0 && !player.ball->ReachedFinish(); t += frame) harness.Advance(frame);
        EXPECT_TRUE(player.ball->ReachedFinish()) << "at " << 1.0 / frame << " frames a second";
        auto trajectory = player.trajectory;
        object.Destroy();
        harness.PumpFrames(1);
        return trajectory;
    }
};

INSTANTIATE_TEST_SUITE_P(Ally, MazeRun, ::testing::Values(Detective::Ally),
                         [](const auto&) { return std::string("Ally"); });

// The ball's run is a function of the physics steps alone: at 30, 60 and
// 144 frames a second it passes the same points, step for step, and lands
// on the button at the same step.
TEST_P(MazeRun, TheBallRollsTheSameAtAnyFrameRate)
{
    PartnerSend("SetCraneSolvedCommand");
    const auto reference = Run(1.0 / 60);
    ASSERT_GT(reference.size(), 100u);
    for (const double fps : {30.0, 144.0}) {
        SCOPED_TRACE(fps);
        const auto run = Run(1.0 / fps);
        ASSERT_EQ(run.size(), reference.size());
        float worst = 0;
        for (std::size_t i = 0; i < run.size(); ++i) worst = std::max(worst, (run[i] - reference[i]).Length());
        EXPECT_LT(worst, 1e-4f);
    }
}

} // namespace
} // namespace Brindlecove::Content::Level1
