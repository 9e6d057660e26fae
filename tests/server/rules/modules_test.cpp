// SPDX-License-Identifier: MIT
#include "server/rules/level1.hpp"

#include "schema/game_state.hpp"
#include "schema/messages/game_messages.hpp"
#include "tests/server/rules/level_data.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

namespace Brindlecove::Server::Rules {
namespace {

using Testing::LevelData;

// Checks that the rule modules, the message list and the level's data files agree with one
// another. Handlers are looked up by message name and pre-solves by puzzle name, so a name present
// on one side but not on the other shows up here as a failure that prints it. Starting points are
// then really applied to a level and compared through Solved, which maps a puzzle's name to its
// flags. The last case compares a count in the data with the files on disk.
TEST(Level1Modules, EveryGameMessageHasAHandlerOrIsDeclaredIgnored)
{
    for (const auto& descriptor : Schema::Messages::GameDescriptors) {
        EXPECT_TRUE(Level1Handlers().Knows(descriptor.name)) << descriptor.name << ": register it in its module";
    }
}

TEST(Level1Modules, EveryPuzzleOfTheStartingPointsHasOnePreSolve)
{
    std::set<std::string_view> keys;
    for (const Module* module : Level1Modules()) {
        for (const PreSolve& preSolve : module->preSolves) {
            // A set's insert gives false in second when the key is already there, so a puzzle
            // claimed twice fails on its second appearance, in whichever module that comes.
            EXPECT_TRUE(keys.insert(preSolve.puzzle).second) << preSolve.puzzle << " is pre-solved by two modules";
        }
    }
    // The other direction: a puzzle named in the data must have a pre-solve, while a pre-solve
    // that no starting point names is accepted.
    for (const auto& [scene, puzzles] : LevelData().startingPoints) {
        for (const std::string& puzzle : puzzles) EXPECT_NE(FindPreSolve(puzzle), nullptr) << scene << ": " << puzzle;
    }
}

// What a pre-solve must leave solved, by the puzzle's name in the data file.
bool Solved(const Schema::Level1& l, std::string_view puzzle)
{
    if (puzzle == "walkieTalkie") return l.walkieTalkie().solved();
    // Puzzles with a flag for each player count as solved only when both flags are set, so a
    // pre-solve that sets one half fails the test.
    if (puzzle == "doorKnock") return l.doorKnock().solved1() && l.doorKnock().solved2();
    if (puzzle == "waterValve") return l.waterValve().solvedA() && l.waterValve().solvedB();
    if (puzzle == "pipesAndValves") return l.pipesAndValves().solved();
    if (puzzle == "waterPhysics") return l.waterPhysics().solvedForPlayerA() && l.waterPhysics().solvedForPlayerB();
    if (puzzle == "magnetCrane") return l.magnetCrane().solved();
    if (puzzle == "magnetMaze") return l.magnetMaze().solved();
    if (puzzle == "catMouse") return l.catMouse().solved();
    if (puzzle == "slider") return l.slider().grid().solved();
    if (puzzle == "finalDeviceStage1") return l.finalDevice().solvedStage1();
    if (puzzle == "finalDeviceStage2") return l.finalDevice().solvedStage2();
    if (puzzle == "uvLight") return l.uvLight().solved();
    // A puzzle new to the data must get a line above. Without this failure the false below would
    // pass as "not solved" in scenes that do not list the puzzle.
    ADD_FAILURE() << "no check for " << puzzle;
    return false;
}

TEST(Level1Modules, AStartingPointSolvesExactlyItsPuzzles)
{
    // The union of all scenes' puzzles, so that a scene is also checked for the puzzles it must
    // leave unsolved.
    std::set<std::string> every;
    for (const auto& [scene, puzzles] : LevelData().startingPoints) every.insert(puzzles.begin(), puzzles.end());
    for (const auto& [scene, puzzles] : LevelData().startingPoints) {
        SCOPED_TRACE(scene);
        // A new state for each scene, since flags left by an earlier scene would look like puzzles
        // solved too many.
        Schema::GameState state;
        InitLevel1(state.level1(), LevelData());
        ASSERT_TRUE(ApplyStartingPoint(state.level1(), LevelData(), scene));
        const std::set<std::string> listed(puzzles.begin(), puzzles.end());
        for (const std::string& puzzle : every) EXPECT_EQ(Solved(state.level1(), puzzle), listed.contains(puzzle)) << puzzle;
    }
    Schema::GameState state;
    // A scene name that is no starting point is refused with false.
    EXPECT_FALSE(ApplyStartingPoint(state.level1(), LevelData(), "Level1"));
}

TEST(Level1Modules, TheCatMouseLevelCountIsTheNumberOfRegularLevelFiles)
{
    // The room refuses a level past levelCount: a level file added without
    // raising it could never be reached together.
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(BC_SOURCE_DIR "/content/level1/cat_mouse")) {
        const std::string name = entry.path().filename().string();
        // Files with other names may lie in the folder and are not counted.
        if (name.starts_with("level_")) files.insert(name);
    }
    std::set<std::string> expected;
    // Numbering starts at 0: a count of 3 expects level_0.json, level_1.json and level_2.json.
    // Comparing names and not just totals also catches a gap in the numbers.
    for (int i = 0; i < LevelData().catMouse.levelCount; ++i) expected.insert("level_" + std::to_string(i) + ".json");
    EXPECT_EQ(files, expected);
}

} // namespace
} // namespace Brindlecove::Server::Rules
