// SPDX-License-Identifier: MIT
#include "game/level1/cat_mouse/board/level_check.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace Brindlecove::Level1::CatMouse {
namespace {

// A file that cannot be opened gives an empty string, which then surfaces as a parse fault in the
// caller. Binary mode keeps the bytes as they are on disk.
std::string Read(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// GoogleTest's ASSERT macros need a function returning void, so a failed parse is recorded with
// EXPECT and the default limits are returned to let the caller go on.
CatMouseLimits ShippedLimits()
{
    std::string error;
    const auto limits = ParseCatMouseLimits(Read(std::filesystem::path(BC_CONTENT_DIR) / "level1/puzzles.json"), &error);
    EXPECT_TRUE(limits) << error;
    return limits.value_or(CatMouseLimits{});
}

std::vector<std::filesystem::path> ShippedLevelFiles()
{
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(BC_CONTENT_DIR) / "level1/cat_mouse"))
        if (entry.path().extension() == ".json") files.push_back(entry.path());
    // directory_iterator gives no fixed order; sorting makes runs and their messages repeatable.
    std::sort(files.begin(), files.end());
    return files;
}

// Each file is parsed, played with its full solution, played again with each arrow left out in
// turn, and checked alone; the collected files are then checked as one set.
TEST(CatMouseLevels, EveryShippedLevelIsClearedByItsRecordedSolution)
{
    const auto limits = ShippedLimits();
    std::vector<CheckedFile> set;
    for (const auto& path : ShippedLevelFiles()) {
        auto parsed = ParseLevelFile(Read(path), limits);
        // A file that does not parse ends the whole test here, since the steps below dereference
        // the level.
        ASSERT_TRUE(parsed.level) << path << ": " << parsed.fault;
        const LevelFile& level = *parsed.level;
        const PlayResult play = PlaySolution(level, level.solution);
        EXPECT_TRUE(play.cleared) << path << ": " << play.fault;
        // The recorded arrows are each needed: one left home and the level is not cleared.
        for (std::size_t i = 0; i < level.solution.size(); ++i) {
            // A fresh copy for every round, so exactly one arrow is missing each time.
            auto fewer = level.solution;
            fewer.erase(fewer.begin() + static_cast<std::ptrdiff_t>(i));
            EXPECT_FALSE(PlaySolution(level, fewer).cleared) << path << ": arrow " << level.solution[i].arrowIndex << " is not needed";
        }
        EXPECT_EQ(CheckLevel(level), "") << path;
        // The level reference points into parsed.level, so this move has to stay the last step of
        // the loop body.
        set.push_back({path.string(), std::move(parsed.level)});
    }
    // With no files found the loop above would pass without checking anything; the count guards
    // against that.
    EXPECT_GE(set.size(), 7u) << "six regular levels and the bonus level";
    EXPECT_EQ(CheckLevelSet(set, limits), "");
}

// A sound small level; each case below breaks one thing in it.
const char* const Base = R"({
  "name": "Fixture", "level": 0, "nextLevel": 1,
  "board": [".....", "HG.GH", "....."],
  "walls": [{"col": 4, "row": 0, "side": "Up"}],
  "arrows": [
    {"slot": 0, "owner": "Ally", "symbol": "A", "direction": "Down"},
    {"slot": 2, "owner": "OldDog", "symbol": "A", "direction": "Up"}],
  "mice": [
    {"name": "Lefty", "turnsLeft": true, "enter": {"col": 0, "row": 0}, "direction": "Right"},
    {"name": "Righty", "turnsLeft": false, "enter": {"col": 4, "row": 2}, "direction": "Left"}],
  "cursors": {"Ally": {"col": 2, "row": 0}, "OldDog": {"col": 2, "row": 2}},
  "seenBy": {"Goal": "OldDog", "Hole": "Ally"},
  "solution": {"arrows": [{"slot": 0, "col": 3, "row": 0}, {"slot": 2, "col": 1, "row": 2}], "start": true}
})";

// The fixture itself must be accepted, or a case in the next test could be refused for a fault it
// did not put there. An empty string means no fault.
TEST(CatMouseLevels, TheCheckerAcceptsTheFixture)
{
    EXPECT_EQ(CheckLevelText("base.json", Base, CatMouseLimits{}), "");
}

// Every case changes the parsed fixture in one way and expects its message within the checker's
// answer.
TEST(CatMouseLevels, TheCheckerRefusesEachFaultByName)
{
    using nlohmann::json;
    struct Case {
        const char* fault;
        // Null stands for text that is not JSON at all, which no edit of a parsed object could
        // produce.
        std::function<void(json&)> breakIt;
        const char* message;
    };
    // In the fixture, Righty enters at (4, 2) going left and is turned up by the arrow at (1, 2)
    // into the goal at (1, 1). In "a fall" that arrow is gone: Righty runs on to (0, 2), turns
    // right at the edge, which is up, and drops into the hole at (0, 1).
    const Case cases[] = {
        {"not JSON", nullptr, "broken.json: not valid JSON"},
        {"missing key", [](json& j) { j.erase("mice"); }, "broken.json: level 0 \"Fixture\": missing key \"mice\""},
        {"wrong type", [](json& j) { j["nextLevel"] = "one"; }, "\"nextLevel\" must be a whole number"},
        {"unknown key", [](json& j) { j["speed"] = 2; }, "unknown key \"speed\""},
        {"uneven rows", [](json& j) { j["board"][1] = "HG.G"; }, "\"board[1]\" is 4 wide, row 0 is 5"},
        {"unknown tile kind", [](json& j) { j["board"][0] = "..X.."; }, "unknown tile kind 'X' at (2, 0)"},
        {"off the board", [](json& j) { j["mice"][1]["enter"]["col"] = 7; }, "mice[1].enter (7, 2) is off the 5x3 board"},
        {"on a gap", [](json& j) { j["board"][2] = ".... "; }, "mice[1].enter (4, 2) is a gap, not a tile"},
        {"too many arrows", [](json& j) {
             // Two arrows of the fixture plus these three make five. Slot 0 is repeated as well,
             // but the count is refused first.
             for (int s : {1, 3, 0}) j["arrows"].push_back({{"slot", s}, {"owner", "Ally"}, {"symbol", "B"}, {"direction", "Up"}});
             // five arrows for four slots: refused before any slot is looked at
         }, "the level has 5 arrows; the room has 4 arrow slots"},
        {"slot beyond the room", [](json& j) { j["arrows"][1]["slot"] = 4; }, "arrows[1].slot 4 is outside the room's slots 0..3"},
        {"slot twice", [](json& j) { j["arrows"][1]["slot"] = 0; }, "arrows[1].slot 0 is used twice"},
        {"two keys for one arrow", [](json& j) {
             // Both arrows are now Ally's with symbol A. The slot moves to 1 as well, because slot
             // 2 is OldDog's and would be refused for that instead.
             j["arrows"][1]["owner"] = "Ally";
             j["arrows"][1]["slot"] = 1;
         }, "Ally already has an arrow A"},
        {"the partner's slot", [](json& j) { j["arrows"][1]["owner"] = "Ally"; },
         "arrows[1].slot 2 is not Ally's (Ally's slots are 0..1, OldDog's 2..3)"},
        {"too many tiles", [](json& j) { j["board"] = json::array({std::string(300, '.')}); }, "the board has 300 tiles; tile indices stop at 255"},
        {"bad direction", [](json& j) { j["arrows"][0]["direction"] = "None"; }, "\"arrows[0].direction\" must be Left, Right, Up or Down"},
        {"next level too far", [](json& j) { j["nextLevel"] = 17; }, "\"nextLevel\" 17 is outside 0..16"},
        {"door without opener", [](json& j) {
             // Row 1 of the board is "HG.GH", so column 1 is a goal.
             j["doors"] = json::array({{{"col", 2}, {"row", 2}, {"side", "Up"}, {"opener", {{"col", 1}, {"row", 1}}}}});
         }, "doors[0].opener (1, 1) is a Goal, not a door opener (O)"},
        {"unknown viewer", [](json& j) { j["seenBy"]["Hole"] = "Cat"; }, "\"seenBy.Hole\" must be Ally, OldDog or Both"},
        {"arrow on a goal", [](json& j) { j["solution"]["arrows"][0]["row"] = 1; },
         "solution: arrow 0 (Ally's A) cannot be placed on (3, 1)"},
        {"a fall", [](json& j) { j["solution"]["arrows"].erase(1); },
         "recorded solution: mouse Righty falls into the hole at (0, 1)"},
        {"a loop", [](json& j) {
             // Righty walks into a tile walled on every side and keeps turning.
             j["mice"][1]["enter"] = {{"col", 2}, {"row", 1}};
             j["mice"][1]["direction"] = "Up";
             // With all four sides walled, the mouse can never leave the tile it enters, and the
             // step limit ends the run.
             for (const char* side : {"Left", "Right", "Up", "Down"}) j["walls"].push_back({{"col", 2}, {"row", 1}, {"side", side}});
         },
         "recorded solution: mouse Righty has not reached a goal after 128 steps"},
        {"one detective only", [](json& j) {
             j["arrows"][1] = {{"slot", 1}, {"owner", "Ally"}, {"symbol", "B"}, {"direction", "Up"}};
             // The solution has to follow the arrow to its new slot; otherwise it would still name
             // slot 2, which no arrow has any more.
             j["solution"]["arrows"][1]["slot"] = 1;
         }, "the recorded solution must place arrows of both detectives"},
        {"nothing hidden", [](json& j) { j["seenBy"] = json::object(); }, "Ally sees the whole board (\"seenBy\")"},
        {"a solo clear", [](json& j) {
             // Both mice on row 0: Ally's arrow alone turns both to the same goal.
             j["mice"][1]["enter"] = {{"col", 4}, {"row", 0}};
         },
         "Ally clears the level alone"},
    };
    for (const auto& c : cases) {
        // A lone brace is the invalid text for the case without an edit; the other cases overwrite
        // it.
        std::string text = "{";
        if (c.breakIt) {
            // Parsed anew for each case, so one case's change never reaches the next.
            json j = json::parse(Base);
            c.breakIt(j);
            text = j.dump();
        }
        const std::string message = CheckLevelText("broken.json", text, CatMouseLimits{});
        // A substring search, as most cases give only the part of the message that names their
        // fault.
        EXPECT_NE(message.find(c.message), std::string::npos) << c.fault << ": got " << message;
        // rfind with position 0 can match only at the very start, so this tests for the prefix.
        EXPECT_EQ(message.rfind("broken.json: ", 0), 0u) << c.fault << ": the message names the file";
    }
}

// The sets are built in memory, without boards or solutions, so only the numbering and the links
// between levels are under test.
TEST(CatMouseLevels, TheSetMustRunFromLevelZeroToTheBonus)
{
    const auto limits = CatMouseLimits{};
    // For the bonus level the index argument is ignored: it gets index -1 and its own file name,
    // and only next matters.
    const auto level = [](int index, int next, bool bonus) {
        LevelFile f;
        f.index = bonus ? -1 : index;
        f.bonus = bonus;
        f.name = "x";
        f.level.nextLevelIndex = next;
        return CheckedFile{bonus ? "bonus.json" : "level_" + std::to_string(index) + ".json", f};
    };
    // The sound set: level 0 leads to 1, level 1 to 2, which is one past the last regular level,
    // and the bonus level to 3, one further still.
    EXPECT_EQ(CheckLevelSet({level(0, 1, false), level(1, 2, false), level(-1, 3, true)}, limits), "");
    // Two regular levels must be numbered 0 and 1, so a level numbered 2 leaves 1 missing.
    EXPECT_EQ(CheckLevelSet({level(0, 1, false), level(2, 3, false), level(-1, 3, true)}, limits),
              "the set has no level 1 (levels run 0..1)");
    // Level 0 skips ahead to 2, although level 1 is present.
    EXPECT_EQ(CheckLevelSet({level(0, 2, false), level(1, 2, false), level(-1, 3, true)}, limits),
              "level_0.json: level 0 \"x\": \"nextLevel\" must be 1");
    // The bonus level may not share the last regular level's next index, 2.
    EXPECT_EQ(CheckLevelSet({level(0, 1, false), level(1, 2, false), level(-1, 2, true)}, limits),
              "bonus.json: bonus level \"x\": \"nextLevel\" must be 3 (past the last level's 2)");
    EXPECT_EQ(CheckLevelSet({level(0, 1, false), level(1, 2, false)}, limits), "the set has no bonus level");
}

} // namespace
} // namespace Brindlecove::Level1::CatMouse
