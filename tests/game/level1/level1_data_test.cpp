// SPDX-License-Identifier: MIT
#include "content/level1/data/level1_data.hpp"

#include <gtest/gtest.h>

#include <sndfile.h>

#include <filesystem>
#include <string>

#include "server/rules/puzzle_data.hpp"

namespace Brindlecove::Content::Level1 {
namespace {

// Checks the level's data from three sides: the radio values of client and server agree, the clip
// lengths in the data match the real sound files, and the parser turns damaged text down. The
// first two work on the default data as loaded. The last takes a copy of the embedded JSON, swaps
// one substring per case and parses the result, so the shared data stays untouched.
const std::filesystem::path kSounds = std::filesystem::path(BC_CONTENT_DIR) / "level1/sounds";

// Divides the frame count from the file's header by its sample rate, without decoding samples. A
// file that cannot be opened gives -1.0, so a missing sound fails the length comparison.
double SecondsOf(const std::filesystem::path& file)
{
    SF_INFO info{};
    SNDFILE* sound = sf_open(file.c_str(), SFM_READ, &info);
    if (sound == nullptr) return -1.0;
    sf_close(sound);
    return static_cast<double>(info.frames) / info.samplerate;
}

TEST(Level1Data, ClientAndServerReadTheSameRadioPuzzle)
{
    const auto& client = DefaultLevel1Data().walkieTalkie;
    const auto& server = Server::Rules::DefaultPuzzleData().walkieTalkie;
    EXPECT_EQ(client.target1, server.target1);
    EXPECT_EQ(client.target2, server.target2);
    EXPECT_EQ(client.start1, server.start1);
    EXPECT_EQ(client.min, server.min);
    EXPECT_EQ(client.max, server.max);
}

TEST(Level1Data, TheDotAndLineSoundsLastWhatTheRhythmCounts)
{
    for (Detective d : {Detective::Ally, Detective::OldDog}) {
        const auto& knock = DefaultLevel1Data().Knock(d);
        // The tolerance is one millisecond, the unit in which knock intervals are counted.
        EXPECT_NEAR(SecondsOf(kSounds / (knock.dotClip.name + ".wav")), knock.dotClip.length, 1e-3);
        EXPECT_NEAR(SecondsOf(kSounds / (knock.lineClip.name + ".wav")), knock.lineClip.length, 1e-3);
        EXPECT_EQ(knock.morseDelaysDict.size(), 3u) << "all three spaces";
        EXPECT_FALSE(knock.isRandomized);
    }
}

// The text in from must occur in the embedded JSON exactly as written, spacing included.
struct BrokenCase {
    const char* what;
    const char* from;
    const char* to;
};

class Level1DataRefuses : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(Level1DataRefuses, ABrokenFileWithAMessageNotAThrow)
{
    std::string json(EmbeddedLevel1Json());
    const auto at = json.find(GetParam().from);
    // A pattern that has gone from the data stops the case here; replace would throw
    // std::out_of_range for npos.
    ASSERT_NE(at, std::string::npos) << GetParam().from;
    // Only the first occurrence changes, so "{" doubles just the first brace of the file.
    json.replace(at, std::string_view(GetParam().from).size(), GetParam().to);
    std::string error;
    EXPECT_FALSE(ParseLevel1Data(json, &error).has_value());
    EXPECT_FALSE(error.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, Level1DataRefuses,
                         ::testing::Values(BrokenCase{"unknown symbol", "\"Dot\", \"SymbolSpace\"", "\"Dash\", \"SymbolSpace\""},
                                           BrokenCase{"missing rhythm", "\"OldDog\": [", "\"Nobody\": ["},
                                           BrokenCase{"wrong type", "\"target1\": 27", "\"target1\": \"27\""},
                                           BrokenCase{"not json", "{", "{{"}),
                         [](const auto& info) {
                             std::string name = info.param.what;
                             // GoogleTest accepts only letters, digits and underscores here:
                             // "unknown symbol" becomes "unknown_symbol".
                             for (auto& c : name) if (c == ' ') c = '_';
                             return name;
                         });

} // namespace
} // namespace Brindlecove::Content::Level1
