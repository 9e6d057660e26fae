// SPDX-License-Identifier: MIT
// The water network in the level as the game builds it, against the real game
// server on loopback: this client's room is the scene's, the partner's room is
// simulated here from the partner's state and sends what the partner's client would.
#include "game/level1/water_network/manager.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "content/level1/scene/water_network.hpp"
#include "engine/render/shape_renderer.hpp"
#include "game/services/accessibility/accessibility.hpp"
#include "game/level1/water_network/goal_indicators.hpp"
#include "game/network/send.hpp"
#include "schema/level1_data/puzzle_data.hpp"
#include "schema/messages/game_messages.hpp"
#include "tests/game/level1/level1_scene_fixture.hpp"
#include "tests/game/level1/level1_screenshots.hpp"

namespace Brindlecove::Content::Level1 {
namespace {

namespace WN = Brindlecove::Level1::WaterNetwork;
namespace M = Schema::Messages;
using Testing::Level1Scene;

// The detective under test plays through the built scene. The partner has no scene: it exists as
// messages sent from the other seat and, in the last phase, as a RoomWater that PartnerFrame feeds
// and steps.
class WaterNetworkScene : public Level1Scene {
protected:
    bool Ally() const { return GetParam() == Detective::Ally; }
    const Schema::Data::WaterNetworkData& Network() { return Schema::Data::DefaultWaterNetwork(); }
    WN::Manager& Manager() { return *Find("MainRoom/Views/WaterWall/WaterNetwork").GetComponent<WN::Manager>(); }
    // The seat passed to Encode is the opposite of the local one, so a message sent through here
    // counts as the partner's whichever detective the test runs as.
    template <class Message>
    void AsPartner(const Message& m)
    {
        PartnerSend(Message::Name, M::Encode(m, !Ally()));
    }
    int Rotation(const Schema::GameState& s, std::size_t valve) { return s.level1().pipesAndValves().valves()[valve].rotation(); }

    // Both sides' valve pressure right: the server starts both waters.
    void StartTheWater()
    {
        // Each side's target pressure is the middle of its band, and dividing by pressurePerSpeed
        // turns it into the speed to send. With a band of 40 to 60 and 2 units of pressure per
        // speed, that is 50 / 2 = 25.
        const auto& vp = Schema::Data::DefaultPuzzleData().valvePressure;
        const double a = (vp.targetMinA + vp.targetMaxA) / 2 / vp.pressurePerSpeed;
        const double b = (vp.targetMinB + vp.targetMaxB) / 2 / vp.pressurePerSpeed;
        Network::Send(M::SetValveSpeed{.speed = Ally() ? a : b});
        AsPartner(M::SetValveSpeed{.speed = Ally() ? b : a, .isPlayerA = !Ally()});
        // Waits until the local state shows both sides solved, moving the scene 0.05 s per poll. A
        // failed ASSERT here returns from this helper, not from the test that called it.
        ASSERT_TRUE(harness.PumpUntil(
            [&] {
                harness.Advance(0.05);
                const auto& w = LocalState().level1().waterValve();
                return w.solvedA() && w.solvedB();
            },
            30.0));
    }
    // The partner's room, run from the partner's own state, its portals and goal sent from its seat.
    void PartnerFrame(WN::RoomWater& partner)
    {
        const auto& s = PartnerState().level1();
        WN::SharedInputs in;
        for (std::size_t i = 0; i < s.pipesAndValves().valves().Count(); ++i) in.rotations.push_back(Rotation(PartnerState(), i));
        for (std::size_t i = 0; i < s.pipesAndValves().portalsA().Count(); ++i) in.portalsA.push_back(s.pipesAndValves().portalsA()[i]);
        for (std::size_t i = 0; i < s.pipesAndValves().portalsB().Count(); ++i) in.portalsB.push_back(s.pipesAndValves().portalsB()[i]);
        in.solvedA = s.waterValve().solvedA();
        in.solvedB = s.waterValve().solvedB();
        // Inputs go in before the three steps and the sends are taken after them, so a frame's
        // messages answer that frame's inputs.
        partner.SetInputs(in);
        for (int i = 0; i < 3; ++i) partner.Advance(); // 0.05 s
        for (const auto& p : partner.TakePortalSends()) AsPartner(M::SetPortal{.portalIndex = p.portalIndex, .color = p.color});
        for (const auto& g : partner.TakeGoalSends()) {
            AsPartner(M::SetGoalReached{.isGoalA = g.isGoalA, .reached = g.reached});
            AsPartner(M::SetWrongGoalReached{.isGoalA = g.isGoalA, .reached = g.wrong});
        }
    }
    void ShowWaterWall()
    {
        Frame().EnterForTesting(Chapter::MainRoom);
        auto& views = *Frame().CurrentViews();
        for (int v = 0; v < views.ViewCount(); ++v)
            if (views._viewObjects[static_cast<std::size_t>(v)].Get() == &Find("MainRoom/Views/WaterWall")) views.UpdateView(v);
        Settle(0.5);
    }
};

// The phases build on each other: one dry turn, then water, then the remaining turns, then both
// rooms running until the lock is solved. The lights and palettes are checked on that flowing
// network.
TEST_P(WaterNetworkScene, ValvesTurnThePartnersJunctionsAndTheRecordedSolutionSolvesTheLock)
{
    ShowWaterWall();
    const auto& d = Network();
    const std::string mine = Ally() ? "Ally" : "OldDog";
    // A local valve before any water: the turn counts, and the no-water line answers it.
    int noWater = 0;
    Manager()._noWaterLine = [&] { ++noWater; };
    std::size_t first = 0;
    while (d.valves[first].room != mine) ++first;
    // Valve objects are named from 1 while the data and the state count from 0, so index 0 is
    // Valve1.
    Click(("MainRoom/Views/WaterWall/WaterNetwork/Valve" + std::to_string(first + 1)).c_str());
    ASSERT_TRUE(PumpUntil([&] { return Rotation(PartnerState(), first) == 1; })) << "the partner's junction turns";
    EXPECT_EQ(noWater, 1);
    EXPECT_NE(d.JunctionOf(static_cast<int>(first)).ally, Ally()) << "a local valve turns a junction in the other room";

    const std::string indicator = std::string("MainRoom/Views/WaterWall/WaterNetwork/") + (Ally() ? "SourceA" : "SourceB") +
                                  "/Indicator/Flowing";
    EXPECT_FALSE(Find(indicator.c_str()).ActiveSelf()) << "the source is dry before the valve pressure is right";
    StartTheWater();
    Settle(0.1);
    EXPECT_TRUE(Find(indicator.c_str()).ActiveSelf()) << "the source's lamp shows its water running";
    // The rest of the recorded solution: the local valves pressed here, the partner's sent from the partner's seat.
    for (std::size_t v = 0; v < d.valves.size(); ++v) {
        // The first local valve already has its dry turn, so a recorded 3 there leaves t = 1 and
        // 2, two more presses. The other valves start from 0.
        const int done = v == first ? 1 : 0;
        for (int t = done; t < d.solution[v]; ++t) {
            // Read anew before each turn and waited on after it: turns go one at a time, so before
            // + 1 cannot be confused with a later turn still on its way.
            const int before = Rotation(LocalState(), v);
            if (d.valves[v].room == mine) {
                Click(("MainRoom/Views/WaterWall/WaterNetwork/Valve" + std::to_string(v + 1)).c_str());
            } else {
                AsPartner(M::RotateValve{.valveIndex = static_cast<int>(v)});
            }
            ASSERT_TRUE(PumpUntil([&] { return Rotation(LocalState(), v) == before + 1; })) << "valve " << v;
        }
    }
    EXPECT_EQ(noWater, 1) << "with the water running no line answers";
    Settle(1.0); // the wheels swing to their valves' rotations
    for (std::size_t v = 0; v < d.valves.size(); ++v) {
        if (d.valves[v].room != mine) continue;
        const float shown = Find(("MainRoom/Views/WaterWall/WaterNetwork/Valve" + std::to_string(v + 1) + "/Spokes").c_str())
                                .GetTransform()
                                .LocalRotation();
        // The wheel turns by -90 degrees per valve step. Adding 8 quarter turns keeps fmod's
        // operand positive: a wheel shown at 90 gives -1 + 8 = 7, and 7 mod 4 = 3, the same as one
        // shown at -270. The recorded count is reduced mod 4 too, because a full circle looks like
        // no turn.
        EXPECT_NEAR(std::fmod(-shown / 90.0f + 8.0f, 4.0f), static_cast<float>(d.solution[v] % 4), 1e-3f) << "valve " << v + 1;
    }

    int lightsOn = 0, solvedChimes = 0;
    Find("MainRoom/Views/WaterWall/WaterNetwork/GoalIndicators").GetComponent<WN::GoalIndicators>()->_lightTurnOnFeedback = [&] {
        ++lightsOn;
    };
    Manager()._solvedFeedback = [&] { ++solvedChimes; };
    WN::RoomWater partner(d, !Ally());
    const auto& pipes = LocalState().level1().pipesAndValves();
    // Both rooms move in step: 0.05 s for the scene, then three partner steps that make the same
    // 0.05 s. Portals pass between them through the server, so neither room is run to the end on
    // its own.
    ASSERT_TRUE(harness.PumpUntil(
        [&] {
            harness.Advance(0.05);
            PartnerFrame(partner);
            return pipes.solved();
        },
        60.0))
        << "reached A " << pipes.reachedGoalA() << ", B " << pipes.reachedGoalB();
    EXPECT_FALSE(pipes.wrongReachedGoalA());
    EXPECT_FALSE(pipes.wrongReachedGoalB());
    const auto* water = Manager().Water();
    ASSERT_NE(water, nullptr);
    EXPECT_EQ(water->GoalColor(0), water->Data().goals[0].color) << "this room's goal holds its own water";
    auto& lights = *Find("MainRoom/Views/WaterWall/WaterNetwork/GoalIndicators").GetComponent<WN::GoalIndicators>();
    Settle(0.2);
    EXPECT_TRUE(lights.Shown(WN::GoalIndicators::GreenA));
    EXPECT_TRUE(lights.Shown(WN::GoalIndicators::GreenB));
    EXPECT_TRUE(lights.Shown(WN::GoalIndicators::Arrow));
    EXPECT_FALSE(lights.Shown(WN::GoalIndicators::RedA));
    // The two green lights make at least two. The lower bound leaves room for others, such as the
    // arrow, while the solved chime must ring exactly once.
    EXPECT_GE(lightsOn, 2) << "each goal light coming on is heard";
    EXPECT_EQ(solvedChimes, 1);

    // The hint's solution names every local valve with its recorded turns.
    const PuzzleHints hints = WaterNetworkHints(GetParam());
    const auto& last = (Ally() ? hints.ally : hints.oldDog).back();
    for (std::size_t v = 0; v < d.valves.size(); ++v) {
        // The expected phrase is built from the string store, with the valve number counted from
        // 1, so rewording the entry does not break the test. The loop has no room filter: the
        // partner's valves must be named too.
        const std::string turn = L10n::StringStore::Shared().Format("Main", "L1_HINT_WATER_VALVE", std::to_string(v + 1),
                                                                    std::to_string(d.solution[v]));
        EXPECT_NE(last.find(turn), std::string::npos) << last;
    }

    Level1Screenshots screenshots(harness.GetEngine());
    screenshots.Shoot("level1_" + std::string(ToName(GetParam())) + "_mainroom_waterwall_flowing", 500);

    // Another palette takes effect at once, on the lit lights and the marks
    // as on the water, and is shot with the water flowing.
    auto& settings = Accessibility::Settings::Shared();
    Accessibility::Settings::SetSharedPath(std::filesystem::path(::testing::TempDir()) /
                                           ("water_palette_" + std::string(ToName(GetParam())) + ".cfg"));
    const auto colorOf = [&](const char* path) {
        return Find((std::string("MainRoom/Views/WaterWall/WaterNetwork/") + path).c_str())
            .GetComponent<Render::ShapeRenderer>()
            ->GetColor();
    };
    for (const auto palette : Accessibility::ColorPalettes) {
        settings.SetPalette(palette);
        const auto& cues = Accessibility::CuesOf(palette);
        // No frame passes between SetPalette and these reads, so the colours have to change within
        // the call itself and not at the next draw.
        EXPECT_EQ(colorOf("GoalIndicators/GreenA/Light"), cues.good);
        EXPECT_EQ(colorOf("GoalIndicators/RedB/Light"), cues.wrong);
        EXPECT_EQ(colorOf("GoalIndicators/MarkA"), cues.colorA);
        EXPECT_EQ(colorOf("GoalIndicators/MarkB"), cues.colorB);
        EXPECT_EQ(colorOf("Goal/Wants"), Ally() ? cues.colorA : cues.colorB);
        if (palette == Accessibility::ColorPalette::Default) continue; // shot above
        Settle(0.05);
        screenshots.Shoot("level1_" + std::string(ToName(GetParam())) + "_mainroom_waterwall_" +
                              std::string(Accessibility::PaletteKey(palette)),
                          500);
    }
    // The settings object is shared by the whole process, so the next test would otherwise start
    // with the last palette of the loop.
    settings.SetPalette(Accessibility::ColorPalette::Default);
}

INSTANTIATE_TEST_SUITE_P(Detectives, WaterNetworkScene, ::testing::Values(Detective::Ally, Detective::OldDog),
                         [](const auto& info) { return std::string(ToName(info.param)); });

} // namespace
} // namespace Brindlecove::Content::Level1
