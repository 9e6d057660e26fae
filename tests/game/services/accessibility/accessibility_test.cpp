// SPDX-License-Identifier: MIT
#include "game/services/accessibility/accessibility.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/platform_log.hpp"
#include "engine/effects/standard_effects.hpp"

namespace Brindlecove::Accessibility {
namespace {

namespace fs = std::filesystem;

// Exercises the accessibility settings from both ends: choices made through the shared object, and
// single lines found in a stored file. The fixture gives each test an emptied folder and a
// settings path inside it, and collects log lines outside the information channel. One test
// changes the shared settings, then reads the same file through a second object to show what was
// stored. The parameterised test writes the file first and then constructs the settings from it.
// The reduced motion switch of the effects is global, so teardown puts it back for the next test.
class AccessibilityTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A parameterised test's name contains a slash, as in "LandOnAnOfferedChoice/0", so its
        // folder is nested one level deeper and create_directories has to make both levels.
        folder = fs::path(::testing::TempDir()) /
                 ("accessibility-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        file = folder / Settings::FileName;
    }
    void TearDown() override { Effects::SetReducedMotion(false); }

    fs::path folder;
    fs::path file;
    // Declared before the capture that writes to it: members are destroyed in reverse order, so
    // the vector outlives the lambda.
    std::vector<std::string> warnings;
    Core::PlatformLog::SinkOverride capture{[this](Core::LogChannel c, std::string_view line) {
        if (c != Core::LogChannel::Information)
            warnings.emplace_back(line);
    }};
};

TEST_F(AccessibilityTest, ChoicesAreKeptForTheNextRunAndReducedMotionReachesTheEffects)
{
    // The file does not exist yet, so the values below are the defaults. Subscribing after this
    // call keeps the path change out of the count.
    Settings::SetSharedPath(file);
    auto& shared = Settings::Shared();
    EXPECT_FALSE(shared.ReducedMotion());
    EXPECT_EQ(shared.SubtitlePercent(), 100);
    EXPECT_TRUE(shared.SpeakerNames());
    int changes = 0;
    auto sub = shared.changed.Subscribe([&] { ++changes; });

    shared.SetReducedMotion(true);
    EXPECT_TRUE(Effects::ReducedMotion());
    shared.SetSubtitlePercent(150);
    shared.SetSpeakerNames(false);
    shared.SetSpeakerNames(false);  // no change, no event
    EXPECT_EQ(shared.Palette(), ColorPalette::Default);
    shared.SetPalette(ColorPalette::Deuteranopia);
    shared.SetPalette(ColorPalette::Deuteranopia);  // no change, no event
    // One event each for reduced motion, subtitle size, speaker names and palette; the two
    // repeated calls add none.
    EXPECT_EQ(changes, 4);

    // The test makes no save call, so the setters themselves must have written the file.
    const Settings nextRun(file);
    EXPECT_TRUE(nextRun.ReducedMotion());
    EXPECT_EQ(nextRun.SubtitlePercent(), 150);
    EXPECT_FALSE(nextRun.SpeakerNames());
    EXPECT_EQ(nextRun.Palette(), ColorPalette::Deuteranopia);

    // Another file brought in reloads the shared settings and the effects follow.
    Settings::SetSharedPath(folder / "other.cfg");
    EXPECT_FALSE(Effects::ReducedMotion());
    EXPECT_EQ(shared.Palette(), ColorPalette::Default);
    // The reload counts as one event although several values went back to their defaults: 4 + 1 =
    // 5.
    EXPECT_EQ(changes, 5);
    EXPECT_TRUE(warnings.empty());
}

struct StoredCase {
    const char* line;
    int percent;
    bool reducedMotion;
    ColorPalette palette = ColorPalette::Default;
};
class StoredValues : public AccessibilityTest, public ::testing::WithParamInterface<StoredCase> {};

// Outside input: odd values land on the nearest offered choice or the default.
TEST_P(StoredValues, LandOnAnOfferedChoice)
{
    {
        // The inner block closes the stream, which flushes the line to disk before the settings
        // read it.
        std::ofstream out(file);
        out << GetParam().line << "\n";
    }
    const Settings settings(file);
    EXPECT_EQ(settings.SubtitlePercent(), GetParam().percent);
    EXPECT_EQ(settings.ReducedMotion(), GetParam().reducedMotion);
    EXPECT_EQ(settings.Palette(), GetParam().palette);
}

// 137 lies 12 from 125 and 13 from 150, so it becomes 125. Palette names are case-sensitive, which
// is why "Tritanopia" gives the default.
INSTANTIATE_TEST_SUITE_P(Lines, StoredValues,
                         ::testing::Values(StoredCase{"subtitlePercent=137", 125, false},
                                           StoredCase{"subtitlePercent=1e999", 100, false},
                                           StoredCase{"subtitlePercent=-5", 100, false},
                                           StoredCase{"subtitlePercent=big", 100, false},
                                           StoredCase{"reducedMotion=1", 100, true},
                                           StoredCase{"reducedMotion=yes please", 100, false},
                                           StoredCase{"not a setting line", 100, false},
                                           StoredCase{"palette=tritanopia", 100, false, ColorPalette::Tritanopia},
                                           StoredCase{"palette=protanopia", 100, false, ColorPalette::Protanopia},
                                           StoredCase{"palette=Tritanopia", 100, false},
                                           StoredCase{"palette=purple", 100, false},
                                           StoredCase{"palette=", 100, false}));

} // namespace
} // namespace Brindlecove::Accessibility
