// SPDX-License-Identifier: MIT
#include "game/flow/levels/level_switcher.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/core/engine.hpp"
#include "game/flow/cutscenes/cutscene_state.hpp"
#include "game/flow/levels/walk_in.hpp"
#include "game/flow/views/camera_effects.hpp"
#include "engine/render/camera_component.hpp"
#include "game/flow/player/player.hpp"
#include "game/menu/modals/modal_manager.hpp"
#include "game/network/command.hpp"
#include "game/network/network_manager.hpp"
#include "rooms/client/client.hpp"
#include "schema/game_state.hpp"
#include "tests/game/flow/flow_scenes.hpp"
#include "tests/game/flow/support/flow_harness.hpp"

namespace Brindlecove {
namespace {

using FlowTesting::CoverSeconds;
using FlowTesting::FlowHarness;
using FlowTesting::RegisterSwitcherScene;
using FlowTesting::SwitcherOf;

// Checks how a level switcher keeps the cover, the reported scene and the room's shared state in
// step. A typical test joins a room, places a partner in a scene, loads a scene made of a cover
// and a switcher, and pumps frames until the server's state shows the report. The cover then
// decides when the level counts as visible and when the next one loads, so tests advance game time
// past the cover length. Later cases cover lost connections, a partner who leaves, starting in the
// middle of the story, and the player's table of scene names.
class LevelSwitcherTest : public ::testing::Test {
protected:
    // Scenes are registered before any test loads one by name. Entries with shorter setups rely on
    // the defaults, so Cutscene5 also returns to the main menu when the partner leaves.
    void SetUp() override
    {
        RegisterSwitcherScene(harness.GetEngine(), "Level1");
        RegisterSwitcherScene(harness.GetEngine(), "Cutscene1Intro",
                              {CutsceneLoadingMode::Solo, LoadableLevel::Level1, true});
        RegisterSwitcherScene(harness.GetEngine(), "Cutscene5", {CutsceneLoadingMode::Solo, LoadableLevel::MainMenu});
        RegisterSwitcherScene(harness.GetEngine(), "Cutscene2");
        // The one scene here that stays in the room when the partner leaves; PartnerLeftTest uses
        // it for its false case.
        RegisterSwitcherScene(harness.GetEngine(), "Cutscene3", {CutsceneLoadingMode::WithinGameplay,
                                                                 LoadableLevel::MainMenu, false});
        // An empty scene is enough, since the tests only check that leaving the room ends here.
        harness.GetEngine().Scenes().Register("Main", [](Core::Scene&) {});
    }

    // Reads the level from the room's replicated state and not from the local scene, so it changes
    // only once a report has come back. A missing player entry and an unset level both give an
    // empty text. The client must be in a room.
    [[nodiscard]] std::string OwnLevel()
    {
        const auto* entry = harness.State().players().Find(Network::NetworkManager::Room()->SessionId());
        return entry != nullptr ? entry->level().value_or("") : "";
    }

    // Success covers the whole round trip: the switcher's report, the server's change and the
    // patch back to this client.
    bool WaitForOwnLevel(const std::string& scene)
    {
        return harness.PumpUntil([&] { return OwnLevel() == scene; });
    }

    // The scene must be loaded and hold a switcher, because the lookup result is dereferenced
    // directly.
    [[nodiscard]] Animation::Animator& CoverOf(const std::string& scene)
    {
        return *SwitcherOf(harness.GetEngine(), scene)->mainAnimator;
    }

    // Joined as Ally with the partner (OldDog) already in `partnerScene`.
    FlowTesting::Partner& JoinWithPartnerIn(const std::string& partnerScene)
    {
        // Joining comes first: AddPartner enters the room made here and takes the other detective.
        // The wait at the end ensures that the room already names the partner's scene before the
        // test loads its own.
        harness.Join(Detective::Ally);
        auto& partner = harness.AddPartner();
        partner.MovedTo(partnerScene);
        EXPECT_TRUE(harness.PumpUntil([&] { return harness.State().level() == partnerScene; }));
        return partner;
    }

    FlowHarness harness;
};

// The local client arrives while the partner is still in another scene, so the cover must hold
// until the partner reports the same one.
TEST_F(LevelSwitcherTest, FirstToArriveStaysCoveredUntilThePartnerNamesTheScene)
{
    auto& partner = JoinWithPartnerIn("Cutscene1Intro");
    harness.GetEngine().Scenes().LoadScene("Level1");
    LevelSwitcher* switcher = SwitcherOf(harness.GetEngine(), "Level1");
    int shown = 0;
    auto counting = switcher->OnShowLevelCompletedCallback.Subscribe([&] { ++shown; });

    ASSERT_TRUE(WaitForOwnLevel("Level1")) << "the switcher reports its scene";
    // Pending patches get time to arrive here, so the checks below show a cover that was held and
    // not one that had no chance to lift.
    harness.Settle();
    EXPECT_FALSE(switcher->IsLevelVisible());
    EXPECT_TRUE(CoverOf("Level1").IsInState(LevelSwitcher::CoveredState));
    EXPECT_TRUE(switcher->IsWaitingForPartner());
    EXPECT_TRUE(switcher->waitingNotice->ActiveSelf()) << "the cover says why it stays";

    partner.MovedTo("Level1");
    ASSERT_TRUE(harness.PumpUntil([&] { return switcher->IsLevelVisible(); }));
    EXPECT_TRUE(CoverOf("Level1").IsInState("Revealing"));
    EXPECT_FALSE(switcher->waitingNotice->ActiveSelf()) << "and says nothing over the reveal";
    // The reveal lasts 0.5 s, so 0.6 s of game time takes it past its end.
    harness.Advance(CoverSeconds + 0.1);
    EXPECT_EQ(shown, 1) << "the end of the reveal raises the callback";
}

// The second to arrive finds the partner there: the cover lifts without a
// word, also in the round trip before its own report comes back.
TEST_F(LevelSwitcherTest, TheSecondToArriveSeesNoWaitingNotice)
{
    auto& partner = JoinWithPartnerIn("Level1");
    (void)partner;
    harness.GetEngine().Scenes().LoadScene("Level1");
    LevelSwitcher* switcher = SwitcherOf(harness.GetEngine(), "Level1");
    bool everShown = false;
    ASSERT_TRUE(harness.PumpUntil([&] {
        // The flag latches at each poll, so a notice that appears and goes again before the level
        // is visible still fails the test.
        everShown = everShown || switcher->waitingNotice->ActiveSelf();
        return switcher->IsLevelVisible();
    }));
    EXPECT_FALSE(everShown);
    EXPECT_FALSE(switcher->IsWaitingForPartner());
}

// The reveal count tells a repeated report from a repeated reveal: it stays at 1 after a plain
// reconnect and reaches 2 only once the room's level has moved away and come back.
TEST_F(LevelSwitcherTest, ReconnectionReportsAgainAndRevealsAfreshOnlyAfterTheLevelMovedAway)
{
    auto& partner = JoinWithPartnerIn("Level1");
    harness.GetEngine().Scenes().LoadScene("Level1");
    LevelSwitcher* switcher = SwitcherOf(harness.GetEngine(), "Level1");
    int reveals = 0;
    // Entries into the state are counted, because looking at the current state could not tell a
    // second reveal from the first.
    auto counting = CoverOf("Level1").OnStateEntered().Subscribe([&](const std::string& state) {
        reveals += state == "Revealing" ? 1 : 0;
    });
    ASSERT_TRUE(harness.PumpUntil([&] { return switcher->IsLevelVisible(); }));
    harness.Advance(CoverSeconds + 0.1);

    // A connection that comes back with the room still here: reported again, not revealed twice.
    Network::NetworkManager::OnConnect().Invoke();
    harness.Settle();
    EXPECT_EQ(reveals, 1);

    // The room's level moves away (this client reported another scene): the
    // reveal is forgotten but the cover is not played.
    Network::Command::PlayerCommands::MovedToLevelPlayerCommand("Cutscene2");
    // One player's report is enough to move the room's level; the partner's own entry still names
    // Level1.
    ASSERT_TRUE(harness.PumpUntil([&] { return harness.State().level() == "Cutscene2"; }));
    harness.Settle();
    EXPECT_FALSE(switcher->IsLevelVisible());
    EXPECT_TRUE(CoverOf("Level1").IsInState("Revealed"));

    Network::NetworkManager::OnConnect().Invoke();
    ASSERT_TRUE(WaitForOwnLevel("Level1")) << "the connect steps report the scene again";
    // With the earlier reveal forgotten, the renewed report of Level1 makes the switcher play the
    // cover again.
    ASSERT_TRUE(harness.PumpUntil([&] { return switcher->IsLevelVisible(); }));
    EXPECT_EQ(reveals, 2);
    (void)partner;
}

// Reaching the next level takes two steps: MoveToNextLevel starts the cover, and the load follows
// when the cover has closed.
TEST_F(LevelSwitcherTest, SoloSceneLoadsItsNextLevelAtTheEndOfTheCover)
{
    JoinWithPartnerIn("Cutscene1Intro");
    harness.GetEngine().Scenes().LoadScene("Cutscene1Intro");
    LevelSwitcher* switcher = SwitcherOf(harness.GetEngine(), "Cutscene1Intro");
    ASSERT_TRUE(harness.PumpUntil([&] { return switcher->IsLevelVisible(); }));
    harness.Advance(CoverSeconds + 0.1);

    switcher->MoveToNextLevel();
    harness.Advance(CoverSeconds + 0.1);
    // The new level's own switcher makes this report, so the wait proves that Level1 was loaded
    // and is running.
    ASSERT_TRUE(harness.PumpUntil([&] { return OwnLevel() == "Level1"; }));
    EXPECT_EQ(harness.GetEngine().Scenes().ActiveScene()->Name(), "Level1");
    EXPECT_EQ(harness.LocalPlayer().RequestedLevels().back(), LoadableLevel::Level1);
    EXPECT_TRUE(Network::NetworkManager::IsInRoom());
}

// Here the next level is the main menu, so the end of the cover also takes the client out of the
// room, unlike the move to Level1 above.
TEST_F(LevelSwitcherTest, SoloSceneBeforeTheMainMenuLeavesTheRoom)
{
    JoinWithPartnerIn("Cutscene5");
    harness.GetEngine().Scenes().LoadScene("Cutscene5");
    LevelSwitcher* switcher = SwitcherOf(harness.GetEngine(), "Cutscene5");
    ASSERT_TRUE(harness.PumpUntil([&] { return switcher->IsLevelVisible(); }));
    switcher->MoveToNextLevel();
    harness.Advance(CoverSeconds + 0.1);
    ASSERT_TRUE(harness.PumpUntil([&] { return !Network::NetworkManager::IsInRoom(); }));
    EXPECT_EQ(harness.LocalPlayer().RequestedLevels().back(), LoadableLevel::MainMenu);
    // Leaving the room and showing the main scene need not fall in the same frame, so two more
    // frames run before the active scene is checked.
    harness.PumpFrames(2);
    EXPECT_EQ(harness.GetEngine().Scenes().ActiveScene()->Name(), "Main");
}

// A cutscene loaded over a level has somewhere to go back to: on leaving, it unloads itself and
// the level below is reported. The cutscene counts as finished only when both players have left
// it.
TEST_F(LevelSwitcherTest, CutsceneOnTopReportsTheLevelBelowAndUnloadsItself)
{
    auto& partner = JoinWithPartnerIn("Level1");
    Core::SceneManager& scenes = harness.GetEngine().Scenes();
    scenes.LoadScene("Level1");
    // Additive loading keeps Level1 underneath; a plain load would replace it and lead to the case
    // of the next test.
    scenes.LoadScene("Cutscene2", Core::LoadSceneMode::Additive);
    ASSERT_TRUE(WaitForOwnLevel("Cutscene2"));

    // Both players inside the cutscene: the level's state says they started it.
    auto& state = harness.Object("CutsceneState").AddComponent<CutsceneState>();
    partner.MovedTo("Cutscene2");
    ASSERT_TRUE(harness.PumpUntil([&] { return state.AllPlayersStartedCutscene(); }));
    EXPECT_FALSE(state.AllPlayersFinishedCutscene());

    SwitcherOf(harness.GetEngine(), "Cutscene2")->MoveToNextLevel();
    harness.Advance(CoverSeconds + 0.1);
    ASSERT_TRUE(WaitForOwnLevel("Level1"));
    EXPECT_EQ(scenes.GetScene("Cutscene2"), nullptr);
    EXPECT_FALSE(state.AllPlayersFinishedCutscene()) << "the partner is still watching";
    partner.MovedTo("Level1");
    ASSERT_TRUE(harness.PumpUntil([&] { return state.AllPlayersFinishedCutscene(); }));
}

// With no level underneath, the cutscene has only its own scene to name when it moves on.
TEST_F(LevelSwitcherTest, CutsceneOnTopAloneReportsItsOwnName)
{
    JoinWithPartnerIn("Cutscene2");
    harness.GetEngine().Scenes().LoadScene("Cutscene2");
    ASSERT_TRUE(WaitForOwnLevel("Cutscene2"));
    // The player's entry is moved to another name first. Otherwise the report from loading would
    // still be there and the last wait would pass without a new one.
    Network::Command::PlayerCommands::MovedToLevelPlayerCommand("Elsewhere");
    ASSERT_TRUE(WaitForOwnLevel("Elsewhere"));

    SwitcherOf(harness.GetEngine(), "Cutscene2")->MoveToNextLevel();
    harness.Advance(CoverSeconds + 0.1);
    EXPECT_TRUE(WaitForOwnLevel("Cutscene2"));
}

// The parameter tells whether the scene sends the player back to the main menu when the partner
// leaves.
class PartnerLeftTest : public LevelSwitcherTest, public ::testing::WithParamInterface<bool> {};

TEST_P(PartnerLeftTest, AlertWaitsForItsConfirmationBeforeReturning)
{
    const bool returns = GetParam();
    // Level1 keeps the default flag, which is true, while Cutscene3 was registered with false.
    const std::string scene = returns ? "Level1" : "Cutscene3";
    JoinWithPartnerIn(scene);
    harness.GetEngine().Scenes().LoadScene(scene);
    harness.Settle();
    // Requests are compared with this count, so any made before the partner leaves do not matter.
    const auto requested = harness.LocalPlayer().RequestedLevels().size();

    harness.DropPartner();
    harness.Settle();
    // Without the flag the partner's departure must change nothing: no alert opens and the room is
    // kept.
    if (!returns) {
        EXPECT_TRUE(UI::ModalManager::OpenAlerts().empty());
        EXPECT_TRUE(Network::NetworkManager::IsInRoom());
        return;
    }
    ASSERT_EQ(UI::ModalManager::OpenAlerts().size(), 1u);
    EXPECT_EQ(UI::ModalManager::OpenAlerts().front().text, LevelSwitcher::OtherPlayerLeftAlert);
    // A full second of game time passes unconfirmed, to show that the alert does not act on a
    // timer.
    harness.Advance(1.0);
    EXPECT_EQ(harness.LocalPlayer().RequestedLevels().size(), requested) << "nothing happens before the confirmation";
    EXPECT_TRUE(Network::NetworkManager::IsInRoom());

    ASSERT_TRUE(UI::ModalManager::ConfirmAlert(0));
    EXPECT_EQ(harness.LocalPlayer().RequestedLevels().back(), LoadableLevel::MainMenu);
    EXPECT_TRUE(harness.PumpUntil([] { return !Network::NetworkManager::IsInRoom(); }));
}

INSTANTIATE_TEST_SUITE_P(ReturnFlag, PartnerLeftTest, ::testing::Bool());

// The connection is really cut here, while the fixture's reconnection test only invokes the
// connect event by hand. The harness starts no server of its own, so the endpoint is passed to
// Join.
TEST(LevelSwitcherTransport, ALostConnectionThatComesBackReportsTheSceneAgain)
{
    // A room host whose sockets the test can cut.
    TestSupport::LoopbackServer server;
    FlowHarness harness(false);
    RegisterSwitcherScene(harness.GetEngine(), "Level1");
    harness.Join(Detective::Ally, "DROP01", server.Endpoint());
    harness.GetEngine().Scenes().LoadScene("Level1");
    // Counts what the server received and not what the state shows, because a second report of the
    // same level would leave the state unchanged.
    auto reports = [&] {
        int n = 0;
        for (const auto& message : server.Controls().Messages())
            n += message.name == "MovedToLevelPlayerCommand" && message.payload.GetText("level") == "Level1" ? 1 : 0;
        return n;
    };
    ASSERT_TRUE(harness.PumpUntil([&] { return reports() == 1; }));

    int connects = 0;
    // Subscribed after the first connect, so a count of 1 means the reconnect alone.
    auto counting = Network::NetworkManager::OnConnect().Subscribe([&] { ++connects; });
    server.DropAll();
    ASSERT_TRUE(harness.PumpUntil([&] { return connects == 1; })) << "the seat is taken back";
    ASSERT_TRUE(harness.PumpUntil([&] { return reports() == 2; }));
    EXPECT_TRUE(Network::NetworkManager::IsInRoom());
}

// The scene reported first, and which groups of puzzles the room must then count as solved.
struct StartingPoint {
    const char* scene;
    bool cellsSolved;
    bool mainRoomSolved;
};

class StartingPointTest : public LevelSwitcherTest, public ::testing::WithParamInterface<StartingPoint> {};

// Nobody has reported a scene before this player does, so the report decides where the story
// begins and which earlier puzzles are already solved.
TEST_P(StartingPointTest, TheFirstReportedSceneResumesTheStoryThere)
{
    const StartingPoint point = GetParam();
    harness.Join(Detective::OldDog);
    harness.GetEngine().Scenes().LoadScene(point.scene);
    ASSERT_TRUE(WaitForOwnLevel(point.scene));
    harness.Settle();
    const auto& level = harness.State().level1();
    EXPECT_EQ(level.doorKnock().solved1() && level.doorKnock().solved2(), point.cellsSolved);
    EXPECT_EQ(level.walkieTalkie().solved(), point.cellsSolved);
    EXPECT_EQ(level.magnetCrane().solved() && level.catMouse().solved(), point.mainRoomSolved);
}

// Each later start adds one group: the intro solves none, Cutscene2 solves the cells, and
// Cutscene3 solves the cells and the main room.
INSTANTIATE_TEST_SUITE_P(Story, StartingPointTest,
                         ::testing::Values(StartingPoint{"Cutscene1Intro", false, false},
                                           StartingPoint{"Cutscene2", true, false},
                                           StartingPoint{"Cutscene3", true, true}));

// The same exit is tried twice: before the puzzle is solved it requests nothing, and afterwards it
// locks actions, plays the effect and requests the outro once.
TEST_F(LevelSwitcherTest, TheExitWalksIntoTheOutroOnlyAfterTheUvPuzzle)
{
    harness.Join(Detective::Ally);
    auto& manager = harness.Object("CameraEffects").AddComponent<CameraEffects::Manager>();
    auto& cover = harness.Object("Cover").AddComponent<Render::FadeOverlay>();
    manager.fadeInTarget = &harness.Object("FadeInTarget");
    manager.BuildStandardTransitions(&cover, {});
    auto& exitObject = harness.Object("Exit");
    // The x of 4 is checked again below, where the fade target must have moved onto the door.
    exitObject.GetTransform().SetPosition({4.0f, 1.0f});
    auto& exit = exitObject.AddComponent<Level1::FinalRoom::WalkInAndLoadLevel1Outro>();
    exit._levelToLoad = LoadableLevel::Cutscene5;
    const auto requested = harness.LocalPlayer().RequestedLevels().size();

    exit.WalkIn();
    // Three seconds is longer than the 2.5 s given to the successful attempt, so a late request
    // would show.
    harness.Advance(3.0);
    EXPECT_EQ(harness.LocalPlayer().RequestedLevels().size(), requested) << "the exit stays shut";

    // A room that starts at the outro has the UV puzzle solved.
    Network::Command::PlayerCommands::MovedToLevelPlayerCommand("Cutscene5");
    ASSERT_TRUE(harness.PumpUntil([&] { return harness.State().level1().uvLight().solved(); }));
    exit.WalkIn();
    EXPECT_TRUE(manager.ActionsLocked());
    EXPECT_FLOAT_EQ(manager.fadeInTarget->GetTransform().Position().x, 4.0f) << "zooms into the door";
    // After 0.5 s the effect is still running; after 2.5 s in all it has ended and exactly one
    // request was added.
    harness.Advance(0.5);
    EXPECT_EQ(harness.LocalPlayer().RequestedLevels().size(), requested) << "the level loads after the effect";
    harness.Advance(2.0);
    ASSERT_EQ(harness.LocalPlayer().RequestedLevels().size(), requested + 1);
    EXPECT_EQ(harness.LocalPlayer().RequestedLevels().back(), LoadableLevel::Cutscene5);
}

// The index in the array is cast to the enumeration, so both must keep the same order. Each
// setting gets its own text, Scene0 to Scene10, so two swapped entries would be noticed.
TEST(PlayerSceneTable, EachLevelHasItsSettingAndUnknownHasNone)
{
    FlowHarness harness(false);
    Player& player = harness.LocalPlayer();
    // Each setting in the order of the enumeration, from MainMenu to Cutscene5.
    std::string Player::*settings[] = {&Player::mainMenu,       &Player::level1,    &Player::level2,
                                       &Player::level3,         &Player::level4,    &Player::level5,
                                       &Player::cutscene1Intro, &Player::cutscene2, &Player::cutscene3,
                                       &Player::cutscene4,      &Player::cutscene5};
    for (std::size_t i = 0; i < std::size(settings); ++i)
        player.*settings[i] = "Scene" + std::to_string(i);
    for (std::size_t i = 0; i < std::size(settings); ++i)
        EXPECT_EQ(player.GetScenePathForLevel(static_cast<LoadableLevel>(i)), "Scene" + std::to_string(i));
    EXPECT_TRUE(player.GetScenePathForLevel(LoadableLevel::Unknown).empty());
    player.level2.clear();
    player.level1 = "Level1";
    // A number outside the enumeration must give an empty path too, just like Unknown.
    EXPECT_TRUE(player.GetScenePathForLevel(static_cast<LoadableLevel>(42)).empty());

    // Not part of the build, and the scene already shown: nothing loads.
    player.MoveToLevel(LoadableLevel::Level2);
    // The setting of Level2 was cleared above, so the request ends in a log entry and not in a
    // load.
    EXPECT_EQ(harness.Count("Level not found"), 1);
    harness.GetEngine().Scenes().Register("Level1", [](Core::Scene&) {});
    harness.GetEngine().Scenes().LoadScene("Level1");
    player.MoveToLevel(LoadableLevel::Level1);
    EXPECT_EQ(harness.Count("Level already loaded"), 1);
}

// The order of loads is the point: the loading scene comes first, then the level asked for.
TEST(PlayerSceneTable, LoadsBehindTheLoadingScreen)
{
    FlowHarness harness(false);
    std::vector<std::string> loaded;
    // The subscription precedes the move, so the list catches the loading scene as well.
    auto watching = harness.GetEngine().Scenes().OnSceneLoaded().Subscribe(
        [&](Core::Scene& scene, Core::LoadSceneMode) { loaded.push_back(scene.Name()); });
    harness.GetEngine().Scenes().Register("Loading", [](Core::Scene&) {});
    harness.GetEngine().Scenes().Register("Cutscene2", [](Core::Scene&) {});
    harness.LocalPlayer().MoveToLevel(LoadableLevel::Cutscene2);
    harness.Advance(0.2);
    EXPECT_EQ(loaded, (std::vector<std::string>{"Loading", "Cutscene2"}));
    EXPECT_EQ(harness.GetEngine().Scenes().ActiveScene()->Name(), "Cutscene2");
    EXPECT_NE(Player::localPlayer(), nullptr) << "the local player survives the scene change";
}

} // namespace
} // namespace Brindlecove
