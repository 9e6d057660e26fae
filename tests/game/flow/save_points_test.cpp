// SPDX-License-Identifier: MIT
#include "game/flow/levels/save_manager.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/preferences.hpp"
#include "tests/game/flow/support/flow_harness.hpp"

namespace Brindlecove {
namespace {

namespace fs = std::filesystem;

// Checks that the furthest save point reached is kept in the device's preferences file. Each test
// points the preferences at a file of its own, then triggers save points through the manager or a
// trigger component and compares the stored text with the value read back. The harness runs
// without a server and is used for its objects and its log counts.
class SavePointTest : public ::testing::Test {
protected:
    // The test's name makes the file its own, and removing a leftover one gives a fresh device.
    // The path must be set before the first read or write of preferences.
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        file = fs::temp_directory_path() / ("bc-flow-" + std::string(info->name()) + ".json");
        fs::remove(file);
        Core::Preferences::SetDevicePath(file);
    }
    void TearDown() override { fs::remove(file); }

    // The fallback text tells a key that is absent from one that holds an empty text.
    [[nodiscard]] static std::string Stored()
    {
        return Core::Preferences::Device().GetString(SaveManager::ReachedSavePointKey, "<absent>");
    }

    fs::path file;
    FlowTesting::FlowHarness harness{false};
};

// Cutscene4 is followed by an earlier point, which is ignored, and then by a later one, which
// replaces it.
TEST_F(SavePointTest, NeverMovesBackwardsAndResetForgets)
{
    EXPECT_EQ(SaveManager::GetReachedSavePoint(), SavePoint::Intro);
    SaveManager::TriggerSavePoint(SavePoint::Cutscene4);
    EXPECT_EQ(Stored(), "Cutscene4");
    SaveManager::TriggerSavePoint(SavePoint::Cutscene2);
    EXPECT_EQ(Stored(), "Cutscene4");
    SaveManager::TriggerSavePoint(SavePoint::Cutscene5);
    EXPECT_EQ(SaveManager::GetReachedSavePoint(), SavePoint::Cutscene5);

    // Survives a new run of the game: the file holds it.
    Core::Preferences::Device().Reload();
    EXPECT_EQ(SaveManager::GetReachedSavePoint(), SavePoint::Cutscene5);
    SaveManager::Reset();
    // Reset removes the key itself, and a missing key reads as Intro.
    EXPECT_FALSE(Core::Preferences::Device().HasKey(SaveManager::ReachedSavePointKey));
    EXPECT_EQ(SaveManager::GetReachedSavePoint(), SavePoint::Intro);
}

class StoredTextTest : public SavePointTest, public ::testing::WithParamInterface<const char*> {};

// The text is written straight into the preferences, past the manager, and an unparsable one must
// read as Intro and be logged once.
TEST_P(StoredTextTest, OnlyExactNamesAreSavePoints)
{
    const std::string text = GetParam();
    Core::Preferences::Device().SetString(SaveManager::ReachedSavePointKey, text);
    const auto parsed = ParseSavePoint(text);
    EXPECT_EQ(SaveManager::GetReachedSavePoint(), parsed.value_or(SavePoint::Intro));
    EXPECT_EQ(harness.Count("Failed parsing save point enum"), parsed ? 0 : 1);
    // A later point is still recorded over an unreadable one.
    SaveManager::TriggerSavePoint(SavePoint::Cutscene3);
    // Cutscene5 is later than Cutscene3 and stays; Cutscene2 is earlier and Level2 is no save
    // point, so both are replaced.
    EXPECT_EQ(Stored(), parsed && *parsed > SavePoint::Cutscene3 ? text : "Cutscene3");
}

INSTANTIATE_TEST_SUITE_P(Texts, StoredTextTest,
                         ::testing::Values("cutscene2", "CUTSCENE5", "Level2", "", " Cutscene2", "Cutscene2",
                                           "Cutscene5", "Intro"));

// The object starts inactive so that the save point can be set on the component before activation
// records it.
TEST_F(SavePointTest, TriggerRecordsWhenItBecomesActive)
{
    auto& object = harness.Object("SavePoint", false);
    object.AddComponent<SavePointTrigger>().savePointToTrigger = SavePoint::Cutscene2;
    EXPECT_EQ(Stored(), "<absent>");
    object.SetActive(true);
    EXPECT_EQ(Stored(), "Cutscene2");
    EXPECT_EQ(harness.Count("Triggering save point"), 1);
}

TEST_F(SavePointTest, FailedWriteKeepsTheOldValue)
{
    SaveManager::TriggerSavePoint(SavePoint::Cutscene2);
    // A file that cannot be written: its folder can never be created.
    Core::Preferences::SetDevicePath("/proc/bc-no-such-folder/preferences.json");
    // The new path starts another store, so the old value is put there first to give the failed
    // write something to fall back to.
    Core::Preferences::Device().SetString(SaveManager::ReachedSavePointKey, "Cutscene2");
    SaveManager::TriggerSavePoint(SavePoint::Cutscene3);
    EXPECT_GE(harness.Count("Failed saving save point"), 1);
    EXPECT_EQ(SaveManager::GetReachedSavePoint(), SavePoint::Cutscene2);
}

} // namespace
} // namespace Brindlecove
