// SPDX-License-Identifier: MIT
// The UV light in the final room as the game builds it, against the real
// game server, for both detectives: either detective's hold lights both
// rooms and shows the hidden marks, the light waits for the room's flags,
// and once the brick board is solved, both holding for the hold time solves
// the light for good.
#include "game/level1/uv_light/manager.hpp"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/game_object.hpp"
#include "game/level1/uv_light/light_button.hpp"
#include "schema/game_state.hpp"
#include "schema/level1_data/puzzle_data.hpp"
#include "tests/game/level1/game_room_fixture.hpp"
#include "tests/game/level1/level1_scene_fixture.hpp"
#include "tests/game/level1/level1_screenshots.hpp"

namespace Brindlecove::Content::Level1 {
namespace {

using Brindlecove::Level1::UVLight::LightButton;
using Brindlecove::Level1::UVLight::Manager;
using Testing::Level1Scene;

constexpr const char* kButton = "FinalRoom/Views/FinalDevice/UvButton";

class UvLightScene : public Level1Scene {
protected:
    bool Ally() const { return GetParam() == Detective::Ally; }
    Manager& Light() { return *Find("FinalRoom/UvLight").GetComponent<Manager>(); }
    // The marks of the local room: on Ally's goal drawing, on OldDog's board.
    const char* OwnMarks() const
    {
        return Ally() ? "FinalRoom/Views/EscapeWall/SliderGoal/UvMarks" : "FinalRoom/Views/DoorsWall/Sliders/UvMarks";
    }
    bool MarksShown() { return Find(OwnMarks()).ActiveSelf() && Find("FinalRoom/UvLight/Volume").ActiveSelf(); }
    void PartnerHolds(bool holding)
    {
        PartnerSend("SetUVLightHoldingCommand",
                    Rooms::Payload().Set("holding", holding).Set("isPlayer1", !Ally()));
    }
    // [local, partner] as the room holds them.
    std::pair<bool, bool> Holding()
    {
        const auto& light = LocalState().level1().uvLight();
        return Ally() ? std::pair{light.holding1(), light.holding2()} : std::pair{light.holding2(), light.holding1()};
    }
    bool Until(const std::function<bool()>& pred)
    {
        return PumpUntil([&] {
            harness.Advance(0.02);
            return pred();
        });
    }
};

TEST_P(UvLightScene, EitherHoldLightsBothRoomsAndTheLightWaitsForTheRoom)
{
    Frame().EnterForTesting(Chapter::FinalRoom);
    Settle(0.6);
    EXPECT_FALSE(Light().LightOn());
    EXPECT_FALSE(MarksShown());
    EXPECT_FALSE(Find("FinalRoom/UvLight/Volume").ActiveSelf());

    // The press is sent; the light comes on with the room's answer, not before.
    auto& button = *Find(kButton).GetComponent<LightButton>();
    button.Press();
    EXPECT_FALSE(Light().LightOn()) << "nothing is predicted";
    ASSERT_TRUE(Until([&] { return Light().LightOn(); }));
    EXPECT_EQ(Holding(), std::pair(true, false));
    EXPECT_TRUE(MarksShown()) << "the local room's marks show under the local light";
    button.Release();
    ASSERT_TRUE(Until([&] { return !Light().LightOn(); }));
    EXPECT_FALSE(MarksShown());

    // The partner's hold lights this room too; the wall with the marks in sight.
    PartnerHolds(true);
    ASSERT_TRUE(Until([&] { return Light().LightOn(); }));
    EXPECT_TRUE(MarksShown());
    Frame().CurrentViews()->UpdateView(1);
    Settle(0.6);
    Level1Screenshots screenshots(harness.GetEngine());
    screenshots.Shoot("level1_" + std::string(ToName(GetParam())) + "_finalroom_uv_marks", 500);

    // Both hold, one lets go: still lit. Pressed through the pointer on the device.
    Frame().CurrentViews()->UpdateView(0);
    Settle(0.6);
    Press(kButton);
    ASSERT_TRUE(Until([&] { return Holding() == std::pair(true, true); }));
    PartnerHolds(false);
    ASSERT_TRUE(Until([&] { return Holding() == std::pair(true, false); }));
    Settle(0.2);
    EXPECT_TRUE(Light().LightOn()) << "one hold is enough";
    Release(kButton);
    ASSERT_TRUE(Until([&] { return Holding() == std::pair(false, false); }));
    EXPECT_FALSE(Light().LightOn());
    EXPECT_FALSE(MarksShown());
}

TEST_P(UvLightScene, OnceTheBoardIsSolvedBothHoldingForTheHoldTimeSolvesItAndTheLightStaysOff)
{
    Frame().EnterForTesting(Chapter::FinalRoom);
    Settle(0.6);
    for (const int id : Schema::Data::DefaultPuzzleData().slider.solution)
        PartnerSend("MoveBrickCommand", Rooms::Payload().Set("id", id));
    ASSERT_TRUE(Until([&] { return LocalState().level1().slider().grid().solved(); }));

    auto& button = *Find(kButton).GetComponent<LightButton>();
    button.Press();
    PartnerHolds(true);
    ASSERT_TRUE(Until([&] { return Holding() == std::pair(true, true); }));
    EXPECT_TRUE(Light().LightOn());
    EXPECT_FALSE(LocalState().level1().uvLight().solved()) << "not before the hold time";
    // The room's clock runs in real time: the hold time passes there.
    ASSERT_TRUE(harness.PumpUntil(
        [&] {
            harness.Advance(0.02);
            return LocalState().level1().uvLight().solved();
        },
        Schema::Data::DefaultPuzzleData().uvHoldSeconds + 10.0));
    Settle(0.2);
    EXPECT_EQ(Holding(), std::pair(true, true));
    EXPECT_FALSE(Light().LightOn()) << "solved: off for good, though both still hold";
    EXPECT_FALSE(MarksShown());
    button.Release();
    button.Press();
    Settle(0.5);
    EXPECT_FALSE(Light().LightOn());
}

INSTANTIATE_TEST_SUITE_P(Detectives, UvLightScene, ::testing::Values(Detective::Ally, Detective::OldDog),
                         [](const auto& info) { return std::string(ToName(info.param)); });

} // namespace
} // namespace Brindlecove::Content::Level1

namespace Brindlecove::Level1::UVLight {
namespace {

using Testing::GameRoomFixture;

class UvLightLateJoiner : public ::testing::TestWithParam<Detective>, protected GameRoomFixture {};

// A client that joins while the partner holds sees the light on at once.
TEST_P(UvLightLateJoiner, SeesThePartnersLightOnConnecting)
{
    const Detective local = GetParam();
    OpenPartnerOnly(Other(local));
    PartnerSend("SetUVLightHoldingCommand",
                Rooms::Payload().Set("holding", true).Set("isPlayer1", local != Detective::Ally));
    harness.PumpFrames(5);
    JoinLocal(local);
    auto& object = harness.GetEngine().CreateObject("Light", false);
    auto& volume = object.CreateChild("Volume", false);
    auto& marks = object.CreateChild("Marks", false);
    auto& light = object.AddComponent<Manager>();
    light._volumeObject = &volume;
    light._hiddenObjects = {&marks};
    ASSERT_TRUE(PumpUntil([&] {
        const auto& l = LocalState().level1().uvLight();
        return local == Detective::Ally ? l.holding2() : l.holding1();
    }));
    object.SetActive(true);
    EXPECT_TRUE(light.LightOn()) << "on from the first state, before any change";
    EXPECT_TRUE(volume.ActiveSelf());
    EXPECT_TRUE(marks.ActiveSelf());
}

INSTANTIATE_TEST_SUITE_P(Detectives, UvLightLateJoiner, ::testing::Values(Detective::Ally, Detective::OldDog),
                         [](const auto& info) { return std::string(ToName(info.param)); });

} // namespace
} // namespace Brindlecove::Level1::UVLight
