// SPDX-License-Identifier: MIT
// The final room as the game loads it, against the real game server, for
// both detectives: the device's joysticks and arms, both stages played by
// joystick through the server's rules, Cutscene4 and the closing room, the
// chest, the final light and the exit.
#include "content/level1/scene/final_device.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>

#include "engine/render/screen_effect.hpp"
#include "game/flow/cutscenes/cutscene_loader.hpp"
#include "game/flow/player/player.hpp"
#include "game/level1/final_device/device_arm.hpp"
#include "game/level1/final_device/joystick.hpp"
#include "game/level1/final_device/manager.hpp"
#include "game/level1/final_device/room_effects.hpp"
#include "game/network/command.hpp"
#include "schema/level1_data/puzzle_data.hpp"
#include "schema/messages/game_messages.hpp"
#include "tests/game/level1/level1_scene_fixture.hpp"
#include "tests/game/level1/level1_screenshots.hpp"

namespace Brindlecove::Content::Level1 {
namespace {

namespace FD = Brindlecove::Level1::FinalDevice;
using Testing::Level1Scene;

constexpr const char* kArmNames[] = {"Triangle", "Square", "Pentagon", "Circle"};

const Schema::Data::FinalDeviceData& DeviceData() { return Schema::Data::DefaultPuzzleData().finalDevice; }

// The final room of a game whose room first reported `StartingPoint()`:
// "Cutscene3" leaves the device and the brick board to play, "Cutscene4"
// has them solved and the cutscene seen as its own scene.
class FinalRoomScene : public Level1Scene {
protected:
    virtual const char* StartingPoint() const { return "Cutscene3"; }
    void RegisterLevel() override
    {
        PartnerSend("MovedToLevelPlayerCommand", Rooms::Payload().Set("level", std::string(StartingPoint())));
        ASSERT_TRUE(PumpUntil([&] { return LocalState().level1().catMouse().solved(); }));
        Cutscenes::CutscenesListSO::Register(std::string(Cutscenes::CutsceneLoader::AssetKey), [] {
            auto settings = std::make_shared<Cutscenes::CutscenesListSO>();
            settings->fadeInDuration = 0.1f;
            settings->scenes = {{LoadableLevel::Cutscene4, "Cutscene4", Core::LoadSceneMode::Additive}};
            return std::shared_ptr<const Cutscenes::CutscenesListSO>(settings);
        });
        harness.GetEngine().Scenes().Register("Cutscene4", [](Core::Scene&) {});
        const LoadableLevel seen = std::string(StartingPoint()) == "Cutscene4" ? LoadableLevel::Cutscene4 : LoadableLevel::Cutscene3;
        harness.GetEngine().Scenes().Register(std::string(Level1SceneName), [detective = GetParam(), seen](Core::Scene& scene) {
            const std::vector<LoadableLevel> levels{seen, LoadableLevel::Level1};
            BuildLevel1(scene, detective, StartChapter(levels), StartCutscene(levels));
        });
    }
    void SetUp() override
    {
        Level1Scene::SetUp();
        // The fixture reads screen pixels as world units: a drag of 0.05 units starts one.
        input->Pointers().dragThreshold = 0.05f;
        Settle(0.5);
    }

    bool Ally() const { return GetParam() == Detective::Ally; }
    bool Mine(int arm) const { return (DeviceData().armRooms[static_cast<std::size_t>(arm)] == "Ally") == Ally(); }
    std::string Who() const { return std::string(ToName(GetParam())); }
    FD::Manager& Device() { return *Find(FinalPaths::Logic).GetComponent<FD::Manager>(); }
    const Schema::FinalDeviceArm& Record(int arm)
    {
        auto& d = LocalState().level1().finalDevice();
        const Schema::FinalDeviceArm* records[] = {&d.triangle(), &d.square(), &d.pentagon(), &d.circle()};
        return *records[arm];
    }
    std::string StickPath(int arm) const
    {
        return std::string(Ally() ? FinalPaths::AllyJoysticks : FinalPaths::OldDogJoysticks) + "/Joystick" + kArmNames[arm];
    }
    FD::Joystick& Stick(int arm) { return *Find(StickPath(arm).c_str()).GetComponent<FD::Joystick>(); }
    FD::DeviceArm& DrawnArm(int arm)
    {
        return *Find((std::string(FinalPaths::Device) + "/Arm" + kArmNames[arm]).c_str()).GetComponent<FD::DeviceArm>();
    }
    int FirstOwnArm() const
    {
        for (int i = 0; i < FD::kArms; ++i)
            if (Mine(i)) return i;
        return 0;
    }
    // The pointer at the stick, pressed, and dragged sideways by dx world units.
    void Drag(int arm, float dx)
    {
        const auto at = Find(StickPath(arm).c_str()).GetTransform().Position();
        input->Pointers().PointerMove(Input::kMousePointerId, at, Now());
        input->Pointers().PointerDown(Input::kMousePointerId, at, Input::PointerButton::Left, Now());
        harness.Advance(0.01);
        DragTo(arm, dx);
    }
    void DragTo(int arm, float dx)
    {
        const auto at = Find(StickPath(arm).c_str()).GetTransform().Position();
        input->Pointers().PointerMove(Input::kMousePointerId, {at.x + dx, at.y}, Now());
        harness.Advance(0.01);
    }
    void LetGo(int arm, float dx)
    {
        const auto at = Find(StickPath(arm).c_str()).GetTransform().Position();
        input->Pointers().PointerUp(Input::kMousePointerId, {at.x + dx, at.y}, Input::PointerButton::Left, Now());
        harness.Advance(0.01);
    }
    void PartnerSpeed(int arm, double speed)
    {
        PartnerSend("MoveFinalDeviceArmCommand", Rooms::Payload().Set("index", std::string(kArmNames[arm])).Set("speed", speed));
    }
    void PartnerHolds(const char* message, bool holding)
    {
        PartnerSend(message, Rooms::Payload().Set("holding", holding).Set("isPlayer1", !Ally()));
    }

    // Both detectives steer their own arms onto `target`: this client through
    // its joysticks (a drag's tilt sets the speed), the partner by messages,
    // each letting go close by and after a knock. True once every arm rests there.
    bool Steer(const std::array<double, 4>& target)
    {
        const double tolerance = DeviceData().tolerance;
        std::array<double, 4> partnerSent{};
        const bool reached = harness.PumpUntil([&] {
            bool all = true;
            for (int i = 0; i < FD::kArms; ++i) {
                const auto& record = Record(i);
                const double off = target[static_cast<std::size_t>(i)] - record.tiltAngle();
                double speed = std::fabs(off) < tolerance / 2 ? 0.0 : (std::fabs(off) > 10 ? 1.0 : 0.5);
                if (off < 0) speed = -speed;
                if (record.collided()) speed = 0;
                all = all && std::fabs(off) < tolerance / 2 + 0.5;
                if (Mine(i)) {
                    auto& stick = Stick(i);
                    if (speed == 0.0) {
                        stick.Release();
                    } else {
                        if (!stick.Moving()) stick.BeginMove({0, 0});
                        // Tilt = -0.5 degrees a pixel of drag to the right, 30 at most.
                        stick.Move({static_cast<float>(-0.6 * speed), 0});
                    }
                } else if (speed != partnerSent[static_cast<std::size_t>(i)]) {
                    PartnerSpeed(i, speed);
                    partnerSent[static_cast<std::size_t>(i)] = speed;
                }
            }
            harness.Advance(0.02);
            return all;
        }, 30.0);
        for (int i = 0; i < FD::kArms; ++i) {
            if (Mine(i))
                Stick(i).Release();
            else
                PartnerSpeed(i, 0.0);
        }
        return reached;
    }
    void HoldTogether(bool holding)
    {
        if (holding)
            Press(FinalPaths::Submit);
        else
            Release(FinalPaths::Submit);
        PartnerHolds("SetFinalDeviceHoldingCommand", holding);
        ASSERT_TRUE(PumpUntil([&] {
            const auto& d = LocalState().level1().finalDevice();
            return d.holding1() == holding && d.holding2() == holding;
        }));
    }
    // Both players' reports, as each client's cutscene and level make them.
    void BothIn(const std::string& scene)
    {
        Network::Command::PlayerCommands::MovedToLevelPlayerCommand(scene);
        PartnerSend("MovedToLevelPlayerCommand", Rooms::Payload().Set("level", scene));
        ASSERT_TRUE(PumpUntil([&] {
            for (const auto& [key, player] : LocalState().players())
                if (player.level() != scene) return false;
            return true;
        }));
    }
};

TEST_P(FinalRoomScene, ADragTurnsTheOwnArmAndLettingGoAlwaysStopsIt)
{
    const int arm = FirstOwnArm();
    const float start = Record(arm).tiltAngle();
    // 0.5 units is 50 reference pixels: 25 degrees of tilt of 30, to the right.
    Drag(arm, 0.5f);
    EXPECT_FLOAT_EQ(Stick(arm).Tilt(), -25.0f);
    ASSERT_TRUE(PumpUntil([&] { return std::fabs(Record(arm).speed() + 25.0f / 30.0f) < 1e-3; }));
    ASSERT_TRUE(PumpUntil([&] {
        harness.Advance(0.02);
        return Record(arm).tiltAngle() < start - 10.0f;
    })) << "the server turns it clockwise";
    Settle(1.0);
    EXPECT_NEAR(DrawnArm(arm).Angle(), Record(arm).tiltAngle(), 3.0f) << "drawn where the server has it";
    EXPECT_TRUE(DrawnArm(arm).MotorOn());

    // Eased back to a slight tilt: a change of more than 0.1, so it is sent,
    // and the arm creeps on at 1/20 of its speed.
    DragTo(arm, 0.03f);
    ASSERT_TRUE(PumpUntil([&] { return std::fabs(Record(arm).speed() + 0.05f) < 1e-3; }));
    // Letting go from there must stop it, though 0 is within 0.1 of -0.05.
    LetGo(arm, 0.03f);
    ASSERT_TRUE(PumpUntil([&] { return Record(arm).speed() == 0.0f; })) << "the release was not sent";
    const float stopped = Record(arm).tiltAngle();
    (void)harness.PumpUntil([] { return false; }, 0.5); // half a second of the server's own time
    EXPECT_EQ(Record(arm).tiltAngle(), stopped) << "the arm drifts after the hand left the stick";
    Settle(2.0);
    EXPECT_FALSE(DrawnArm(arm).MotorOn());

    // Its keys push it fully while held; letting the key go stops it too.
    input->System().SetKey(Stick(arm)._keyLeft, true, Now());
    harness.Advance(0.02);
    ASSERT_TRUE(PumpUntil([&] { return Record(arm).speed() == 1.0f; }));
    input->System().SetKey(Stick(arm)._keyLeft, false, Now());
    harness.Advance(0.02);
    ASSERT_TRUE(PumpUntil([&] { return Record(arm).speed() == 0.0f; }));
    EXPECT_FALSE(Stick(arm).Moving());
}

TEST_P(FinalRoomScene, BothStagesByJoysticksWithCutscene4OnceTheClosingRoomAndTheChest)
{
    Level1Screenshots screenshots(harness.GetEngine());
    const auto& d = DeviceData();
    ASSERT_TRUE(Steer(d.stage1));
    Settle(1.0);
    for (int i = 0; i < FD::kArms; ++i) EXPECT_NEAR(DrawnArm(i).Angle(), Record(i).tiltAngle(), 1.0f) << kArmNames[i];
    screenshots.Shoot("level1_" + Who() + "_final_device", 500);
    EXPECT_FALSE(LocalState().level1().finalDevice().solvedStage1()) << "nothing before both hold";

    HoldTogether(true);
    ASSERT_TRUE(PumpUntil([&] { return LocalState().level1().finalDevice().solvedStage1(); }));
    EXPECT_TRUE(Device().HoldingTogether());
    ASSERT_TRUE(PumpUntil([&] {
        harness.Advance(0.05);
        return harness.Count("Playing cutscene: Cutscene4") == 1;
    }));
    EXPECT_FALSE(Device().DoorClosed()) << "the door waits for both to start the cutscene";
    BothIn("Cutscene4");
    Settle(0.5);
    EXPECT_TRUE(Device().DoorClosed());
    EXPECT_EQ(Frame().CurrentViews()->CurrentView(), 1) << "the room's next view: the barred door";
    const char* doorBack = Ally() ? "FinalRoom/Views/EscapeWall/DoorBack/Shut" : "FinalRoom/Views/DoorsWall/DoorBack/Shut";
    EXPECT_TRUE(Find(doorBack).ActiveSelf());
    EXPECT_TRUE(Find((std::string(FinalPaths::Device) + "/Marks2").c_str()).ActiveSelf()) << "the second stage's marks";
    EXPECT_FALSE(Find(FinalPaths::Smoke).ActiveSelf()) << "no smoke before both are back";

    // The cutscene ends as its scene does; smoke rises 3 s after both are back.
    harness.GetEngine().Scenes().UnloadScene("Cutscene4");
    if (auto* loader = Cutscenes::CutsceneLoader::Instance()) loader->InitFadeOut();
    BothIn(std::string(Level1SceneName));
    Settle(FD::EnableSmokeEffect::DelaySeconds + 0.5);
    EXPECT_TRUE(Find(FinalPaths::Smoke).ActiveSelf());
    // The stage's flag delivered again (a reconnection) asks for nothing more.
    Device().OnSolved1Change(true);
    Settle(0.5);
    EXPECT_EQ(Device().CutsceneRequests(), 1);
    EXPECT_EQ(harness.Count("Playing cutscene: Cutscene4"), 1);
    // The turn back to the hall is barred: a press on it stays in the room.
    Click(doorBack);
    Settle(2.0);
    EXPECT_EQ(Frame().CurrentChapter(), Chapter::FinalRoom);
    // The darkening, halfway (100 s of 200; frames of 0.25 s, under the engine's cap of a third).
    for (int i = 0; i < 400; ++i) harness.Advance(0.25);
    auto* dark = Find(FinalPaths::Smoke).GetComponent<Render::ScreenEffectVolume>();
    EXPECT_NEAR(dark->Weight(), 0.5f, 0.03f);
    screenshots.Shoot("level1_" + Who() + "_final_room_darkening", 500);

    HoldTogether(false);
    Frame().CurrentViews()->UpdateView(0);
    Settle(0.5);
    ASSERT_TRUE(Steer(d.stage2));
    EXPECT_FALSE(Find((std::string(FinalPaths::Chest) + "/Open").c_str()).ActiveSelf());
    HoldTogether(true);
    ASSERT_TRUE(PumpUntil([&] { return LocalState().level1().finalDevice().solvedStage2(); }));
    Settle(1.0);
    EXPECT_TRUE(Device().SolvedSecondPart());
    EXPECT_TRUE(Find((std::string(FinalPaths::Chest) + "/Open").c_str()).ActiveSelf());
    EXPECT_FALSE(Find((std::string(FinalPaths::Chest) + "/Lid").c_str()).ActiveSelf());
    screenshots.Shoot("level1_" + Who() + "_final_device_chest_open", 500);
}

INSTANTIATE_TEST_SUITE_P(Detectives, FinalRoomScene, ::testing::Values(Detective::Ally, Detective::OldDog),
                         [](const auto& info) { return std::string(ToName(info.param)); });

// A game started at "Level 4": Cutscene4 played as its own scene, the room
// has stage 1 and the brick board solved. The door stands barred, the smoke
// is up, and nothing asks for the cutscene again.
class FinalRoomFromCutscene4 : public FinalRoomScene {
protected:
    const char* StartingPoint() const override { return "Cutscene4"; }
};

TEST_P(FinalRoomFromCutscene4, TheDoorStandsBarredWithoutTheCutsceneAndTheFinalLightOpensTheExit)
{
    ASSERT_TRUE(LocalState().level1().finalDevice().solvedStage1());
    ASSERT_TRUE(LocalState().level1().slider().grid().solved());
    Settle(1.0);
    EXPECT_EQ(harness.Count("Playing cutscene"), 0) << "Cutscene4 was seen before the level";
    EXPECT_EQ(Device().CutsceneRequests(), 0);
    EXPECT_TRUE(Device().DoorClosed());
    EXPECT_TRUE(Find(FinalPaths::Smoke).ActiveSelf()) << "smoke at once";

    // The exit stays shut before the final light.
    const char* exit = Ally() ? "FinalRoom/Views/EscapeWall/Exit" : "FinalRoom/Views/DoorsWall/Exit";
    Frame().CurrentViews()->UpdateView(1);
    const auto requested = player->RequestedLevels().size();
    Turn(exit);
    EXPECT_EQ(player->RequestedLevels().size(), requested);

    // Both hold UV: the light fills over the hold, keeps its fill when one
    // lets go, and goes on from there.
    auto& light = *Find("FinalRoom/FinalLight").GetComponent<FD::ListenToFinalLightHold>();
    auto& volume = *Find(FinalPaths::LightVolume).GetComponent<Render::ScreenEffectVolume>();
    // This side holds its UV button by its key (V), on the device's wall.
    Frame().CurrentViews()->UpdateView(0);
    Settle(0.5);
    input->System().SetKey(Input::Key::V, true, Now());
    harness.Advance(0.02);
    PartnerHolds("SetUVLightHoldingCommand", true);
    ASSERT_TRUE(PumpUntil([&] { return light.Holding(); }));
    for (int i = 0; i < 15; ++i) harness.Advance(0.05);
    EXPECT_NEAR(light.Progress(), 0.25f, 0.03f);
    EXPECT_FLOAT_EQ(volume.Weight(), light.Progress());
    PartnerHolds("SetUVLightHoldingCommand", false);
    ASSERT_TRUE(PumpUntil([&] { return !light.Holding(); }));
    const float kept = light.Progress();
    Settle(1.0);
    EXPECT_FLOAT_EQ(light.Progress(), kept) << "letting go keeps the fill";
    PartnerHolds("SetUVLightHoldingCommand", true);
    ASSERT_TRUE(harness.PumpUntil([&] {
        harness.Advance(0.02);
        return LocalState().level1().uvLight().solved();
    }, 15.0)) << "the server solves the UV puzzle after 3 s together";
    harness.Advance(0.05);
    EXPECT_TRUE(light.Solved());
    EXPECT_EQ(volume.Weight(), 0.0f) << "the fill gives way to the lit lamp";
    if (Ally()) {
        EXPECT_TRUE(Find("FinalRoom/Views/EscapeWall/FinalLight/Lit").ActiveSelf());
    }

    input->System().SetKey(Input::Key::V, false, Now());
    harness.Advance(0.02);
    ASSERT_TRUE(PumpUntil([&] {
        const auto& uv = LocalState().level1().uvLight();
        return !(Ally() ? uv.holding1() : uv.holding2());
    })) << "letting V go releases the button";

    // Now the exit walks out into the outro.
    Frame().CurrentViews()->UpdateView(1);
    Settle(0.5);
    Turn(exit);
    Settle(2.0);
    ASSERT_GT(player->RequestedLevels().size(), requested);
    EXPECT_EQ(player->RequestedLevels().back(), LoadableLevel::Cutscene5);
}

INSTANTIATE_TEST_SUITE_P(Detectives, FinalRoomFromCutscene4, ::testing::Values(Detective::Ally, Detective::OldDog),
                         [](const auto& info) { return std::string(ToName(info.param)); });

} // namespace
} // namespace Brindlecove::Content::Level1
