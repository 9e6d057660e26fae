// SPDX-License-Identifier: MIT
// The secret code: how the pad's keys are read for it, how a held key
// repeats, and the level data's code refused when it is malformed.
#include "game/level1/cat_mouse/code_reader.hpp"
#include "game/level1/cat_mouse/key_repeat.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "schema/level1_data/puzzle_data.hpp"

namespace Brindlecove::Level1::CatMouse {
namespace {

using K = PadKey;

// One key sequence, typed into a fresh reader.
struct TypedCase {
    const char* what;
    std::vector<PadKey> typed;
    int matchesAt; // index of the key that completes the code; -1: never
};

class CodeReaderTyping : public ::testing::TestWithParam<TypedCase> {};

// Each case feeds its keys one at a time and notes the index at which Add returns true, so both a
// match at the wrong key and a missing match show up.
TEST_P(CodeReaderTyping, OnlyTheLastKeysAsManyAsTheCodeCountAndItMatchesOnce)
{
    CodeReader reader({K::Down, K::A, K::Up, K::B});
    int matchedAt = -1;
    const auto& typed = GetParam().typed;
    for (std::size_t i = 0; i < typed.size(); ++i) {
        if (reader.Add(typed[i])) {
            // matchedAt is still -1 at the first match, so this check fails only on a second one.
            // In "twice in a row" the code ends at key 3 and again at key 7, and key 7 must not
            // count.
            EXPECT_EQ(matchedAt, -1) << "matched a second time at key " << i;
            matchedAt = static_cast<int>(i);
        }
    }
    EXPECT_EQ(matchedAt, GetParam().matchesAt);
    // Solved is read after the whole sequence, so it must stay true when more keys follow the
    // match.
    EXPECT_EQ(reader.Solved(), GetParam().matchesAt >= 0);
}

// In "after other keys" the last four of the seven keys spell the code, so it matches at index 6
// although Down was pressed twice. Start takes an index in the typed list but is skipped by the
// reader, which moves the match from 3 to 4. Left does count as a code key and breaks the run.
INSTANTIATE_TEST_SUITE_P(
    Cases, CodeReaderTyping,
    ::testing::Values(TypedCase{"exact", {K::Down, K::A, K::Up, K::B}, 3},
                      TypedCase{"after other keys", {K::B, K::B, K::Down, K::Down, K::A, K::Up, K::B}, 6},
                      TypedCase{"a wrong key inside", {K::Down, K::A, K::Left, K::Up, K::B}, -1},
                      TypedCase{"a start press is no code key", {K::Down, K::A, K::Start, K::Up, K::B}, 3 + 1},
                      TypedCase{"twice in a row", {K::Down, K::A, K::Up, K::B, K::Down, K::A, K::Up, K::B}, 3},
                      TypedCase{"short of the last key", {K::Down, K::A, K::Up}, -1}),
    [](const auto& info) {
        // GoogleTest allows only letters, digits and underscores in a parameter name, so the
        // spaces are replaced.
        std::string name = info.param.what;
        for (char& c : name)
            if (c == ' ') c = '_';
        return name;
    });

// Held time adds up across calls: 0.7 + 0.1 = 0.8 s passes 0.75 once, another 0.7 reaches 1.5 for
// the second repeat, and a further 1.5 passes 2.25 and 3.0 in one call.
TEST(KeyRepeat, AHeldKeyRepeatsEveryHoldTimeAndTheReleaseStopsIt)
{
    KeyRepeat repeat;
    EXPECT_EQ(repeat.Advance(1.0f), 0) << "not pressed";
    repeat.Press();
    EXPECT_EQ(repeat.Advance(0.7f), 0);
    EXPECT_EQ(repeat.Advance(0.1f), 1) << "first repeat at 0.75 s";
    EXPECT_EQ(repeat.Advance(0.7f), 1) << "the next at 1.5 s";
    EXPECT_EQ(repeat.Advance(1.5f), 2) << "a long frame owes two";
    repeat.Release();
    EXPECT_EQ(repeat.Advance(5.0f), 0);
    repeat.Press();
    // Neither the time held before the release nor the 5 s spent released may count towards this
    // press.
    EXPECT_EQ(repeat.Advance(0.74f), 0) << "a new press waits the whole hold time again";
}

// The what text becomes the test's name unchanged, so it must hold no spaces.
struct BrokenCode {
    const char* what;
    const char* code; // the JSON value of catMouse.secretCode
    const char* says;
};

class SecretCodeInTheData : public ::testing::TestWithParam<BrokenCode> {};

// Only the code's array is swapped in otherwise valid embedded data, so a refusal can come from
// nothing but the code.
TEST_P(SecretCodeInTheData, AMalformedCodeIsRefusedNamingTheKey)
{
    std::string json(Schema::Data::EmbeddedPuzzleJson());
    const std::string key = "\"secretCode\":";
    const auto at = json.find(key);
    ASSERT_NE(at, std::string::npos);
    // The first bracket after the key closes the code, because its value is a flat array of names.
    const auto end = json.find(']', at);
    json.replace(at + key.size(), end + 1 - (at + key.size()), std::string(" ") + GetParam().code);
    try {
        (void)Schema::Data::ParsePuzzleData(json);
        // Reached only if the parser did not throw; FAIL records the failure and returns from the
        // test.
        FAIL() << "accepted " << GetParam().code;
    } catch (const std::invalid_argument& error) {
        EXPECT_NE(std::string(error.what()).find(GetParam().says), std::string::npos) << error.what();
    }
}

// Three keys fall below the minimum of four, Start is a pad key that a code may not use, and
// numbers are not key names.
INSTANTIATE_TEST_SUITE_P(Cases, SecretCodeInTheData,
                         ::testing::Values(BrokenCode{"too_short", R"(["Up", "A", "B"])", "4..16 keys"},
                                           BrokenCode{"unknown_key", R"(["Up", "A", "B", "Start"])", "\"Start\""},
                                           BrokenCode{"not_names", R"([1, 2, 3, 4])", "catMouse.secretCode has the wrong type"}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(SecretCodeInTheData, TheShippedCodeReadsAsPadKeys)
{
    const auto& names = Schema::Data::DefaultPuzzleData().catMouse.secretCode;
    const std::vector<PadKey> code = ParseCode(names);
    // The sizes must agree before the loop, which indexes names by positions in code.
    ASSERT_EQ(code.size(), names.size());
    for (std::size_t i = 0; i < code.size(); ++i) EXPECT_EQ(ToName(code[i]), names[i]);
    // "Up" is a valid name, so the throw is due to "Sideways".
    EXPECT_THROW((void)ParseCode({"Up", "Sideways"}), std::invalid_argument);
}

} // namespace
} // namespace Brindlecove::Level1::CatMouse
