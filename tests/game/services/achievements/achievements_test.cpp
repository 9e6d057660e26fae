// SPDX-License-Identifier: MIT
#include "game/services/achievements/completion.hpp"
#include "game/services/achievements/game_services_kit.hpp"
#include "game/services/achievements/mobile_game_services.hpp"
#include "game/services/achievements/steam.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/platform_log.hpp"
#include "engine/core/preferences.hpp"
#include "engine/input/input_runtime.hpp"
#include "game/flow/player/player.hpp"
#include "game/menu/modals/modal_manager.hpp"
#include "tests/engine/core/engine_fixture.hpp"

namespace Brindlecove {
namespace {

using ::testing::HasSubstr;

// Follows achievements from sign-in to the stored file, along with the game-completed trigger and
// the Steam objects. Unlock calls go through the static Achievements functions to the services
// component, which works on a local kit backed by a file in a folder emptied here. Results are
// checked through captured log lines and by a second kit that rereads the file. Sign-in state is
// static and takes frames to arrive, so the order matters: reset, set the kit, activate the
// component, run frames, then unlock.
std::filesystem::path FreshFolder(const std::string& name)
{
    const auto folder = std::filesystem::path(::testing::TempDir()) / ("achievements_" + name);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

class AchievementsTest : public Core::Testing::EngineTest {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The suite name is included, and the slashes that parameterised suites and tests carry
        // are replaced, so each test gets one flat folder of its own.
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        for (char& c : name)
            if (c == '/')
                c = '_';
        folder = FreshFolder(name);
        // Completion markers are stored in the device preferences. Pointing these at the test's
        // folder keeps markers from one test out of the next.
        Core::Preferences::SetDevicePath(folder / "preferences.json");
        // The authentication flag and local player are static and outlive a test's engine, so they
        // are cleared before each test as well as after it.
        MobileGameServices::ResetForTests();
        UI::ModalManager::ClearRecord();
        kit = std::make_unique<LocalGameServicesKit>(folder / "achievements.cfg", "Inspector");
    }
    void TearDown() override { MobileGameServices::ResetForTests(); }

    // Services on the test's kit (set before the component wakes).
    MobileGameServices& Services()
    {
        auto& services = engine.CreateObject("GameServices", false).AddComponent<MobileGameServices>();
        // The component gets a plain pointer while the fixture keeps ownership, so the kit must
        // not be replaced once this has run.
        services.kit = kit.get();
        services.GetGameObject().SetActive(true);
        return services;
    }
    // A signed-in services object on the local kit.
    MobileGameServices& SignedIn()
    {
        auto& services = Services();
        // The sign-in result is not there straight after activation; the frames let it arrive. The
        // check is an EXPECT because ASSERT macros need a function returning void.
        Frame();
        Frame();
        EXPECT_TRUE(MobileGameServices::isAuthenticated);
        return services;
    }
    Player& LocalPlayer(Detective detective)
    {
        auto& player = engine.CreateObject("Player").AddComponent<Player>();
        player.detective = detective;
        return player;
    }
    // Counts lines containing the text, not occurrences, so a short text also matches longer
    // messages that include it.
    [[nodiscard]] int Count(std::string_view text) const
    {
        int n = 0;
        for (const auto& line : lines)
            n += line.find(text) != std::string::npos ? 1 : 0;
        return n;
    }
    [[nodiscard]] std::vector<AchievementKey> Unlocked() const
    {
        // A new kit on the same file sees what was stored, not what the first kit holds in memory.
        // Progress of 100 or more counts as unlocked, and the result follows the order of the name
        // table.
        LocalGameServicesKit reread(folder / "achievements.cfg", "Inspector");
        std::vector<AchievementKey> out;
        for (std::string_view name : AchievementKeyNames)
            if (reread.Progress(name) >= 100.0)
                out.push_back(*ParseAchievementKey(name));
        return out;
    }

    std::filesystem::path folder;
    std::unique_ptr<LocalGameServicesKit> kit;
    std::vector<std::string> lines;
    // Declared after the lines it appends to, so it is destroyed before them. Lines from every
    // channel are kept, since the tests count information and failures alike.
    Core::PlatformLog::SinkOverride capture{[this](Core::LogChannel, std::string_view line) { lines.emplace_back(line); }};
    // The alert's confirm button is a pointer target.
    Input::InputRuntime input{engine, Input::InputRuntime::Options{false, {}}};
    UI::ModalManager& modals = engine.CreateObject("Modals").AddComponent<UI::ModalManager>();
};

TEST(AchievementKeyTest, NamesAreTheServiceIdentifiers)
{
    for (std::size_t i = 0; i < AchievementKeyNames.size(); ++i) {
        // The cast relies on the enum values starting at 0 and running in the same order as the
        // name table; a key added in one place alone breaks this match.
        const auto key = static_cast<AchievementKey>(i);
        EXPECT_EQ(MobileGameServices::GetAchievementId(key), AchievementKeyNames[i]);
        EXPECT_EQ(ParseAchievementKey(ToName(key)), key);
    }
    EXPECT_EQ(ParseAchievementKey("complete_ally"), std::nullopt);
}

TEST_F(AchievementsTest, SignInGivesThePlayerNameToTheLocalPlayer)
{
    Player& player = LocalPlayer(Detective::Ally);
    SignedIn();
    EXPECT_EQ(Count("Received auth status change event"), 1);
    EXPECT_EQ(Count("Gameservices logged in player"), 1);
    EXPECT_EQ(MobileGameServices::GetDisplayName(), "Inspector");
    EXPECT_EQ(player.DisplayName(), "Inspector");
    ASSERT_TRUE(MobileGameServices::localplayer.has_value());
    EXPECT_FALSE(MobileGameServices::localplayer->id.empty());

    // The profile keeps its id across runs.
    LocalGameServicesKit again(folder / "achievements.cfg", "Inspector");
    // The second kit shares nothing with the first but the file, so an equal id shows that it was
    // stored at sign-in.
    again.Authenticate();
    Frame();
    ASSERT_NE(again.LocalPlayer(), nullptr);
    EXPECT_EQ(again.LocalPlayer()->id, MobileGameServices::localplayer->id);
}

TEST_F(AchievementsTest, WithoutSignInNothingIsReportedAndTheNameIsEmpty)
{
    EXPECT_EQ(MobileGameServices::GetDisplayName(), "");
    // This activates the component without running a frame, so the unlock below comes before
    // authentication. The two frames after it are as many as SignedIn uses, enough for a queued
    // unlock to show up.
    Services();
    // Unlock before the sign-in result has arrived.
    Achievements::UnlockAchievement(AchievementKey::SINK);
    Frame();
    Frame();
    EXPECT_EQ(Count("Not authenticated, can't unlock achievement"), 1);
    EXPECT_TRUE(Unlocked().empty()) << "nothing is queued for later";
}

TEST_F(AchievementsTest, UnlockAndClearArePersistedAndLogged)
{
    SignedIn();
    Achievements::UnlockAchievement(AchievementKey::MICE_HUNT);
    Achievements::UnlockAchievement(AchievementKey::SINK);
    Frame();
    EXPECT_EQ(Count("Unlocking achievement on mobile"), 2);
    EXPECT_EQ(Count("Achievement unlocked"), 2);
    EXPECT_THAT(Unlocked(), ::testing::UnorderedElementsAre(AchievementKey::MICE_HUNT, AchievementKey::SINK));

    MobileGameServices::Instance()->ClearAchievement(AchievementKey::SINK);
    Frame();
    EXPECT_EQ(Count("Achievement cleared"), 1);
    EXPECT_THAT(Unlocked(), ::testing::ElementsAre(AchievementKey::MICE_HUNT));
    EXPECT_FALSE(Achievements::IsAchievementUnlocked(AchievementKey::MICE_HUNT));
}

TEST_F(AchievementsTest, AStorageFailureIsAnErrorWithTheAlert)
{
    // A file where the folder should be: the storage cannot be written.
    std::ofstream(folder / "blocked") << "x";
    // The kit is swapped before SignedIn, because the services take the pointer when they are
    // created. A path below a regular file cannot be created, so writing fails while sign-in still
    // succeeds.
    kit = std::make_unique<LocalGameServicesKit>(folder / "blocked" / "achievements.cfg", "Inspector");
    SignedIn();
    Achievements::UnlockAchievement(AchievementKey::RECYCLING);
    Frame();
    EXPECT_EQ(Count("Failed unlocking achievement"), 1);
    EXPECT_THAT(UI::ModalManager::AlertTexts(), ::testing::ElementsAre("Failed unlocking achievement"));
}

TEST_F(AchievementsTest, UnlockWithoutServicesIsAWarningNotACrash)
{
    // No services component exists in this test, so the call has no instance to work on and must
    // end in a log line.
    Achievements::UnlockAchievement(AchievementKey::SINK);
    EXPECT_EQ(Count("Unlocking achievement failed"), 1);
}

TEST_F(AchievementsTest, SecondSignInOfTheRunIsSkipped)
{
    // Destroying the component leaves the static sign-in state in place. The new component finds
    // it and skips authentication, so the status event count stays at 1.
    SignedIn().GetGameObject().Destroy();
    Frame();
    Services();
    Frame();
    EXPECT_EQ(Count("User already authenticated in the GameServices"), 1);
    EXPECT_EQ(Count("Received auth status change event"), 1);
}

// The expected list is complete: an achievement beyond those named fails the case as surely as a
// missing one.
struct CompletionCase {
    Detective detective;
    bool otherMarkerBefore;
    std::vector<AchievementKey> expected;
};

class GameCompletedTest : public AchievementsTest, public ::testing::WithParamInterface<CompletionCase> {};

TEST_P(GameCompletedTest, AwardsTheDetectiveAndBothWhenTheOtherMarkerExists)
{
    const auto& c = GetParam();
    const std::string own = c.detective == Detective::Ally ? "Ally" : "OldDog";
    const std::string other = c.detective == Detective::Ally ? "OldDog" : "Ally";
    // Plants the other detective's marker, as an earlier completed game would have left it. Both
    // achievements are then expected from this single completion.
    if (c.otherMarkerBefore)
        Core::Preferences::Device().SetString(other, std::string(CompletionMarkerValue));
    LocalPlayer(c.detective);
    SignedIn();

    engine.CreateObject("Outro").AddComponent<GameCompletedAchievementTrigger>();
    // Stops 0.1 seconds short of the delay, then the next call goes 0.1 past it. The margin on
    // each side keeps the check clear of frame rounding.
    PlayFor(GameCompletedAchievementTrigger::DelaySeconds - 0.1);
    EXPECT_TRUE(Unlocked().empty()) << "nothing before the delay";
    EXPECT_FALSE(Core::Preferences::Device().HasKey(own));
    PlayFor(0.2);

    EXPECT_THAT(Unlocked(), ::testing::UnorderedElementsAreArray(c.expected));
    // The marker survives a restart: read it back from the file.
    Core::Preferences reread(Core::Preferences::Device().Path());
    EXPECT_EQ(reread.GetString(own), CompletionMarkerValue);
    // Completing with one detective must not write the other's marker, or the next case would
    // count as both.
    EXPECT_EQ(reread.HasKey(other), c.otherMarkerBefore);
}

// Covers each detective with and without the other's marker, as the combined achievement must not
// depend on who finishes first.
INSTANTIATE_TEST_SUITE_P(
    Detectives, GameCompletedTest,
    ::testing::Values(CompletionCase{Detective::Ally, false, {AchievementKey::COMPLETE_ALLY}},
                      CompletionCase{Detective::OldDog, false, {AchievementKey::COMPLETE_OLD_DOG}},
                      CompletionCase{Detective::Ally, true, {AchievementKey::COMPLETE_ALLY, AchievementKey::COMPLETE_BOTH}},
                      CompletionCase{Detective::OldDog, true,
                                     {AchievementKey::COMPLETE_OLD_DOG, AchievementKey::COMPLETE_BOTH}}));

TEST_F(AchievementsTest, SteamNeverLoadsAndADuplicateGoes)
{
    auto& first = engine.CreateObject("Steam").AddComponent<DontDestroySteamOnLoad>();
    first.GetGameObject().AddComponent<SteamManager>();
    auto& second = engine.CreateObject("Steam2").AddComponent<DontDestroySteamOnLoad>();
    Frame();
    // The object created first stays the instance and moves to the scene that is kept alive, while
    // the later one is removed.
    EXPECT_EQ(DontDestroySteamOnLoad::instance(), &first);
    EXPECT_TRUE(first.GetGameObject().GetScene().IsKeptAliveScene());
    EXPECT_TRUE(second.GetGameObject().IsPendingDestroy() || engine.FindObject("Steam2") == nullptr);
    EXPECT_FALSE(SteamManager::IsSteamLoaded());
    EXPECT_EQ(SteamManager::UserName(), std::nullopt);
}

} // namespace
} // namespace Brindlecove
