// SPDX-License-Identifier: MIT
#include "schema/sample_state.hpp"

#include "schema/constants.hpp"
#include "schema/game_state.hpp"

#include <string>

namespace Brindlecove::Schema {

// Fills a GameState with fixed, varied sample values: two players, the puzzles of level 1 and the
// game world. It writes through references into the caller's state and returns nothing. The values
// are constants or come from loop counters, so each run writes the same ones. Lists are not
// cleared first.
void FillSampleGameState(GameState& s) {
    s.SetLevel("Level1");
    for (const char* id : {"sessionA", "sessionB"}) {
        GamePlayer& p = s.players().Emplace(id);
        p.SetSessionId(id);
        // The id is wrapped in std::string because comparing two const char* would compare
        // addresses, not text. sessionA becomes Ally and the host, sessionB OldDog and not the
        // host.
        p.SetCharacter(std::string(id) == "sessionA" ? "Ally" : "OldDog");
        p.SetLevel("Level1");
        p.SetHost(std::string(id) == "sessionA");
    }
    Level1& l = s.level1();
    l.walkieTalkie().SetNumber1(3);
    l.walkieTalkie().SetNumber2(7);
    l.doorKnock().SetSolved2(true);
    l.magnetCrane().SetAxisX(-1.0f);
    l.magnetCrane().SetAxisY(0.75f);
    l.magnetCrane().SetRecycledCans(2);
    l.magnetMaze().SetMagnetsActivated(2);
    l.waterValve().SetSpeedA(1);
    l.waterValve().SetPressureB(0.3f);
    l.waterValve().SetPipeWaterA(5);
    for (int i = 0; i < 3; ++i) {
        // The map key and the index field hold the same text, "0" to "2". Platform 2 gets rotation
        // 30, x about 0.2 and y about 0.8.
        auto& platform = l.waterPhysics().platforms().Emplace(std::to_string(i));
        platform.SetIndex(std::to_string(i));
        platform.SetRotation(15.0f * static_cast<float>(i));
        platform.SetPositionX(0.1f * static_cast<float>(i));
        platform.SetPositionY(1.0f - 0.1f * static_cast<float>(i));
    }
    l.waterPhysics().SetPassedParticlesA(12);
    for (std::int8_t i = 0; i < 4; ++i) l.pipesAndValves().valves().Push().SetRotation(i);
    l.pipesAndValves().portalsA().Push("Red");
    // The empty text still takes up an entry, so list A holds two portals and list B one.
    l.pipesAndValves().portalsA().Push("");
    l.pipesAndValves().portalsB().Push("Blue");
    l.pipesAndValves().SetReachedGoalA(true);
    l.catMouse().SetLevel(2);
    l.catMouse().SetLevelStarted(true);
    l.catMouse().arrows().Push().SetTileIndex("14");
    l.catMouse().cursor1().SetTileIndex("3");
    l.catMouse().cursor2().SetTileIndex("");
    l.uvLight().SetHolding2(true);
    l.finalDevice().triangle().SetTiltAngle(30.0f);
    l.finalDevice().square().SetSpeed(-2.5f);
    l.finalDevice().pentagon().SetCollisionCounter(4);
    l.finalDevice().circle().SetCollided(true);
    l.finalDevice().SetSolvedStage1(true);
    Grid& g = l.slider().grid();
    g.SetWidth(6);
    g.SetHeight(6);
    for (std::int8_t id = 0; id < 3; ++id) {
        Brick& b = g.bricks().Push();
        b.SetId(id);
        // Arithmetic on int8_t yields int, hence the cast back. Ids 0, 1, 2 give lengths 2, 3, 2
        // and orientations Horizontal, Vertical, Horizontal.
        b.SetLength(static_cast<std::int8_t>(2 + id % 2));
        b.SetOrientation(std::string(id % 2 ? BrickOrientation::Vertical : BrickOrientation::Horizontal));
        b.SetStartRow(id);
        b.SetStartColumn(static_cast<std::int8_t>(5 - id));
    }
    s.gameWorld().playerLocation().SetLocation1(3);
    s.gameWorld().playerKnock().SetKnockB(9);
}

} // namespace Brindlecove::Schema
