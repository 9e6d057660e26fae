// SPDX-License-Identifier: MIT
#include "game/level1/water_network/water_sim.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "schema/level1_data/puzzle_data.hpp"

namespace Brindlecove::Level1::WaterNetwork {
namespace {

using Schema::Data::CapEnd;
using Schema::Data::ParseWaterNetwork;
using Schema::Data::WaterNetworkData;

// Turns a time into whole fixed steps and runs them. The quotient is rounded and not cut off,
// because a float division such as (1/60) / Step can land just under 1 and would then run no step
// at all.
void RunFor(RoomWater& water, float seconds)
{
    for (int i = 0; i < static_cast<int>(std::lround(seconds / RoomWater::Step)); ++i) water.Advance();
}

TEST(WaterPipe, TwoColoursMeetMixAndTheMixSpreadsFromBothEnds)
{
    // Forty updates of 1/60 s are about 0.67 s. Two fronts that each need one second for the whole
    // pipe cover it together in 0.5 s, so the loop runs past the meeting point and would show an
    // overshoot.
    Pipe pipe(10, 1.0f);
    pipe.StartFilling(CapEnd::Start, WaterColor::ColorA);
    pipe.StartFilling(CapEnd::End, WaterColor::ColorB);
    for (int i = 0; i < 40; ++i) pipe.UpdateFill(1.0f / 60);
    // The two fronts are fractions of the pipe measured from opposite ends, so their sum is the
    // filled share. The upper bound leaves room for float rounding alone.
    EXPECT_GE(pipe.FromStart() + pipe.FromEnd(), 0.99f) << "the fronts meet";
    EXPECT_LE(pipe.FromStart() + pipe.FromEnd(), 1.0f + 1e-6f) << "and stop where they meet";
    // Dot 0 lies at the start cap and dot 9 at the end cap, so each still shows the water from its
    // own side after the fronts have met.
    EXPECT_EQ(pipe.DotColor(0), WaterColor::ColorA);
    EXPECT_EQ(pipe.DotColor(9), WaterColor::ColorB);
    // The next delivery mixes it; both ends then carry mixed water.
    pipe.StartFilling(CapEnd::Start, WaterColor::ColorA);
    // Both ends are read before another update, so the mixing must happen inside StartFilling. The
    // dots are checked after one update has followed.
    EXPECT_EQ(pipe.StartColor(), WaterColor::ColorMix);
    EXPECT_EQ(pipe.EndColor(), WaterColor::ColorMix);
    pipe.UpdateFill(1.0f / 60);
    for (int k = 0; k < 10; ++k) EXPECT_EQ(pipe.DotColor(k), WaterColor::ColorMix) << k;
}

TEST(WaterPipe, EqualColoursAndWaterMeetingAirNeverMix)
{
    // One pipe gets the same colour from both ends and the other gets water from one end against
    // nothing. Both run for 60 updates, one second, which is twice their fill time of 0.5 s.
    Pipe same(10, 0.5f), air(10, 0.5f);
    same.StartFilling(CapEnd::Start, WaterColor::ColorB);
    same.StartFilling(CapEnd::End, WaterColor::ColorB);
    air.StartFilling(CapEnd::Start, WaterColor::ColorA);
    for (int i = 0; i < 60; ++i) {
        same.UpdateFill(1.0f / 60);
        air.UpdateFill(1.0f / 60);
        // Water is delivered again after each update because a repeated delivery is what turns met
        // colours into a mix. Without these calls the test would pass even if equal colours or air
        // were mixed.
        same.StartFilling(CapEnd::Start, WaterColor::ColorB);
        air.StartFilling(CapEnd::Start, WaterColor::ColorA);
    }
    EXPECT_EQ(same.StartColor(), WaterColor::ColorB);
    EXPECT_EQ(air.StartColor(), WaterColor::ColorA);
    // ReachedCap tells what has arrived at a cap from the other side of the pipe, which is not the
    // same as the colour being fed in there. Here the end reports ColorA while the start, where
    // that water enters, reports none.
    EXPECT_EQ(air.ReachedCap(CapEnd::End), WaterColor::ColorA);
    EXPECT_EQ(air.ReachedCap(CapEnd::Start), WaterColor::NoColor) << "water that enters at the start never reaches it";
}

TEST(WaterPipe, WaterThatStopsDrainsAtOnceAndThePitchRisesWithTheFront)
{
    // The loop below lasts 150 / 60 = 2.5 s against a fill time of 2 s, so it also covers the
    // stretch after the front has arrived, where the pitch has to hold its level and must not
    // drop.
    Pipe pipe(20, 2.0f);
    pipe.StartFilling(CapEnd::Start, WaterColor::ColorA);
    EXPECT_TRUE(pipe.soundRestart) << "a new colour restarts the flow sound";
    float last = 0;
    for (int i = 0; i < 150; ++i) {
        pipe.UpdateFill(1.0f / 60);
        EXPECT_GE(pipe.Pitch(), last);
        last = pipe.Pitch();
    }
    EXPECT_NEAR(pipe.Pitch(), 1.1f, 1e-5f);
    EXPECT_GE(pipe.Pitch(), 0.3f);
    EXPECT_EQ(pipe.ReachedCap(CapEnd::End), WaterColor::ColorA);
    // StopFilling is followed by one update before anything is read, so for a lone pipe "at once"
    // means within one step. The front goes straight to exactly zero and does not run back along
    // the dots.
    pipe.StopFilling(CapEnd::Start);
    pipe.UpdateFill(1.0f / 60);
    EXPECT_EQ(pipe.FromStart(), 0.0f);
    for (int k = 0; k < 20; ++k) EXPECT_EQ(pipe.DotColor(k), WaterColor::NoColor);
}

// A room of one junction: water enters at `entrySide` from a source, and a
// pipe leaves at each other side. The junction is turned by valve 0.
std::string OneJunction(const char* kind, int turn, int entrySide)
{
    // The index of a side is used for everything here: 0 to 3 run clockwise from up, and side s
    // gets pipe "p" + s, so the position in the pipe list is the side as well.
    static constexpr const char* Sides[] = {"up", "right", "down", "left"};
    std::string pipes, sides;
    for (int s = 0; s < 4; ++s) {
        // Unit vector from the junction to side s, with y pointing up: side 1 gives (1, 0) and
        // side 2 gives (0, -1).
        const float dx = s == 1 ? 1.f : s == 3 ? -1.f : 0.f, dy = s == 0 ? 1.f : s == 2 ? -1.f : 0.f;
        const bool in = s == entrySide;
        // Inflow runs towards the junction; the others away from it.
        const std::string near = "[" + std::to_string(dx * 0.3f) + "," + std::to_string(dy * 0.3f) + "]";
        // The near point lies 0.3 from the centre, the same as junctionRadius in the JSON below,
        // so each pipe ends on the junction's rim. The far point makes every pipe 1.2 long.
        const std::string far = "[" + std::to_string(dx * 1.5f) + "," + std::to_string(dy * 1.5f) + "]";
        pipes += std::string(s ? "," : "") + "{\"name\":\"p" + std::to_string(s) + "\",\"curve\":\"Polyline\",\"points\":[" +
                 (in ? far + "," + near : near + "," + far) + "]}";
        // The entry pipe touches the junction with its end and the other three with their start.
        // Water therefore runs from start to end in every pipe, which lets WetSides look at
        // CapEnd::End alone.
        sides += std::string(",\"") + Sides[s] + "\":\"p" + std::to_string(s) + (in ? ".end\"" : ".start\"");
    }
    // The valve stands in OldDog but turns a junction of Ally, so the data needs both rooms even
    // though the tests run Ally's. OldDog is filled in with empty lists.
    const std::string empty = R"({"pipes":[],"sources":[],"junctions":[],"portals":[],"goals":[],"indicators":[0,0]})";
    return std::string(R"({"flowSpeed":3,"innerFillSeconds":0.1,"dotSpacing":0.1,"junctionRadius":0.3,"turnSeconds":0.4,)") +
           R"("bubbles":{"perPipe":3,"minCooldown":0.1,"maxCooldown":0.2,"minTravelSeconds":1,"maxTravelSeconds":1,"minOffset":0,"maxOffset":0,"minScale":0.1,"maxScale":0.1},)" +
           R"("valves":[{"room":"OldDog","at":[0,0],"junction":"J"}],"solution":[0],"rooms":{"Ally":{"pipes":[)" + pipes +
           R"(],"sources":[{"name":"S","color":"ColorA","startedBy":"Ally","at":[0,0],"cap":"p)" + std::to_string(entrySide) +
           R"(.start"}],"junctions":[{"name":"J","kind":")" + kind + R"(","turn":)" + std::to_string(turn) + R"(,"at":[0,0])" +
           sides + R"(}],"portals":[],"goals":[],"indicators":[0,0]},"OldDog":)" + empty + "}}";
}

// The sides whose pipes carry water out after a while, as a string "URDL" with '-' for dry.
std::string WetSides(const WaterNetworkData& data, int rotation, int entrySide)
{
    // The flag picks the room: true is Ally, where OneJunction puts its pipes. The source is
    // marked as started by Ally, and solvedA is the input that goes with it.
    RoomWater water(data, true);
    water.SetInputs({.rotations = {rotation}, .solvedA = true});
    RunFor(water, 3.0f);
    std::string out;
    // A side counts as wet when exactly ColorA has arrived at its far cap, so a pipe that is still
    // filling or holds another colour shows '-'. The entry side is marked '>' and is not tested.
    // With entry 3 and water leaving on the right the result is "-R->".
    for (int s = 0; s < 4; ++s)
        out += s == entrySide ? '>' : water.Pipes()[static_cast<std::size_t>(s)].ReachedCap(CapEnd::End) == WaterColor::ColorA ? "URDL"[s] : '-';
    return out;
}

TEST(WaterJunction, EachKindRoutesByItsTableTurnedClockwiseByTheValve)
{
    struct Case {
        const char* kind;
        int entry;                       // side the water comes from
        // Each string has the form WetSides returns, and the array index is the number of quarter
        // turns.
        std::array<const char*, 4> wet;  // per quarter turn
    };
    // Directions clockwise from up; a quarter turn moves every channel one side clockwise.
    const Case cases[] = {
        {"Cross", 3, {"-R->", "-R->", "-R->", "-R->"}},
        {"TwoCorners", 3, {"--D>", "U-->", "--D>", "U-->"}},
        {"OneCorner", 3, {"--->", "--->", "--D>", "U-->"}},
        {"OneCorner", 0, {">R--", ">---", ">---", ">--L"}},
        {"Straight", 3, {"-R->", "--->", "-R->", "--->"}},
        {"Straight", 0, {">---", ">-D-", ">---", ">-D-"}},
    };
    // Unturned, TwoCorners joins up with right and down with left, so water from the left leaves
    // down. One clockwise turn makes these right with down and left with up, and the same water
    // leaves up: "U-->". OneCorner has just the up and right channel, which reaches the left side
    // after two turns, as down with left, and after three, as left with up. That is why its first
    // two entries from the left are dry.
    for (const Case& c : cases) {
        for (int r = 0; r < 4; ++r) {
            SCOPED_TRACE(std::string(c.kind) + " entering " + "URDL"[c.entry] + " turned " + std::to_string(r));
            // The room is parsed with turn 0 and the valve is set to r; the second check swaps the
            // two. Agreement on the same expected string shows that both turns count in the same
            // direction.
            EXPECT_EQ(WetSides(ParseWaterNetwork(OneJunction(c.kind, 0, c.entry)), r, c.entry), c.wet[static_cast<std::size_t>(r)]);
            // An installed turn is the same as a valve turn.
            EXPECT_EQ(WetSides(ParseWaterNetwork(OneJunction(c.kind, r, c.entry)), 0, c.entry), c.wet[static_cast<std::size_t>(r)]);
        }
    }
}

TEST(WaterJunction, TurningStopsTheWaterAtOnceKeepsItOutWhileTurningAndLetsItThroughTheNewWay)
{
    const WaterNetworkData data = ParseWaterNetwork(OneJunction("TwoCorners", 0, 3));
    RoomWater water(data, true);
    water.SetInputs({.rotations = {0}, .solvedA = true});
    RunFor(water, 3.0f);
    // These references are held across later SetInputs and Advance calls, so the test relies on
    // Pipes() keeping its elements in place while the water changes.
    const auto& down = water.Pipes()[2];
    const auto& up = water.Pipes()[0];
    ASSERT_EQ(down.ReachedCap(CapEnd::End), WaterColor::ColorA);
    water.SetInputs({.rotations = {1}, .solvedA = true});
    // No step runs between SetInputs and this check, so the draining has to happen inside
    // SetInputs itself.
    EXPECT_EQ(down.FromStart(), 0.0f) << "the old way drains at once";
    // 0.9 of the 0.4 s turn is 0.36 s, which rounds to 22 steps of 1/60 s, while the full turn
    // takes 24. The junction is thus late in its turn but not done, and ShownTurns must lie
    // between its old and new rotation.
    RunFor(water, data.turnSeconds * 0.9f);
    EXPECT_EQ(up.FromStart(), 0.0f) << "no water passes while the junction turns";
    EXPECT_GT(water.ShownTurns(0), 0.5f);
    EXPECT_LT(water.ShownTurns(0), 1.0f);
    RunFor(water, 2.0f);
    EXPECT_EQ(up.ReachedCap(CapEnd::End), WaterColor::ColorA);
    EXPECT_EQ(down.FromStart(), 0.0f);
    EXPECT_FLOAT_EQ(water.ShownTurns(0), 1.0f);
}

TEST(WaterJunction, ANewFrontRestartsTheFlowSoundOncePerColour)
{
    const WaterNetworkData data = ParseWaterNetwork(OneJunction("Cross", 0, 3));
    RoomWater water(data, true);
    // A result of -1 means that no pipe asks for a restart; other values are indices into Pipes().
    EXPECT_EQ(water.TakeSoundRestart(), -1);
    water.SetInputs({.rotations = {0}, .solvedA = true});
    RunFor(water, 1.0f / 60);
    // Taking the restart also clears it. If it stayed set, the check after the next 0.1 s would
    // read 3 again and not -1.
    EXPECT_EQ(water.TakeSoundRestart(), 3) << "the source's pipe";
    RunFor(water, 0.1f);
    EXPECT_EQ(water.TakeSoundRestart(), -1) << "the same water keeps entering: no restart";
    RunFor(water, 2.0f);
    // Several fronts may have started during these two seconds, but one index comes back, so a
    // later front replaces an earlier one that was not taken.
    EXPECT_EQ(water.TakeSoundRestart(), 1) << "the newest front: the pipe leaving on the right, through the junction";
}

TEST(WaterJunction, TheFirstRotationIsTakenAtOnceWithoutATurn)
{
    const WaterNetworkData data = ParseWaterNetwork(OneJunction("TwoCorners", 0, 3));
    RoomWater water(data, true);
    water.SetInputs({.rotations = {3}, .solvedA = true});
    // This is read before any step has run, so the first SetInputs puts the junction straight at
    // 3. A room joined in mid-game therefore shows its valves as they stand, without playing a
    // turn or holding back water.
    EXPECT_FLOAT_EQ(water.ShownTurns(0), 3.0f);
    RunFor(water, 0.6f);
    // The junction's inner pipes follow the room's four own pipes in the list, at indices 4 to 7.
    // Their fronts are added up so that the test does not depend on which channel carries the
    // water.
    EXPECT_GT(water.Pipes()[4 + 0].FromStart() + water.Pipes()[4 + 1].FromStart() + water.Pipes()[4 + 2].FromStart() +
                  water.Pipes()[4 + 3].FromStart(),
              0.0f)
        << "water enters the junction's own pipe straight away";
}

TEST(WaterBubbles, NoBubbleMeansNothingToStartAndNoCrash)
{
    Schema::Data::BubbleData none;
    // With a count of zero the list stays empty, yet Spawning() still turns true: it reports that
    // spawning was asked for, not that a bubble exists.
    none.perPipe = 0;
    Bubbles bubbles(none, 7);
    bubbles.StartSpawning(true);
    for (int i = 0; i < 120; ++i) bubbles.Step(1.0f / 60, 20);
    EXPECT_TRUE(bubbles.List().empty());
    EXPECT_TRUE(bubbles.Spawning());
}

TEST(WaterBubbles, BubblesStartOnceTravelTheWaterWayAndStopAllAtOnce)
{
    Schema::Data::BubbleData settings;
    settings.perPipe = 4;
    // Equal bounds leave no spread in the travel time, so each bubble needs one second for the
    // pipe whatever random values are drawn.
    settings.minTravelSeconds = settings.maxTravelSeconds = 1.0f;
    for (const bool fromStart : {true, false}) {
        Bubbles bubbles(settings, 3);
        // Repeated calls must not start over or add bubbles, since the caller may repeat them as
        // long as water flows.
        for (int i = 0; i < 6; ++i) bubbles.StartSpawning(fromStart); // every frame while water flows
        // Keeps the dot of the first bubble that becomes active and then leaves the loop, before
        // that bubble has moved on. If none appears within 40 steps, the value stays -1 and the
        // check below fails.
        int first = -1;
        for (int i = 0; i < 40 && first < 0; ++i) {
            bubbles.Step(1.0f / 60, 10);
            for (const auto& b : bubbles.List())
                if (b.active) first = b.Dot(10);
        }
        EXPECT_EQ(first, fromStart ? 0 : 9) << "a pipe filling from its end sends its bubbles from the last dot";
        for (int i = 0; i < 60; ++i) bubbles.Step(1.0f / 60, 10);
        int active = 0;
        for (const auto& b : bubbles.List()) active += b.active ? 1 : 0;
        EXPECT_GT(active, 1);
        // No Step follows, so StopSpawning itself has to switch off the bubbles already under way
        // and not just hold back new ones.
        bubbles.StopSpawning();
        for (const auto& b : bubbles.List()) EXPECT_FALSE(b.active);
    }
}

// Portal 0 of Ally's room: a source, a straight junction (valve 0: 0 lets
// water through, 1 holds it) and the portal, so it sees colour A while the valve is at 0.
std::string OnePortal()
{
    // Ally's pipe 0 leads from the source to the junction and pipe 1 from the junction to the
    // portal. The straight piece joins left with right at turn 0. At turn 1 it joins up with down,
    // where no pipe is connected, so the water is held.
    const std::string empty = R"({"pipes":[],"sources":[],"junctions":[],"portals":[],"goals":[],"indicators":[0,0]})";
    return std::string(R"({"flowSpeed":4,"innerFillSeconds":0.1,"dotSpacing":0.1,"junctionRadius":0.3,"turnSeconds":0.1,)") +
           R"("bubbles":{"perPipe":1,"minCooldown":0.1,"maxCooldown":0.2,"minTravelSeconds":1,"maxTravelSeconds":1,"minOffset":0,"maxOffset":0,"minScale":0.1,"maxScale":0.1},)" +
           R"("valves":[{"room":"OldDog","at":[0,0],"junction":"J"}],"solution":[0],"rooms":{"Ally":{"pipes":[)" +
           R"({"name":"in","curve":"Polyline","points":[[-1,0],[-0.3,0]]},{"name":"p","curve":"Polyline","points":[[0.3,0],[1,0]]}],)" +
           R"("sources":[{"name":"S","color":"ColorA","startedBy":"Ally","at":[0,0],"cap":"in.start"}],)" +
           R"("junctions":[{"name":"J","kind":"Straight","turn":0,"at":[0,0],"left":"in.end","right":"p.start"}],)" +
           R"("portals":[{"index":0,"type":"PortalA","at":[1,0],"cap":"p.end"}],"goals":[],"indicators":[0,0]},"OldDog":)" + empty +
           "}}";
}

TEST(WaterPortal, AnEntryLeftFromBeforeAReconnectionIsTakenOverAndClearedWhenTheWaterStops)
{
    const WaterNetworkData data = ParseWaterNetwork(OnePortal());
    RoomWater water(data, true); // a fresh room after a reconnection
    // The shared list already names ColorA although this new room has sent nothing. The room must
    // treat that entry as its own, or it would have no reason to clear it later.
    SharedInputs in{.rotations = {0}, .portalsA = {"ColorA"}, .portalsB = {""}, .solvedA = true};
    water.SetInputs(in);
    RunFor(water, 1.0f);
    ASSERT_EQ(water.Pipes()[1].ReachedCap(CapEnd::End), WaterColor::ColorA);
    EXPECT_TRUE(water.TakePortalSends().empty()) << "the list already holds the colour";
    in.rotations = {1}; // the water stops
    water.SetInputs(in);
    // Six steps are enough, because turning the junction drains the pipe behind it at once and the
    // portal notices the loss without waiting for the turn to end.
    RunFor(water, 0.1f);
    const auto sends = water.TakePortalSends();
    ASSERT_EQ(sends.size(), 1u) << "the entry must be cleared, or the partner's pipe keeps receiving water";
    EXPECT_EQ(sends[0].portalIndex, 0);
    EXPECT_EQ(sends[0].color, "");
}

TEST(WaterPortal, ItSendsOnceAndClearsEvenBeforeItsOwnColourCameBack)
{
    const WaterNetworkData data = ParseWaterNetwork(OnePortal());
    RoomWater water(data, true);
    // This list is left unchanged for the whole test, as if no answer came back. The room must
    // therefore remember what it last sent: going by the list alone it would send ColorA again on
    // later steps, and would see nothing to clear once the water stops.
    SharedInputs in{.rotations = {0}, .portalsA = {""}, .portalsB = {""}, .solvedA = true};
    water.SetInputs(in);
    RunFor(water, 1.0f);
    auto sends = water.TakePortalSends();
    ASSERT_EQ(sends.size(), 1u);
    EXPECT_EQ(sends[0].color, "ColorA");
    RunFor(water, 1.0f);
    EXPECT_TRUE(water.TakePortalSends().empty()) << "sent once while the water keeps arriving";
    in.rotations = {1}; // stops before the room echoed ColorA: the list still reads ""
    water.SetInputs(in);
    RunFor(water, 0.1f);
    sends = water.TakePortalSends();
    ASSERT_EQ(sends.size(), 1u);
    EXPECT_EQ(sends[0].color, "");
}

TEST(WaterPortal, TheOtherRoomsColourFillsItsPipeAndMixedWaterCountsAsNone)
{
    const WaterNetworkData data = ParseWaterNetwork(OnePortal());
    RoomWater water(data, true);
    // Valve 1 keeps Ally's own water away from pipe 1, so what shows at its end cap can come from
    // the portal alone. The portal takes its colour from portalsB, the list the other room writes.
    water.SetInputs({.rotations = {1}, .portalsA = {""}, .portalsB = {"ColorB"}});
    RunFor(water, 0.1f);
    EXPECT_EQ(water.Pipes()[1].EndColor(), WaterColor::ColorB);
    water.SetInputs({.rotations = {1}, .portalsA = {""}, .portalsB = {"ColorMix"}});
    RunFor(water, 0.1f);
    EXPECT_EQ(water.Pipes()[1].EndColor(), WaterColor::NoColor);
}

// Both rooms of the shipped network, their portals relayed as the room files
// them (each sender's portals write its own list), until nothing changes.
struct TwoRooms {
    // Both rooms share one set of inputs, as two players of one game would. The portal lists are
    // sized from the puzzle data before the first step, because the relay in Run writes to them by
    // index.
    explicit TwoRooms(const WaterNetworkData& d, std::vector<int> rotations) : ally(d, true), oldDog(d, false)
    {
        const auto& pv = Schema::Data::DefaultPuzzleData().pipesAndValves;
        in.rotations = std::move(rotations);
        in.portalsA.assign(static_cast<std::size_t>(pv.portalCount), "");
        in.portalsB = in.portalsA;
        in.solvedA = in.solvedB = true;
        allyWritesA = pv.allyWritesPortalsA;
    }
    // Both rooms get the same inputs before either advances, and what they send is filed
    // afterwards. A colour therefore crosses a portal one step later, in both directions, and the
    // order of the two rooms makes no difference.
    void Run(float seconds)
    {
        for (int i = 0; i < static_cast<int>(seconds / RoomWater::Step); ++i) {
            ally.SetInputs(in);
            oldDog.SetInputs(in);
            ally.Advance();
            oldDog.Advance();
            for (auto* room : {&ally, &oldDog}) {
                // The comparison picks the sender's own list for either setting. If allyWritesA is
                // false, Ally gives true == false and writes portalsB, while OldDog gives false ==
                // false and writes portalsA.
                auto& list = (room == &ally) == allyWritesA ? in.portalsA : in.portalsB;
                // at() throws on an index outside the list, so a bad portal number stops the test
                // and does not write past the end. Goal sends are taken and dropped, as the tests
                // read GoalColor directly.
                for (const auto& s : room->TakePortalSends()) list.at(static_cast<std::size_t>(s.portalIndex)) = s.color;
                (void)room->TakeGoalSends();
            }
        }
    }
    RoomWater ally, oldDog;
    SharedInputs in;
    bool allyWritesA = true;
};

TEST(ShippedWaterNetwork, TheRecordedSolutionBringsEachGoalItsOwnWaterAndTheStartDoesNot)
{
    const auto& d = Schema::Data::DefaultWaterNetwork();
    TwoRooms solved(d, d.solution);
    // Thirty seconds let water pass through pipes and portals in both rooms and settle. The checks
    // are about that final state, not about how long it takes.
    solved.Run(30.0f);
    ASSERT_EQ(solved.ally.Data().goals.size(), 1u);
    ASSERT_EQ(solved.oldDog.Data().goals.size(), 1u);
    EXPECT_EQ(solved.ally.GoalColor(0), solved.ally.Data().goals[0].color);
    EXPECT_EQ(solved.oldDog.GoalColor(0), solved.oldDog.Data().goals[0].color);

    // A new pair is built for each set of rotations. Reusing one would leave water from the
    // earlier run and make the junctions turn first.
    TwoRooms start(d, std::vector<int>(d.valves.size(), 0));
    start.Run(30.0f);
    EXPECT_EQ(start.ally.GoalColor(0), WaterColor::NoColor);
    EXPECT_EQ(start.oldDog.GoalColor(0), WaterColor::NoColor);
    // One valve off the solution leaves a goal without its water.
    for (std::size_t v = 0; v < d.valves.size(); ++v) {
        auto off = d.solution;
        // One quarter turn further, wrapping from 3 to 0. The other valves keep their solved
        // rotation, so a valve that had no effect on the goals would be found here.
        off[v] = (off[v] + 1) % 4;
        TwoRooms wrong(d, off);
        wrong.Run(30.0f);
        // The solve needs both goals at once, so one goal may still get its colour here as long as
        // the other does not.
        EXPECT_FALSE(wrong.ally.GoalColor(0) == WaterColor::ColorA && wrong.oldDog.GoalColor(0) == WaterColor::ColorB)
            << "valve " << v << " turned once more still solves";
    }
}

TEST(ShippedWaterNetwork, TheDataAgreesWithTheRoomsRules)
{
    const auto& d = Schema::Data::DefaultWaterNetwork();
    const auto& pv = Schema::Data::DefaultPuzzleData().pipesAndValves;
    EXPECT_EQ(static_cast<int>(d.valves.size()), pv.valveCount);
    for (const int r : d.solution) {
        EXPECT_GE(r, 0);
        EXPECT_LT(r, pv.rotationSteps);
    }
    for (const bool ally : {true, false}) {
        const std::string name = ally ? "Ally" : "OldDog";
        SCOPED_TRACE(name);
        const auto& room = d.Room(ally);
        // The room files a portal's colour by its sender's side: every portal of one type stands in one room.
        const auto ownType = (ally == pv.allyWritesPortalsA) ? Schema::Data::PortalType::PortalA : Schema::Data::PortalType::PortalB;
        // Marks which portal numbers have an end in this room. The range of an index is asserted
        // before it is used here, since ASSERT leaves the test on failure and a bad index would
        // write outside the vector.
        std::vector<bool> seen(static_cast<std::size_t>(pv.portalCount), false);
        for (const auto& portal : room.portals) {
            EXPECT_EQ(portal.type, ownType) << "portal " << portal.index;
            ASSERT_GE(portal.index, 0);
            ASSERT_LT(portal.index, pv.portalCount);
            seen[static_cast<std::size_t>(portal.index)] = true;
        }
        for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_TRUE(seen[i]) << "portal " << i << " has no end here";
        // Each goal stands where the room takes its report from.
        for (const auto& goal : room.goals)
            EXPECT_EQ(goal.color == WaterColor::ColorA ? pv.goalARoom : pv.goalBRoom, name);
        for (const auto& source : room.sources) EXPECT_EQ(source.startedBy, name) << "a side's water starts in its own room";
        // The players must talk: each valve prop turns a junction of the other room.
        for (const auto& junction : room.junctions) {
            EXPECT_NE(d.valves[static_cast<std::size_t>(junction.valve)].room, name) << junction.name;
            // Every pipe ending at a junction ends on its rim, on that side.
            for (int s = 0; s < 4; ++s) {
                const auto cap = junction.sides[static_cast<std::size_t>(s)];
                // A side without a pipe has no valid cap, and its pipe index must not be used.
                if (!cap.Valid()) continue;
                const auto& points = room.pipes[static_cast<std::size_t>(cap.pipe)].points;
                // A pipe may touch the junction with either end, so the cap decides whether its
                // first or last point is compared. For side 1 of a junction at (2, 1) with radius
                // 0.3 that point must be (2.3, 1).
                const auto p = cap.end == CapEnd::Start ? points.front() : points.back();
                const float dx = s == 1 ? 1.f : s == 3 ? -1.f : 0.f, dy = s == 0 ? 1.f : s == 2 ? -1.f : 0.f;
                EXPECT_NEAR(p.x, junction.at.x + dx * d.junctionRadius, 1e-3f) << junction.name << " side " << s;
                EXPECT_NEAR(p.y, junction.at.y + dy * d.junctionRadius, 1e-3f) << junction.name << " side " << s;
            }
        }
    }
}

TEST(WaterClock, TwoFrameRatesRunTheSameStepsAndShowTheSameWater)
{
    const auto& d = Schema::Data::DefaultWaterNetwork();
    RoomWater fast(d, true), uneven(d, true);
    // The other room is not simulated here. Fixed colours in portalsB stand for its water, so the
    // comparison also covers pipes that fill from portals.
    const SharedInputs in{.rotations = d.solution, .portalsA = {"", "", "", ""}, .portalsB = {"", "ColorA", "ColorB", ""},
                          .solvedA = true};
    fast.SetInputs(in);
    uneven.SetInputs(in);
    FixedSteps fastClock, unevenClock;
    const double unevenFrames[] = {1.0 / 144, 1.0 / 30, 1.0 / 47, 0.05, 1.0 / 90};
    double tFast = 0, tUneven = 0;
    // Adding 1/120 many times gathers rounding error, and the sum may end just below 4. The small
    // margin prevents an extra frame in that case.
    for (int i = 0; tFast < 4.0 - 1e-9; ++i) {
        // The clock gets the frame time and the number of steps already run, and answers how many
        // are due now. That number is fetched once per frame, before Advance changes Steps().
        for (int n = fastClock.Advance(1.0 / 120, fast.Steps()); n > 0; --n) fast.Advance();
        tFast += 1.0 / 120;
    }
    for (int i = 0; tUneven < 4.0 - 1e-9; ++i) {
        double dt = unevenFrames[i % 5];
        // The last frame is shortened to end at 4.0 s, because the uneven lengths do not add up to
        // it. A longer total could make one more step due and spoil the comparison.
        if (tUneven + dt > 4.0) dt = 4.0 - tUneven;
        for (int n = unevenClock.Advance(dt, uneven.Steps()); n > 0; --n) uneven.Advance();
        tUneven += dt;
    }
    // Four seconds at 60 steps per second.
    EXPECT_EQ(fast.Steps(), 240);
    EXPECT_EQ(uneven.Steps(), fast.Steps());
    bool someWater = false;
    for (std::size_t p = 0; p < fast.Pipes().size(); ++p) {
        // The values are compared exactly, without a tolerance: equal inputs and equal step counts
        // must give the same floats. Any influence of the frame length on the water itself would
        // show up here.
        EXPECT_EQ(fast.Pipes()[p].FromStart(), uneven.Pipes()[p].FromStart()) << "pipe " << p;
        EXPECT_EQ(fast.Pipes()[p].FromEnd(), uneven.Pipes()[p].FromEnd()) << "pipe " << p;
        someWater |= fast.Pipes()[p].FromStart() > 0;
    }
    // Two dry rooms would pass the comparisons above as well, so at least one pipe must hold
    // water.
    EXPECT_TRUE(someWater);
}

} // namespace
} // namespace Brindlecove::Level1::WaterNetwork
