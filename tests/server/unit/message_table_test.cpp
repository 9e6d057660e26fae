// SPDX-License-Identifier: MIT
#include "server/protocol/tables.hpp"

#include "rooms/protocol/payload.hpp"
#include "server/rules/puzzle_data.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

namespace Brindlecove::Server {
namespace {

using Rooms::Payload;
using Rooms::PayloadValue;

// Checks which client messages the server's message tables accept, and the text and number checks
// for wire values. One part runs a list of single cases, each giving a message name, a payload,
// the sender's side and the expected refusal. Another walks the whole game table, builds a payload
// that each side may send, then changes one member at a time to name the other side. The remaining
// tests cover development commands, the lobby table and the helpers IsCleanText, IsDisplayText and
// ParseDecimal.
struct Case {
    std::string label;
    std::string name;
    Payload payload;
    std::optional<bool> senderIsAlly;
    std::optional<RefusalReason> expected; // nullopt: accepted
};

// Values are passed with explicit types because the kind of a value is part of what is tested: the
// integer 1 and the text "1" get different answers for the same member.
Payload P(std::initializer_list<std::pair<const char*, PayloadValue>> members)
{
    Payload p;
    for (const auto& [k, v] : members) p.Set(k, v);
    return p;
}

const Rules::PuzzleData& Data() { return Rules::DefaultPuzzleData(); }

// Limits come from the puzzle data rather than from fixed numbers, so the boundary cases move
// along when the data changes. Most cases break one rule only, so that the refusal reason shows
// which check fired.
std::vector<Case> GameCases()
{
    const auto& d = Data();
    // With n arrows the valid indexes run from 0 to n - 1. Arrow indexes travel as decimal text,
    // hence the strings, while brick ids below travel as integers.
    const auto lastArrow = std::to_string(d.catMouse.arrowCount - 1);
    const auto pastArrow = std::to_string(d.catMouse.arrowCount);
    const auto lastBrick = static_cast<std::int64_t>(d.slider.bricks.size()) - 1;
    // NaN compares false with both ends of a range, so a plain check for too small or too large
    // would let it through. It needs a case of its own.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Reading neighbouring rows together shows the rules. ally_number and foreign_number carry the
    // same payload and differ only in the sender, so only the second is a ForeignSide. A sender
    // without a side gets NotAllowed even for a well-formed payload. An integer is accepted where
    // a fraction is expected, as in int_speed_ok, but text is not accepted for a number. Locations
    // and arms must be given by name, so their numbers are refused.
    return {
        {"ally_number", "ChangeWalkieTalkieNumberCommand", P({{"change", std::int64_t{1}}, {"isNumber1", true}}), true, {}},
        {"olddog_number", "ChangeWalkieTalkieNumberCommand", P({{"change", std::int64_t{-1}}, {"isNumber1", false}}), false, {}},
        {"foreign_number", "ChangeWalkieTalkieNumberCommand", P({{"change", std::int64_t{1}}, {"isNumber1", true}}), false, RefusalReason::ForeignSide},
        {"huge_change", "ChangeWalkieTalkieNumberCommand", P({{"change", std::int64_t{d.walkieTalkie.maxChange + 1}}, {"isNumber1", true}}), true, RefusalReason::BadPayload},
        {"change_as_text", "ChangeWalkieTalkieNumberCommand", P({{"change", std::string("1")}, {"isNumber1", true}}), true, RefusalReason::BadPayload},
        {"missing_side", "ChangeWalkieTalkieNumberCommand", P({{"change", std::int64_t{1}}}), true, RefusalReason::BadPayload},
        {"no_detective", "SetUVLightHoldingCommand", P({{"holding", true}, {"isPlayer1", true}}), std::nullopt, RefusalReason::NotAllowed},
        {"unknown", "BecomeAdminCommand", Payload{}, true, RefusalReason::UnknownName},
        {"force_needs_dev", "ForceSolveWalkieTalkieCommand", Payload{}, true, RefusalReason::UnknownName},
        {"nan_axis", "SetCraneDirectionCommand", P({{"axisX", nan}, {"axisY", 0.0}}), true, RefusalReason::BadPayload},
        {"inf_speed", "SetValveSpeedCommand", P({{"speed", inf}, {"isPlayerA", true}}), true, RefusalReason::BadPayload},
        {"int_speed_ok", "SetValveSpeedCommand", P({{"speed", std::int64_t{12}}, {"isPlayerA", true}}), true, {}},
        {"axis_range", "SetCraneDirectionCommand", P({{"axisX", 1.5}, {"axisY", 0.0}}), true, RefusalReason::BadPayload},
        {"arrow_last", "MoveCatMouseArrowCommand", P({{"arrowIndex", lastArrow}, {"tileIndex", std::string("-1")}}), false, {}},
        {"arrow_past", "MoveCatMouseArrowCommand", P({{"arrowIndex", pastArrow}, {"tileIndex", std::string("3")}}), true, RefusalReason::BadPayload},
        {"arrow_not_decimal", "MoveCatMouseArrowCommand", P({{"arrowIndex", std::string("0x1")}, {"tileIndex", std::string("3")}}), true, RefusalReason::BadPayload},
        {"brick_last", "MoveBrickCommand", P({{"id", lastBrick}}), false, {}},
        {"brick_past", "MoveBrickCommand", P({{"id", lastBrick + 1}}), false, RefusalReason::BadPayload},
        {"valve_negative", "RotateValveCommand", P({{"valveIndex", std::int64_t{-1}}}), false, RefusalReason::BadPayload},
        {"portal_past", "SetPortalCommand", P({{"portalIndex", std::int64_t{d.pipesAndValves.portalCount}}, {"color", std::string("ColorA")}}), true, RefusalReason::BadPayload},
        {"portal_empty_color", "SetPortalCommand", P({{"portalIndex", std::int64_t{0}}, {"color", std::string()}}), true, {}},
        {"portal_bad_color", "SetPortalCommand", P({{"portalIndex", std::int64_t{0}}, {"color", std::string("Purple")}}), true, RefusalReason::BadPayload},
        {"long_platform", "AddWaterPhysicsPlatformCommand", P({{"index", std::string(d.waterPhysics.maxIndexLength + 1, 'p')}, {"rotation", 0.0}, {"positionX", 0.0}, {"positionY", 0.0}}), true, RefusalReason::BadPayload},
        {"platform_tilted_181", "AddWaterPhysicsPlatformCommand", P({{"index", std::string("p1")}, {"rotation", 181.0}, {"positionX", 0.5}, {"positionY", 0.5}}), true, {}},
        {"platform_tilted_270", "AddWaterPhysicsPlatformCommand", P({{"index", std::string("p1")}, {"rotation", 270.0}, {"positionX", 0.5}, {"positionY", 0.5}}), false, {}},
        {"platform_past_a_turn", "AddWaterPhysicsPlatformCommand", P({{"index", std::string("p1")}, {"rotation", d.waterPhysics.rotationMax + 1}, {"positionX", 0.5}, {"positionY", 0.5}}), true, RefusalReason::BadPayload},
        {"scene_control_chars", "MovedToLevelPlayerCommand", P({{"level", std::string("Level1\n")}}), true, RefusalReason::BadPayload},
        {"scene_not_utf8", "MovedToLevelPlayerCommand", P({{"level", std::string("Level\xff")}}), true, RefusalReason::BadPayload},
        {"scene_too_long", "MovedToLevelPlayerCommand", P({{"level", std::string(MaxSceneName + 1, 'L')}}), true, RefusalReason::BadPayload},
        {"location_name", "ChangePlayerLocationCommand", P({{"value", std::string("CatMouse")}, {"isPlayer1", false}}), false, {}},
        {"location_number", "ChangePlayerLocationCommand", P({{"value", std::int64_t{6}}, {"isPlayer1", false}}), false, RefusalReason::BadPayload},
        {"arm_name", "MoveFinalDeviceArmCommand", P({{"index", std::string("Circle")}, {"speed", -1.0}}), false, {}},
        {"arm_number", "MoveFinalDeviceArmCommand", P({{"index", std::int64_t{3}}, {"speed", 0.5}}), true, RefusalReason::BadPayload},
        {"extra_member_ignored", "PlayerKnockedCommand", P({{"volume", std::int64_t{11}}}), false, {}},
    };
}

// The fixture holds nothing; it exists so that each Case becomes a test of its own.
class GameMessageTableCheck : public testing::TestWithParam<Case> {};

TEST_P(GameMessageTableCheck, AcceptsOrRefusesForTheRightReason)
{
    // Built once and shared by all cases, which only read it. The false turns development commands
    // off, which is why force_needs_dev expects UnknownName.
    static const MessageTable table = GameMessageTable(Data(), false);
    const Case& c = GetParam();
    const auto refusal = table.Check(c.name, c.payload, c.senderIsAlly);
    if (!c.expected) {
        // The detail is read only when the expectation fails, and then refusal holds a value.
        EXPECT_FALSE(refusal) << refusal->detail;
    } else {
        // Must be an ASSERT: it leaves the test before the lines below read through an empty
        // optional.
        ASSERT_TRUE(refusal);
        EXPECT_EQ(refusal->reason, *c.expected) << refusal->detail;
        EXPECT_FALSE(refusal->detail.empty());
    }
}

// The label becomes part of the test name, so labels must be unique and contain only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, GameMessageTableCheck, testing::ValuesIn(GameCases()),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.label; });

// A payload the table accepts from this sender: every member at its first
// accepted value, side flags and room-bound members naming the sender's own.
Payload Valid(const MessageDefinition& definition, bool ally)
{
    Payload p;
    // The first pass picks a value by kind alone; the inner loop below then replaces it for
    // members whose value decides whose room is meant.
    for (const MemberDefinition& m : definition.members) {
        switch (m.kind) {
        case MemberKind::Int: p.Set(m.key, static_cast<std::int64_t>(m.min)); break;
        case MemberKind::Float: p.Set(m.key, m.min); break;
        // A side flag is true for Ally and false for OldDog. Other booleans are simply false.
        case MemberKind::Bool: p.Set(m.key, m.side == SideFlag::TrueMeansAlly ? ally : false); break;
        // An empty allowed list gives no value to pick from, so the empty text stands in; calling
        // front() on an empty list would be undefined.
        case MemberKind::Text: p.Set(m.key, m.allowed.empty() ? std::string() : m.allowed.front()); break;
        case MemberKind::DecimalText: p.Set(m.key, std::to_string(static_cast<std::int64_t>(m.min))); break;
        }
        // Each entry pairs a value, written as text, with the side whose room it belongs to. The
        // first entry of the sender's side wins. If no entry matches, the value from the switch
        // stays.
        for (const auto& [value, allys] : m.roomIsAlly) {
            if (allys != ally) continue;
            // The text has to be turned back into the member's own kind, or the table would refuse
            // the payload for its type instead of its side.
            if (m.kind == MemberKind::Bool) p.Set(m.key, value == "true");
            else if (m.kind == MemberKind::Int) p.Set(m.key, static_cast<std::int64_t>(std::stoll(value)));
            else p.Set(m.key, value);
            break;
        }
    }
    return p;
}

TEST(GameMessageTable, SideFlagsAndRoomBoundMembersAcceptOnlyTheirOwnDetective)
{
    // Development mode is on, so the force-solve commands are walked as well.
    const MessageTable table = GameMessageTable(Data(), true);
    std::set<std::string> roomBound;
    // Every name in the table is visited, so a message added later is covered without a change
    // here, as long as Valid can build an accepted payload for it.
    for (const std::string& name : table.Names()) {
        const MessageDefinition& definition = *table.Find(name);
        for (const bool ally : {true, false}) {
            SCOPED_TRACE(name + (ally ? " from Ally" : " from OldDog"));
            const Payload own = Valid(definition, ally);
            // This baseline has to pass first. Otherwise a refusal further down could come from a
            // bad value elsewhere in the payload.
            EXPECT_FALSE(table.Check(name, own, ally)) << "a payload naming the sender's own side passes";
            for (const MemberDefinition& m : definition.members) {
                SCOPED_TRACE(m.key);
                if (m.side == SideFlag::TrueMeansAlly) {
                    // Only the flag is flipped in a fresh copy, so the side is the one thing that
                    // can cause the refusal.
                    Payload other = own;
                    other.Set(m.key, !ally);
                    const auto refusal = table.Check(name, other, ally);
                    ASSERT_TRUE(refusal);
                    EXPECT_EQ(refusal->reason, RefusalReason::ForeignSide);
                }
                // Each listed value is tried from both sides over the outer loop: accepted from
                // the side it belongs to and refused as ForeignSide from the other.
                for (const auto& [value, allys] : m.roomIsAlly) {
                    // Records which messages have such members. Without the checks at the end, a
                    // table that lost its room entries would skip this loop and still pass.
                    roomBound.insert(name);
                    Payload named = own;
                    if (m.kind == MemberKind::Bool) named.Set(m.key, value == "true");
                    else if (m.kind == MemberKind::Int) named.Set(m.key, static_cast<std::int64_t>(std::stoll(value)));
                    else named.Set(m.key, value);
                    const auto refusal = table.Check(name, named, ally);
                    if (allys == ally) {
                        EXPECT_FALSE(refusal) << value << " stands in the sender's room: " << refusal->detail;
                    } else {
                        ASSERT_TRUE(refusal) << value << " stands in the partner's room";
                        EXPECT_EQ(refusal->reason, RefusalReason::ForeignSide);
                    }
                }
            }
        }
    }
    // A goal stands in one room: one detective alone must not solve the pipes.
    EXPECT_TRUE(roomBound.contains("SetGoalReachedCommand"));
    EXPECT_TRUE(roomBound.contains("SetWrongGoalReachedCommand"));
}

// The counterpart of the force_needs_dev case: a force-solve command is known once the table is
// built with true.
TEST(GameMessageTable, DevelopmentAcceptsForceSolve)
{
    const MessageTable table = GameMessageTable(Data(), true);
    EXPECT_FALSE(table.Check("ForceSolveDoorCommand", Payload{}, true));
}

// Lobby messages are checked with no side given, as no detective needs to be chosen yet. A missing
// retry passes, but a retry sent as text is refused. An empty character is accepted while an
// unknown name is not.
TEST(LobbyMessageTable, RetryIsOptionalAndStatusesAreTheWireTexts)
{
    const MessageTable table = LobbyMessageTable();
    EXPECT_FALSE(table.Check("GetAllocationCommand", Payload{}, std::nullopt));
    EXPECT_FALSE(table.Check("GetAllocationCommand", P({{"retry", std::int64_t{2}}}), std::nullopt));
    EXPECT_TRUE(table.Check("GetAllocationCommand", P({{"retry", std::string("2")}}), std::nullopt));
    EXPECT_FALSE(table.Check("SetConnectionStatusPlayerCommand", P({{"status", std::string("failed-to-connect")}}), std::nullopt));
    EXPECT_TRUE(table.Check("SetConnectionStatusPlayerCommand", P({{"status", std::string("FailedToConnect")}}), std::nullopt));
    EXPECT_FALSE(table.Check("ChooseCharacterCommand", P({{"character", std::string()}}), std::nullopt));
    EXPECT_TRUE(table.Check("ChooseCharacterCommand", P({{"character", std::string("Cat")}}), std::nullopt));
}

// A multibyte character must be complete: "\xe2\x82\xac" passes, while the same bytes without the
// last one are refused. Empty text counts as clean.
TEST(IsCleanText, ValidUtf8WithoutControlCharacters)
{
    for (const char* good : {"", "Mara", "Cutscene2", "M\xc3\xbcller", "\xe2\x82\xac", "\xf0\x9f\x94\x8d"}) {
        EXPECT_TRUE(IsCleanText(good)) << good;
    }
    for (const char* bad : {"a\nb", "tab\t", "\x7f", "\xff", "\xc3", "\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80",
                            "\xe2\x82"}) {
        // PrintToString escapes the bytes, so a failing sample stays readable in the test output.
        EXPECT_FALSE(IsCleanText(bad)) << testing::PrintToString(std::string(bad));
    }
}

// This check is stricter than IsCleanText: the sequence "\xe2\x80\xae" is refused here but
// accepted there, as the last line shows.
TEST(IsDisplayText, CleanTextWithoutDirectionOrZeroWidthCharacters)
{
    // The edges of each refused range, and their neighbours that pass.
    for (const char* bad : {"\xc2\x80", "\xc2\x9f", "\xe2\x80\x8b", "\xe2\x80\x8d", "\xe2\x81\xa0",
                            "\xef\xbb\xbf", "\xe2\x80\xaa", "\xe2\x80\xae", "\xe2\x81\xa6", "\xe2\x81\xa9",
                            "a\nb"}) {
        // Each sample is appended to a plain name, so one bad character at the end is enough to
        // refuse the whole text.
        EXPECT_FALSE(IsDisplayText(std::string("Mara") + bad)) << testing::PrintToString(std::string(bad));
    }
    for (const char* good : {"\xc2\xa0", "\xe2\x80\x8a", "\xe2\x80\x8e", "\xe2\x80\xa9", "\xe2\x80\xaf",
                             "\xe2\x81\xa1", "\xe2\x81\xa5", "\xe2\x81\xaa", "\xef\xbb\xbe", "\xf0\x9f\x94\x8d"}) {
        EXPECT_TRUE(IsDisplayText(std::string("Mara") + good)) << testing::PrintToString(std::string(good));
    }
    // C1 controls are control characters in every text, not only in names.
    EXPECT_FALSE(IsCleanText("Level\xc2\x85"));
    EXPECT_TRUE(IsCleanText("Level\xe2\x80\xae")) << "a scene name is no display text";
}

// Each integer has exactly one accepted spelling, so leading zeros, a plus sign and "-0" are
// refused. The twenty-digit number does not fit 64 bits and is refused rather than clamped.
TEST(ParseDecimal, OnlyPlainDecimalIntegers)
{
    EXPECT_EQ(ParseDecimal("-1"), -1);
    EXPECT_EQ(ParseDecimal("42"), 42);
    EXPECT_EQ(ParseDecimal("0"), 0);
    for (const char* bad : {"", "+1", " 1", "1.0", "1e2", "abc", "99999999999999999999", "07", "-07", "-0", "00", "-"}) {
        EXPECT_FALSE(ParseDecimal(bad)) << bad;
    }
}

} // namespace
} // namespace Brindlecove::Server
