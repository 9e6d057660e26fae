// SPDX-License-Identifier: MIT
#include "schema/constants.hpp"
#include "schema/game_state.hpp"
#include "schema/sample_state.hpp"
#include "schema/water_pipes.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace Brindlecove::Schema {
namespace {

using Rooms::Text;
using Rooms::WireType;

// Writes a record's fields as "name:type" words in field order, for example "solved1:boolean
// solved2:boolean", so a whole layout can be compared as one string.
std::string Describe(const Rooms::Record& record) {
    // Indexed by the numeric value of the wire type, so the order must match that enum. A new wire
    // type needs an entry here, or the lookup runs past the end.
    static const char* const kTypes[] = {"string", "int8", "uint16", "float32", "boolean",
                                         "ref",    "map",  "array",  "array<string>"};
    std::ostringstream out;
    const auto& info = record.Info();
    for (std::size_t i = 0; i < info.names.size(); ++i)
        out << (i ? " " : "") << info.names[i] << ":" << kTypes[static_cast<int>(info.types[i])];
    return out.str();
}

// The field numbers, names and wire types bind every peer; a reordering here
// is a protocol break.
TEST(GameStateSchema, FieldsInWireOrder) {
    GameState s;
    Level1& l = s.level1();
    // Holds pointers into the tree above, so that tree must outlive the list and none of its
    // children may be replaced meanwhile.
    const std::vector<std::pair<const Rooms::Record*, std::string>> expected{
        {&s, "level:string players:map level1:ref gameWorld:ref"},
        {&s.gameWorld(), "playerLocation:ref playerKnock:ref"},
        {&s.gameWorld().playerLocation(), "location1:int8 location2:int8"},
        {&s.gameWorld().playerKnock(), "knockA:int8 knockB:int8"},
        {&l, "walkieTalkie:ref doorKnock:ref magnetCrane:ref magnetMaze:ref waterValve:ref waterPhysics:ref "
             "pipesAndValves:ref catMouse:ref uvLight:ref finalDevice:ref slider:ref"},
        {&l.walkieTalkie(), "solved:boolean number1:int8 number2:int8"},
        {&l.doorKnock(), "solved1:boolean solved2:boolean"},
        {&l.magnetCrane(), "solved:boolean axisX:float32 axisY:float32 activated:boolean recycledCans:int8"},
        {&l.magnetMaze(), "solved:boolean magnetsActivated:int8"},
        {&l.waterValve(), "speedA:int8 speedB:int8 pressureA:float32 pressureB:float32 pipeWaterA:int8 "
                          "pipeWaterB:int8 solvedA:boolean solvedB:boolean"},
        {&l.waterPhysics(), "solvedForPlayerA:boolean solvedForPlayerB:boolean passedParticlesA:int8 "
                            "passedParticlesB:int8 pressureA:float32 pressureB:float32 platforms:map"},
        {&l.pipesAndValves(), "solved:boolean reachedGoalA:boolean wrongReachedGoalA:boolean reachedGoalB:boolean "
                              "wrongReachedGoalB:boolean valves:array portalsA:array<string> portalsB:array<string>"},
        {&l.catMouse(), "solved:boolean level:int8 levelStarted:boolean arrows:array cursor1:ref cursor2:ref"},
        {&l.catMouse().cursor1(), "tileIndex:string"},
        {&l.uvLight(), "solved:boolean holding1:boolean holding2:boolean"},
        {&l.finalDevice(), "solvedStage1:boolean solvedStage2:boolean holding1:boolean holding2:boolean "
                           "triangle:ref square:ref pentagon:ref circle:ref"},
        {&l.finalDevice().circle(), "tiltAngle:float32 speed:float32 collided:boolean collisionCounter:int8 "
                                    "forcedAngleChange:int8 collisionEffectTime:float32"},
        {&l.slider(), "grid:ref"},
        {&l.slider().grid(), "bricks:array width:int8 height:int8 solved:boolean"},
    };
    // Uses EXPECT, so one wrong layout does not hide mistakes in the records after it.
    for (const auto& [record, fields] : expected) EXPECT_EQ(Describe(*record), fields);

    // Map and array entries do not exist in a fresh tree, so they are built here as temporaries.
    // Each lives until the end of its statement, long enough for Describe to copy the names out.
    EXPECT_EQ(Describe(GamePlayer()), "host:boolean sessionId:string name:string character:string level:string "
                                  "gameVersion:string gamePlatform:string");
    EXPECT_EQ(Describe(WaterPhysicsPlatform()), "index:string rotation:float32 positionX:float32 positionY:float32");
    EXPECT_EQ(Describe(Valve()), "rotation:int8");
    EXPECT_EQ(Describe(CatMouseArrow()), "tileIndex:string");
    EXPECT_EQ(Describe(Brick()), "id:int8 length:int8 orientation:string startRow:int8 startColumn:int8 "
                                 "cantMoveCounter:int8");
    EXPECT_EQ(Describe(WaterPipes()), "solved:boolean senders:map");
    EXPECT_EQ(Describe(WaterPipesSender()), "index:string sending:boolean owner:string");
}

TEST(GameStateSchema, CreatingTheRootCreatesEveryChildAtItsDefault) {
    GameState s;
    EXPECT_EQ(s.level(), std::nullopt);
    EXPECT_EQ(s.players().Count(), 0u);
    // Reaches three levels down with no check on the way, which works only because building the
    // root builds all the refs below it.
    EXPECT_EQ(s.level1().catMouse().cursor1().tileIndex(), std::nullopt);
    // Two fields of the same type must still be two objects, or moving one cursor would move the
    // other.
    EXPECT_NE(&s.level1().catMouse().cursor1(), &s.level1().catMouse().cursor2());
    EXPECT_EQ(s.level1().pipesAndValves().portalsA().Count(), 0u);
    EXPECT_EQ(s.level1().finalDevice().triangle().tiltAngle(), 0.0f);
    EXPECT_FALSE(s.level1().slider().grid().solved());
    EXPECT_EQ(s.gameWorld().playerKnock().knockA(), 0);
}

TEST(GameStateSchema, ConstantHolders) {
    EXPECT_EQ(BrickOrientation::Horizontal, "Horizontal");
    EXPECT_EQ(BrickOrientation::Vertical, "Vertical");
    // A set also proves the five constants differ: if two had the same text, it would hold fewer
    // than five and the comparison would fail.
    const std::set<std::string_view> directions{MovementDirection::Up, MovementDirection::Down, MovementDirection::Left,
                                                MovementDirection::Right, MovementDirection::Stop};
    EXPECT_EQ(directions, (std::set<std::string_view>{"Up", "Down", "Left", "Right", "Stop"}));
}

// ---- Edge cases of the change interface, on the real tree.

struct EdgeCase {
    // Used as the test's name, so it must be unique in the table and valid as a GoogleTest name.
    const char* name;
    // Runs after the server's first changes were dropped, so what it writes is all the patch
    // carries.
    std::function<void(GameState&)> serverSets;
    // Subscribes with immediate = true; returns the calls made at once as text.
    std::function<std::vector<std::string>(GameState&)> subscribe;
    // One "new|old" text for each immediate call; an empty list means the handler must not be
    // called at once.
    std::vector<std::string> expected;
};

// Subscribes with immediate = true and returns the calls as text. R and T are both deduced from
// the member pointer, so a row only names the record and its method.
template <class R, class T>
std::vector<std::string> Calls(R& record, Rooms::UnsubscribeAction (R::*on)(Rooms::ChangeHandler<T>, bool)) {
    // The handler writes to this local and remains registered after the return, so the watched
    // field must not change again.
    std::vector<std::string> calls;
    (record.*on)(
        [&calls](const T& now, const T& before) {
            std::ostringstream out;
            // An optional text cannot be streamed directly, so an absent one is written as a
            // marker that differs from an empty string. For the other types the unary plus
            // promotes int8_t and bool to int, so -4 prints as "-4" and true as "1".
            if constexpr (std::is_same_v<T, Text>)
                out << now.value_or("<absent>") << "|" << before.value_or("<absent>");
            else
                out << +now << "|" << +before;
            calls.push_back(out.str());
        },
        true);
    return calls;
}

class ChangeInterfaceEdgeCase : public ::testing::TestWithParam<EdgeCase> {};

// Sends the values by patch, so the immediate rule is checked for state that arrived as changes.
TEST_P(ChangeInterfaceEdgeCase, ImmediateCall) {
    GameState server, client;
    (void)server.EncodeChanges();
    GetParam().serverSets(server);
    // Has to succeed even for AbsentText, where the server wrote nothing after its first changes
    // were dropped.
    ASSERT_TRUE(client.ApplyPatch(server.EncodeChanges()));
    EXPECT_EQ(GetParam().subscribe(client), GetParam().expected);
}

// The first four rows leave a field at its default and expect no call; the rest expect exactly
// one. EmptyTextCountsAsSet gives "|<absent>", with nothing before the bar because the new text is
// empty. 0.5 has an exact float value, so it prints without rounding digits.
INSTANTIATE_TEST_SUITE_P(
    Table, ChangeInterfaceEdgeCase,
    ::testing::Values(
        EdgeCase{"BooleanFalse", [](GameState& s) { s.level1().walkieTalkie().SetSolved(false); },
                 [](GameState& c) { return Calls(c.level1().walkieTalkie(), &WalkieTalkie::OnSolvedChange); }, {}},
        EdgeCase{"Int8Zero", [](GameState& s) { s.level1().walkieTalkie().SetNumber1(0); },
                 [](GameState& c) { return Calls(c.level1().walkieTalkie(), &WalkieTalkie::OnNumber1Change); }, {}},
        EdgeCase{"Float32Zero", [](GameState& s) { s.level1().magnetCrane().SetAxisX(0.0f); },
                 [](GameState& c) { return Calls(c.level1().magnetCrane(), &MagnetCrane::OnAxisXChange); }, {}},
        EdgeCase{"AbsentText", [](GameState&) {},
                 [](GameState& c) { return Calls(c, &GameState::OnLevelChange); }, {}},
        EdgeCase{"BooleanTrue", [](GameState& s) { s.level1().uvLight().SetHolding1(true); },
                 [](GameState& c) { return Calls(c.level1().uvLight(), &UVLight::OnHolding1Change); }, {"1|0"}},
        EdgeCase{"Int8NonZero", [](GameState& s) { s.level1().walkieTalkie().SetNumber2(-4); },
                 [](GameState& c) { return Calls(c.level1().walkieTalkie(), &WalkieTalkie::OnNumber2Change); },
                 {"-4|0"}},
        EdgeCase{"Float32NonZero", [](GameState& s) { s.level1().magnetCrane().SetAxisY(0.5f); },
                 [](GameState& c) { return Calls(c.level1().magnetCrane(), &MagnetCrane::OnAxisYChange); },
                 {"0.5|0"}},
        EdgeCase{"PresentText", [](GameState& s) { s.SetLevel("Level1"); },
                 [](GameState& c) { return Calls(c, &GameState::OnLevelChange); }, {"Level1|<absent>"}},
        EdgeCase{"EmptyTextCountsAsSet", [](GameState& s) { s.level1().catMouse().cursor1().SetTileIndex(""); },
                 [](GameState& c) { return Calls(c.level1().catMouse().cursor1(), &CatMouseCursor::OnTileIndexChange); },
                 {"|<absent>"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ChangeInterface, UnsubscribeStopsOnlyThatHandler) {
    GameState server, client;
    (void)server.EncodeChanges();
    std::vector<int> a, b;
    auto& walkie = client.level1().walkieTalkie();
    // Nothing is logged while subscribing, because the number is still 0.
    Rooms::UnsubscribeAction stopA = walkie.OnNumber1Change([&](std::int8_t v, std::int8_t) { a.push_back(v); });
    walkie.OnNumber1Change([&](std::int8_t v, std::int8_t) { b.push_back(v); });
    // For 3 both handlers run and then the first is stopped, so 4 reaches only the second. The
    // action runs again in the second round and must leave the other handler alone.
    for (std::int8_t v : {3, 4}) {
        server.level1().walkieTalkie().SetNumber1(v);
        ASSERT_TRUE(client.ApplyPatch(server.EncodeChanges()));
        stopA();
    }
    EXPECT_EQ(a, std::vector<int>{3});
    EXPECT_EQ(b, (std::vector<int>{3, 4}));
}

TEST(ChangeInterface, ReplacingGameWorldReportsNewAndOld) {
    GameState server, client;
    (void)server.EncodeChanges();
    // Remembers the address before the patch replaces the object.
    GameWorld* old = &client.gameWorld();
    std::vector<std::pair<GameWorld*, GameWorld*>> calls;
    // With immediate left true, a first call with the current world and null would be logged and
    // the count below would be 2.
    client.OnGameWorldChange([&](GameWorld* now, GameWorld* before) { calls.emplace_back(now, before); }, false);
    auto next = std::make_unique<GameWorld>();
    // Set before the object is attached, so the patch must carry the contents of the whole new
    // subtree.
    next->playerLocation().SetLocation1(5);
    server.SetGameWorld(std::move(next));
    ASSERT_TRUE(client.ApplyPatch(server.EncodeChanges()));
    ASSERT_EQ(calls.size(), 1u);
    // Compares pointers only and does not read the old world, which the client has already
    // replaced.
    EXPECT_EQ(calls[0], std::make_pair(&client.gameWorld(), old));
    EXPECT_EQ(client.gameWorld().playerLocation().location1(), 5);
}

TEST(ChangeInterface, TriggerFieldChangeWithUnknownNameDoesNothing) {
    GameState s;
    int calls = 0;
    s.OnLevelChange([&](const Text&, const Text&) { ++calls; }, false);
    s.level1().walkieTalkie().OnSolvedChange([&](bool, bool) { ++calls; }, false);
    // No field of the root has this name, so the handler for "level" must not run.
    s.TriggerFieldChange({"lvl", Text("x"), Text()});
    // The door knock record has a field called "solved2" but this one does not, so names are
    // looked up in the record itself and not across the tree.
    s.level1().walkieTalkie().TriggerFieldChange({"solved2", true, false});
    EXPECT_EQ(calls, 0);
    // The same call with a real name does run the handler, which shows that the 0 above was not
    // caused by a failed registration.
    s.TriggerFieldChange({"level", Text("x"), Text()});
    EXPECT_EQ(calls, 1);
}

// ---- Whole-tree round trip.

TEST(GameStateRoundTrip, FullStateAndPatchesAgree) {
    // One client is built from changes and the other from the full state, and both must end up
    // equal to the server.
    GameState server, byPatch, byFull;
    (void)server.EncodeChanges();
    // Comes after the first changes are dropped, so everything it writes is in the patch that
    // follows.
    FillSampleGameState(server);
    ASSERT_TRUE(byPatch.ApplyPatch(server.EncodeChanges())) << byPatch.LastError();
    ASSERT_TRUE(byFull.ApplyFull(server.EncodeFull())) << byFull.LastError();
    // Comparing encodings checks the whole tree at once, including fields that have no check of
    // their own below.
    EXPECT_EQ(byPatch.EncodeFull(), server.EncodeFull());
    EXPECT_EQ(byFull.EncodeFull(), server.EncodeFull());
    // Spot checks on values inside a map and an array. They rely on the entries the sample fills
    // in: Find and the dereferences have no null check.
    EXPECT_EQ(*byFull.players().Find("sessionB")->character(), "OldDog");
    EXPECT_EQ(byFull.level1().slider().grid().bricks()[1].orientation(), Text(std::string(BrickOrientation::Vertical)));
    EXPECT_EQ(byFull.level1().waterPhysics().platforms().Find("2")->positionY(),
              server.level1().waterPhysics().platforms().Find("2")->positionY());
}

// Keeps a change to one small number cheap to send: the whole patch, with whatever addresses the
// nested record, may take 4 bytes at most.
TEST(GameStateWire, OneWalkieTalkieNumberFitsTheBudget) {
    GameState server, client;
    (void)server.EncodeChanges();
    server.level1().walkieTalkie().SetNumber1(-9);
    // Kept in a variable because encoding takes the pending changes; a second call would not
    // return them again.
    const Rooms::Bytes patch = server.EncodeChanges();
    EXPECT_LE(patch.size(), 4u);
    ASSERT_TRUE(client.ApplyPatch(patch));
    // A negative number shows that the sign survives the trip as well as the size limit.
    EXPECT_EQ(client.level1().walkieTalkie().number1(), -9);
}

// ---- Inputs the fuzzer found.

TEST(FuzzRegression, LayoutIdFreedAndReusedInOnePatch) {
    // level1.waterPhysics (id 7) is replaced by a new record 37, then
    // level1.doorKnock by a new record that takes the freed id 7. Accepting
    // it left a tree whose own full state could not be decoded.
    GameState server, client;
    // Both trees need the same filled layout, because the patch below was written for the record
    // ids that this layout gives.
    FillSampleGameState(server);
    ASSERT_TRUE(client.ApplyFull(server.EncodeFull()));
    // Guards the premise of the test. If the schema changes and this record gets another id, the
    // fixed bytes no longer describe the case and must be worked out again.
    ASSERT_EQ(client.level1().waterPhysics().RecordId(), 7u);
    // Taken before the patch, to compare with the tree after the refusal.
    const Rooms::Bytes before = client.EncodeFull();
    const Rooms::Bytes patch{0x01, 0x05, 0x25, 0x01, 0x01, 0x07};
    // The fixed bytes go straight to the client, since this case tests what it accepts and not
    // what the server would send.
    EXPECT_FALSE(client.ApplyPatch(patch));
    // Refusing is not enough: the client must be exactly as it was, with no part of the patch left
    // in the tree.
    EXPECT_EQ(client.EncodeFull(), before);
}

} // namespace
} // namespace Brindlecove::Schema
