// SPDX-License-Identifier: MIT
// The main room's final door in the level as the game loads it, against the
// real game server, for both detectives: its locks, lights and lines, and the
// way into the final room once Cutscene3 has played.
#include "game/level1/final_door/manager.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_device.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/testdriver/query_fields.hpp"
#include "game/flow/cutscenes/cutscene_loader.hpp"
#include "game/interaction/one_liners/one_liner.hpp"
#include "game/interaction/one_liners/one_liner_handler.hpp"
#include "game/network/command.hpp"
#include "tests/game/level1/level1_scene_fixture.hpp"
#include "tests/game/level1/level1_screenshots.hpp"

#include <nlohmann/json.hpp>

namespace Brindlecove::Content::Level1 {
namespace {

using Brindlecove::Level1::FinalDoor::Lock;
using Brindlecove::Level1::FinalDoor::Manager;
using Testing::Level1Scene;

constexpr const char* kDoor = "MainRoom/Views/EscapeWall/FinalDoor";
constexpr const char* kLights = "MainRoom/Views/EscapeWall/DoorLights";

class FinalDoorScene : public Level1Scene {
protected:
    bool Ally() const { return GetParam() == Detective::Ally; }
    std::string Own(const char* allyKey, const char* oldDogKey) const { return Ally() ? allyKey : oldDogKey; }
    Manager& Door()
    {
        auto* manager = Find("MainRoom/FinalDoorLocks").GetComponent<Manager>();
        if (manager == nullptr) throw std::logic_error("no final door manager on MainRoom/FinalDoorLocks");
        return *manager;
    }
    TestDriver::Json Keys()
    {
        TestDriver::Json level = TestDriver::Json::object();
        TestDriver::AddSceneQueryFields(*harness.GetEngine().Scenes().ActiveScene(), level);
        return level;
    }
    int LitLights()
    {
        int lit = 0;
        for (const char* light : {"/Light1/Lit", "/Light2/Lit", "/Light3/Lit"})
            lit += Find((std::string(kLights) + light).c_str()).ActiveSelf() ? 1 : 0;
        return lit;
    }
    // Each line's clip is named after its key, so the clip on the bubble tells
    // whose line it is and which one.
    void Voices()
    {
        auto& voices = harness.GetEngine().CreateObject("OneLiner", false);
        auto& service = voices.AddComponent<OneLiners::OneLiner>();
        service.clipFolder = "no-such-folder";
        voices.SetActive(true);
        const std::vector<float> silence(480, 0.0f);
        for (std::size_t key = 0; key < OneLiners::OneLinerKeyNames.size(); ++key)
            service.AddClip(static_cast<OneLiners::OneLinerKeys>(key),
                            Audio::AudioDevice::Shared().CreateClip(std::string(OneLiners::OneLinerKeyNames[key]),
                                                                    silence, 1, 48000));
    }
    static std::string Heard()
    {
        OneLiners::OneLinerHandler* bubble = OneLiners::OneLiner::VisibleOneLiner();
        if (bubble == nullptr || bubble->audioSource.Get() == nullptr || !bubble->audioSource->Clip()) return "";
        return bubble->audioSource->Clip()->Name();
    }
    // Once the line before has gone, so that silence reads as silence.
    std::string ClickAndHear(const char* path)
    {
        EXPECT_TRUE(PumpUntil([&] {
            harness.Advance(0.05);
            return OneLiners::OneLiner::VisibleOneLiner() == nullptr;
        }));
        Click(path);
        return Heard();
    }
};

// The locks' puzzles are played in their own tests; here the door's handler
// of each solved flag is called as the room's state calls it, so the door
// shows one and two open locks while the server still has them shut.
TEST_P(FinalDoorScene, ShutAtFirstTheDoorAnswersByTheNumberOfOpenLocksAndTheLightsCountThem)
{
    Voices();
    Frame().EnterForTesting(Chapter::MainRoom);
    Settle(0.5);
    auto keys = Keys();
    EXPECT_EQ(keys["finalDoorLocks"], TestDriver::Json::array({false, false, false}));
    EXPECT_EQ(keys["finalDoorOpen"], false);
    EXPECT_EQ(keys["canEnterFinalRoom"], false);
    EXPECT_EQ(LitLights(), 0);
    Level1Screenshots screenshots(harness.GetEngine());
    screenshots.Shoot("level1_" + std::string(ToName(GetParam())) + "_final_door_shut", 500);

    // The lights' plate: a glow first, then the line, which a lock changes.
    Click(kLights);
    EXPECT_TRUE(Find((std::string(kDoor) + "/Glow").c_str()).ActiveSelf());
    EXPECT_EQ(ClickAndHear(kLights), Own("OL_A_DOOR_LIGHT_1", "OL_O_DOOR_LIGHT_1"));

    struct Step {
        Lock opens;
        const char* ally;
        const char* oldDog;
    };
    EXPECT_EQ(ClickAndHear(kDoor), Own("OL_A_THREE_LOCKS", "OL_O_THREE_LOCKS"));
    for (const Step& step : {Step{Lock::Water, "OL_A_THREE_LOCKS_ONE_UNLOCKED", "OL_O_THREE_LOCKS_ONE_UNLOCKED"},
                             Step{Lock::CatMouse, "OL_A_THREE_LOCKS_TWO_UNLOCKED", "OL_O_THREE_LOCKS_TWO_UNLOCKED"}}) {
        Door().OnLockChanged(step.opens, true);
        Door().OnLockChanged(step.opens, true); // delivered again, as on reconnecting
        EXPECT_TRUE(Door().LockOpen(step.opens));
        EXPECT_EQ(LitLights(), Door().OpenLocks()) << "one light per open lock, not per delivery";
        EXPECT_EQ(ClickAndHear(kDoor), Own(step.ally, step.oldDog));
    }
    keys = Keys();
    EXPECT_EQ(keys["finalDoorLocks"], TestDriver::Json::array({true, false, true}));
    Door().OnLockChanged(Lock::Water, false);
    EXPECT_TRUE(Door().LockOpen(Lock::Water)) << "an open lock stays open";
    Click(kLights);
    EXPECT_EQ(ClickAndHear(kLights), Own("OL_A_DOOR_LIGHT_2", "OL_O_DOOR_LIGHT_2"));

    Door().OnLockChanged(Lock::Magnet, true);
    EXPECT_EQ(LitLights(), 3);
    EXPECT_TRUE(PumpUntil([&] {
        harness.Advance(0.05);
        return OneLiners::OneLiner::VisibleOneLiner() == nullptr;
    }));
    screenshots.Shoot("level1_" + std::string(ToName(GetParam())) + "_final_door_three_locks", 500);
    EXPECT_TRUE(Door().DoorUnlocked()) << "three locks shown";
    Settle(0.5);
    EXPECT_EQ(harness.Count("Playing cutscene"), 0) << "the server has not solved the puzzles";
    EXPECT_FALSE(Door().DoorOpen());
    EXPECT_EQ(ClickAndHear(kDoor), "") << "three open locks: the door has nothing to say";
    Turn(kDoor);
    EXPECT_EQ(Frame().CurrentChapter(), Chapter::MainRoom) << "still shut";
}

INSTANTIATE_TEST_SUITE_P(Detectives, FinalDoorScene, ::testing::Values(Detective::Ally, Detective::OldDog),
                         [](const auto& info) { return std::string(ToName(info.param)); });

// A game whose room first reported Cutscene3: the server has solved the three
// locks' puzzles. The level here is the one that was playing when they were
// solved, so the door asks for Cutscene3 and opens once both players are back.
class FinalDoorFromCutscene3 : public FinalDoorScene {
protected:
    void RegisterLevel() override
    {
        PartnerSend("MovedToLevelPlayerCommand", Rooms::Payload().Set("level", std::string("Cutscene3")));
        ASSERT_TRUE(PumpUntil([&] {
            const auto& level = LocalState().level1();
            return level.pipesAndValves().solved() && level.magnetMaze().solved() && level.catMouse().solved();
        }));
        Cutscenes::CutscenesListSO::Register(std::string(Cutscenes::CutsceneLoader::AssetKey), [] {
            auto settings = std::make_shared<Cutscenes::CutscenesListSO>();
            settings->fadeInDuration = 0.1f;
            settings->scenes = {{LoadableLevel::Cutscene3, "Cutscene3", Core::LoadSceneMode::Additive}};
            return std::shared_ptr<const Cutscenes::CutscenesListSO>(settings);
        });
        harness.GetEngine().Scenes().Register("Cutscene3", [](Core::Scene&) {});
        Level1Scene::RegisterLevel();
    }
    // Both players' reports, as each client's cutscene and level make them.
    void BothIn(const char* scene)
    {
        Network::Command::PlayerCommands::MovedToLevelPlayerCommand(scene);
        PartnerSend("MovedToLevelPlayerCommand", Rooms::Payload().Set("level", std::string(scene)));
        ASSERT_TRUE(PumpUntil([&] {
            for (const auto& [key, player] : LocalState().players())
                if (player.level() != scene) return false;
            return true;
        }));
    }
};

TEST_P(FinalDoorFromCutscene3, ThreeOpenLocksAskForCutscene3ThenTheDoorOpensIntoTheFinalRoom)
{
    Frame().EnterForTesting(Chapter::MainRoom);
    Frame().CurrentViews()->UpdateView(2); // the player stands at another wall
    EXPECT_TRUE(PumpUntil([&] {
        harness.Advance(0.05);
        return harness.Count("Playing cutscene: Cutscene3") == 1;
    }));
    EXPECT_EQ(Keys()["finalDoorLocks"], TestDriver::Json::array({true, true, true}));
    EXPECT_EQ(LitLights(), 3);
    EXPECT_TRUE(Door().DoorUnlocked());
    EXPECT_FALSE(Door().DoorOpen()) << "the door waits for the cutscene";

    BothIn("Cutscene3");
    Settle(0.5);
    EXPECT_EQ(Frame().CurrentViews()->CurrentView(), 0) << "back from the cutscene facing the door";
    EXPECT_FALSE(Door().DoorOpen()) << "and it opens when both are back";
    // The cutscene ends as its scene does: it goes, and the loader's cover fades out.
    harness.GetEngine().Scenes().UnloadScene("Cutscene3");
    if (auto* loader = Cutscenes::CutsceneLoader::Instance()) loader->InitFadeOut();
    BothIn(std::string(Level1SceneName).c_str());
    Settle(1.5);
    EXPECT_TRUE(Door().DoorOpen());
    const auto keys = Keys();
    EXPECT_EQ(keys["finalDoorOpen"], true);
    EXPECT_EQ(keys["canEnterFinalRoom"], true);
    EXPECT_EQ(harness.Count("Playing cutscene: Cutscene3"), 1) << "asked for once";

    Turn((std::string(kDoor) + "/Open").c_str());
    EXPECT_EQ(Frame().CurrentChapter(), Chapter::FinalRoom);
    EXPECT_FALSE(Find("MainRoom").ActiveSelf());
    EXPECT_TRUE(PumpUntil([&] { return ReportedLocation() == static_cast<int>(PlayerStayLocation::FinalDevice); }));
}

INSTANTIATE_TEST_SUITE_P(Detectives, FinalDoorFromCutscene3, ::testing::Values(Detective::Ally, Detective::OldDog),
                         [](const auto& info) { return std::string(ToName(info.param)); });

} // namespace
} // namespace Brindlecove::Content::Level1
