// SPDX-License-Identifier: MIT
#include "engine/core/preferences.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "engine/core/platform_log.hpp"

namespace Brindlecove::Core {
namespace {

// Checks that stored preferences survive reopening, a leftover temporary file and a writer killed
// while saving, and that the default location follows the environment. Each fixture test gets its
// own folder and proves persistence by opening a second Preferences on the same path, so values
// have to come from disk and not from memory. The location test stands apart from the fixture
// because it changes variables of the whole process.
class PreferencesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together keep parallel runs and neighbouring tests out of each
        // other's files.
        dir = std::filesystem::temp_directory_path() /
              ("bc_prefs_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        // SetUp does not create "nested", so the first save has to make the missing folders
        // itself.
        path = dir / "nested" / "preferences.json";
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    void WriteRaw(const std::string& text) {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    std::filesystem::path dir;
    std::filesystem::path path;
};

TEST_F(PreferencesTest, ValuesPersistAcrossInstancesWithTheirTypes) {
    {
        Preferences prefs(path);
        EXPECT_FALSE(prefs.HasKey("FirstOpen"));
        prefs.SetInt("FirstOpen", 1);
        prefs.SetString("ReachedSavePoint", "Cutscene3");
        prefs.SetString("Gone", "x");
        prefs.DeleteKey("Gone");
        EXPECT_TRUE(prefs.LastSaveSucceeded());
    }
    Preferences again(path);
    EXPECT_EQ(again.GetInt("FirstOpen"), 1);
    EXPECT_EQ(again.GetString("ReachedSavePoint", "Intro"), "Cutscene3");
    EXPECT_FALSE(again.HasKey("Gone"));
    // Asking for the other type gives the default rather than a conversion.
    EXPECT_EQ(again.GetInt("ReachedSavePoint", -1), -1);
    // The stored 1 is an integer, so it is not turned into "1" for a caller asking for text.
    EXPECT_EQ(again.GetString("FirstOpen", "none"), "none");
    EXPECT_FALSE(std::filesystem::exists(path.string() + ".tmp"));
}

TEST_F(PreferencesTest, LeftoverTemporaryFromACrashIsIgnored) {
    {
        Preferences prefs(path);
        prefs.SetString("ReachedSavePoint", "Cutscene2");
    }
    // Cut off in the middle of a value, so reading this file instead of the real one could not
    // yield "Cutscene2".
    std::ofstream(path.string() + ".tmp", std::ios::binary) << "{\"ReachedSavePoint\": \"Cut";
    Preferences prefs(path);
    EXPECT_EQ(prefs.GetString("ReachedSavePoint"), "Cutscene2");
}

// A writer process killed at an arbitrary moment leaves a file holding one
// of the values it was writing, never a broken one.
TEST_F(PreferencesTest, SurvivesAWriterKilledMidWrite) {
    { Preferences(path).SetInt("Counter", 0); }
    const std::string padding(64 * 1024, 'p'); // large enough to catch it mid-write
    for (int attempt = 0; attempt < 5; ++attempt) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child must not fall out of this block, or it would run the rest of the test as a
        // second process. The endless loop ensures that, and only SIGKILL ends it.
        if (child == 0) {
            Preferences prefs(path);
            for (std::int64_t i = 1;; ++i) {
                prefs.SetString("Padding", padding);
                // Counts up from 1 over the parent's initial 0, so whatever moment the kill hits,
                // a complete file holds a value of at least 0.
                prefs.SetInt("Counter", i);
            }
        }
        // Waits 20, 27, 34, 41 and 48 ms, so that the kills land at different points of the write
        // cycle.
        std::this_thread::sleep_for(std::chrono::milliseconds(20 + attempt * 7));
        ::kill(child, SIGKILL);
        // Waiting for the child ensures it is gone before the file is opened, and leaves no zombie
        // process behind.
        int status = 0;
        ::waitpid(child, &status, 0);

        std::vector<std::string> warnings;
        PlatformLog::SinkOverride capture([&](LogChannel c, std::string_view l) {
            if (c == LogChannel::Warning) warnings.emplace_back(l);
        });
        Preferences after(path);
        EXPECT_TRUE(warnings.empty()) << "attempt " << attempt << ": " << warnings.front();
        EXPECT_TRUE(after.HasKey("Counter"));
        // The default of -1 separates a missing or mistyped value from any the writers stored.
        EXPECT_GE(after.GetInt("Counter", -1), 0);
    }
}

TEST(PreferencesLocation, FollowsTheEnvironment) {
    const char* oldFile = std::getenv("BRINDLECOVE_PREFERENCES");
    // Copied because later setenv calls may invalidate the pointer; afterwards oldFile serves only
    // to tell unset from set.
    const std::string saved = oldFile ? oldFile : "";
    const char* oldHome = std::getenv("HOME");
    const std::string savedHome = oldHome ? oldHome : "";
    ::unsetenv("BRINDLECOVE_PREFERENCES");
    ::setenv("XDG_CONFIG_HOME", "/tmp/bc-config", 1);
    EXPECT_EQ(Preferences::DefaultPath(), std::filesystem::path("/tmp/bc-config/brindlecove/preferences.json"));
    // Relative is invalid: the home folder's .config, where the other settings files go too.
    ::setenv("XDG_CONFIG_HOME", "relative/config", 1);
    ::setenv("HOME", "/tmp/bc-home", 1);
    EXPECT_EQ(Preferences::DefaultPath(), std::filesystem::path("/tmp/bc-home/.config/brindlecove/preferences.json"));
    ::setenv("BRINDLECOVE_PREFERENCES", "/tmp/elsewhere.json", 1);
    // The explicit file wins even though HOME and XDG_CONFIG_HOME are both still set.
    EXPECT_EQ(Preferences::DefaultPath(), std::filesystem::path("/tmp/elsewhere.json"));
    if (oldHome) ::setenv("HOME", savedHome.c_str(), 1);
    if (oldFile) {
        ::setenv("BRINDLECOVE_PREFERENCES", saved.c_str(), 1);
    } else {
        ::unsetenv("BRINDLECOVE_PREFERENCES");
    }
}

} // namespace
} // namespace Brindlecove::Core
