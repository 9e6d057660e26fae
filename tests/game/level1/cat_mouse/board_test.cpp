// SPDX-License-Identifier: MIT
#include "game/level1/cat_mouse/board/level.hpp"
#include "game/level1/cat_mouse/board/level_file.hpp"
#include "game/level1/cat_mouse/board/level_outbox.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace Brindlecove::Level1::CatMouse {
namespace {

// Checks the rules of the cat-and-mouse board, from single turns up to whole walks, without a
// scene or a network. Most tests write a small board in a Sketch, which becomes level JSON and
// goes through the real parser; Game then builds a Level on the result and steps it in fixed
// frames of 1/60 s. What the level asks of the room lands in an Outbox and goes no further. An
// arrow or cursor therefore changes place only when the test itself feeds the answer back through
// ApplyArrowRecord or UpdateCursor, so a test can look at the state between request and answer.
constexpr float Frame = 1.0f / 60.0f;

// Records what the level asks the room for; Echo plays the room's answer back.
struct Outbox final : LevelOutbox {
    // The first number is the slot from the level file, not the position in Arrows(). A tile of -1
    // asks for the arrow to go home.
    void MoveArrow(int arrowIndex, int tileIndex) override { arrows.emplace_back(arrowIndex, tileIndex); }
    void MoveCursor(int tileIndex, bool cursor1) override { cursors.emplace_back(tileIndex, cursor1); }
    void SetLevel(int level) override { levels.push_back(level); }
    std::vector<std::pair<int, int>> arrows;
    std::vector<std::pair<int, bool>> cursors;
    std::vector<int> levels;
};

// A small board written as a level file; positions are (col, row).
struct Sketch {
    // Each string is one row and each character one tile: '.' is plain, 'H' a hole, 'G' a goal,
    // and 'O' the tile a door's opener refers to.
    std::string board = R"(["....."])";
    std::string walls = "[]";
    std::string doors = "[]";
    std::string arrows = R"([{"slot": 0, "owner": "Ally", "symbol": "A", "direction": "Down"}])";
    // Both default mice enter at (0, 0) heading Right, so on an unchanged sketch they differ only
    // in the way they turn.
    std::string lefty = R"({"name": "Lefty", "turnsLeft": true, "enter": {"col": 0, "row": 0}, "direction": "Right"})";
    std::string righty = R"({"name": "Righty", "turnsLeft": false, "enter": {"col": 0, "row": 0}, "direction": "Right"})";

    // The fields are pasted in unescaped, so each must be a complete JSON value by itself. Lefty
    // is written before Righty, which is why the tests read Lefty as mouse 0 and Righty as mouse
    // 1. The nextLevel of 3 is the number the goal test expects to see sent.
    [[nodiscard]] LevelFile Parse() const
    {
        const std::string json = R"({"name": "t", "level": 0, "nextLevel": 3, "board": )" + board + R"(, "walls": )" + walls +
                                 R"(, "doors": )" + doors + R"(, "arrows": )" + arrows + R"(, "mice": [)" + lefty + ", " + righty +
                                 R"(], "cursors": {"Ally": {"col": 0, "row": 0}, "OldDog": {"col": 0, "row": 0}},
                                 "seenBy": {}, "solution": {"arrows": [], "start": true}})";
        auto parsed = ParseLevelFile(json, CatMouseLimits{});
        EXPECT_TRUE(parsed.level) << parsed.fault;
        // ASSERT macros need a function returning void, so a bad sketch is reported by the EXPECT
        // above and the test goes on with an empty level instead of dereferencing an empty result.
        return parsed.level ? *parsed.level : LevelFile{};
    }
};

// The moments the scene plays effects for, as "name:event".
struct Events final : LevelObserver {
    void OnMouseRotate(const Mouse& m) override { seen.push_back(m.Name() + ":rotate"); }
    void OnMouseFall(const Mouse& m) override { seen.push_back(m.Name() + ":fall"); }
    void OnMouseGoal(const Mouse& m) override { seen.push_back(m.Name() + ":goal"); }
    void OnDoorOpened(int wall) override { seen.push_back("door" + std::to_string(wall) + ":open"); }
    // Matches the whole string, so "door0:open" does not count an event of another door.
    [[nodiscard]] int Count(const std::string& event) const { return static_cast<int>(std::count(seen.begin(), seen.end(), event)); }
    std::vector<std::string> seen;
};

struct Game {
    // Members are initialised in declaration order, whatever the order in this list: outbox, then
    // file, then level. The level is built from the other two, so it must stay declared last.
    explicit Game(const Sketch& b, Detective local = Detective::Ally) : file(b.Parse()), level(file.level, local, outbox) {}

    // The tile must be a real index. A -1, as for a mouse beside the board, would turn into a huge
    // unsigned number in the cast.
    [[nodiscard]] Cell CellOf(int tile) const { return level.GetBoard().Tiles()[static_cast<std::size_t>(tile)].cell; }
    [[nodiscard]] int TileAt(int col, int row) const { return level.GetBoard().TileAt({col, row}); }
    // Puts an arrow down the way the room's answer does, as a slot and a tile number in text,
    // without a key press or a look at the cursor.
    void Place(int slot, int col, int row) { level.ApplyArrowRecord(slot, std::to_string(TileAt(col, row))); }
    // Frames until the mouse stops walking, at most `seconds`.
    void RunFor(float seconds)
    {
        // Steps through the whole span whatever the mice do. The sum of float frames is rounded,
        // so the count can be one frame off; checks need some distance from the moment an event
        // happens.
        for (float t = 0; t < seconds; t += Frame) level.Update(Frame);
    }
    // Cells the mouse stood on, in order, while the level ran `seconds`.
    std::vector<Cell> Walk(int mouse, float seconds)
    {
        // Only repeats in a row are merged. A mouse that turns back lists the cell again, as in
        // (1,0)(1,1)(1,0).
        std::vector<Cell> cells;
        for (float t = 0; t < seconds; t += Frame) {
            level.Update(Frame);
            const int tile = level.Mice()[static_cast<std::size_t>(mouse)].CurrentTile();
            // The test for tile >= 0 has to come first, because CellOf cannot take the -1 of a
            // mouse that has not entered yet.
            if (tile >= 0 && (cells.empty() || !(cells.back() == CellOf(tile)))) cells.push_back(CellOf(tile));
        }
        return cells;
    }

    Outbox outbox;
    LevelFile file;
    Level level;
};

std::vector<Cell> Cells(std::initializer_list<std::pair<int, int>> list)
{
    std::vector<Cell> cells;
    for (auto [c, r] : list) cells.push_back({c, r});
    return cells;
}

// Gives "(0,1)(1,1)" for two cells. Comparing these strings instead of the vectors makes a failed
// walk readable in the test output.
std::string Text(const std::vector<Cell>& cells)
{
    std::string s;
    for (auto c : cells) s += "(" + std::to_string(c.col) + "," + std::to_string(c.row) + ")";
    return s;
}

// Left turns run in a circle, Right, Up, Left, Down and back to Right, and right turns run the
// other way. The angle belongs to the heading itself, with Up as 0 and Left as +90, and is not the
// amount turned.
TEST(CatMouseDirections, TurnsFollowTheMouseRuleAndAnglesAreAbsolute)
{
    struct Case { Direction moving; Direction left; Direction right; float angle; };
    const Case cases[] = {
        {Direction::Left, Direction::Down, Direction::Up, 90.0f},
        {Direction::Right, Direction::Up, Direction::Down, -90.0f},
        {Direction::Down, Direction::Right, Direction::Left, 180.0f},
        {Direction::Up, Direction::Left, Direction::Right, 0.0f},
        {Direction::None, Direction::None, Direction::None, 0.0f},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Turn(c.moving, true), c.left) << ToName(c.moving);
        EXPECT_EQ(Turn(c.moving, false), c.right) << ToName(c.moving);
        EXPECT_EQ(AngleOf(c.moving), c.angle) << ToName(c.moving);
    }
}

TEST(CatMouseBoard, PreparationMatchesNeighboursAndWallsWithinTheTolerance)
{
    LevelTemplate t;
    t.tileSize = 0.64f;
    // Off by 0.1 unit (10 reference pixels): still the same row and column.
    t.tiles = {{TileKind::Tile, {0.0f, 0.0f}, {0, 0}}, {TileKind::Tile, {0.64f, 0.1f}, {1, 0}}, {TileKind::Tile, {0.0f, -0.8f}, {0, 1}}};
    // The wall sits exactly midway between tiles 0 and 1: half of 0.64 across and half of 0.1 up.
    t.walls = {{{0.32f, 0.05f}, false}};
    const CatMouse::Board board(t);
    // The last argument set to true looks past walls, so this shows the two tiles are neighbours
    // before the next checks show the wall parting them.
    EXPECT_EQ(board.GetNeighbour(0, Direction::Right, true), 1);
    EXPECT_EQ(board.GetNeighbour(0, Direction::Right, false), -1) << "the wall between them blocks";
    EXPECT_EQ(board.GetNeighbour(1, Direction::Left, false), -1) << "from both sides";
    // Tile 2 is 0.16 further away than one tile size, which is too much, while the 0.1 offset of
    // tile 1 is accepted.
    EXPECT_EQ(board.GetNeighbour(0, Direction::Down, false), -1) << "0.8 below is not one tile (0.64) below";
    EXPECT_EQ(board.GetNeighbour(0, Direction::None, true), -1);
    EXPECT_EQ(board.GetTile("1"), 1);
    // Only the plain decimal form of an existing index is accepted. "3" is one past the three
    // tiles, and the last text does not fit a 32-bit int.
    for (const char* text : {"01", "+1", "-1", "", "3", "1 ", "99999999999"}) EXPECT_EQ(board.GetTile(text), -1) << text;
}

TEST(CatMouseWalk, SlidesOneTilePerMoveTimeAndTurnsAtArrows)
{
    Sketch b;
    b.board = R"([".....", ".....", "....."])";
    Game g(b);
    g.Place(0, 2, 0);
    g.level.StartLevel();
    g.level.Update(Frame); // the start takes effect in the next frame; the mouse enters
    // A move takes half a second, so a quarter second brings the mouse from x = -1 to about -0.5.
    // The tolerance covers the extra frame run above.
    g.RunFor(0.25f);
    const auto& lefty = g.level.Mice()[0];
    EXPECT_NEAR(lefty.Position().x, -0.5f, 0.05f) << "halfway from beside the board to (0, 0)";
    // The walk begins while the mouse is still sliding in, so (0, 0) is listed too. The comparison
    // is exact, so the span must end before one more tile is reached.
    EXPECT_EQ(g.Walk(0, 4.0f), Cells({{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {3, 2}, {4, 2}}))
        << "down at the arrow; at the edge Lefty turns Down -> Right";
    // On (4, 2) the way Right is off the board, so Lefty has already turned Right -> Up while
    // still standing on that tile.
    EXPECT_EQ(g.level.Mice()[0].MovingDirection(), Direction::Up);
}

TEST(CatMouseWalk, WallsAndArrowsIntoWallsTurnEachMouseByItsOwnRule)
{
    Sketch b;
    b.board = R"([".....", ".....", "....."])";
    b.walls = R"([{"col": 2, "row": 1, "side": "Right"}])";
    b.lefty = R"({"name": "Lefty", "turnsLeft": true, "enter": {"col": 0, "row": 1}, "direction": "Right"})";
    b.righty = R"({"name": "Righty", "turnsLeft": false, "enter": {"col": 0, "row": 1}, "direction": "Right"})";
    {
        Game g(b);
        g.level.StartLevel();
        const auto lefty = g.Walk(0, 2.6f);
        EXPECT_EQ(Text(lefty), Text(Cells({{0, 1}, {1, 1}, {2, 1}, {2, 0}}))) << "Lefty turns Right -> Up at the wall";
    }
    {
        Game g(b);
        g.level.StartLevel();
        EXPECT_EQ(Text(g.Walk(1, 2.6f)), Text(Cells({{0, 1}, {1, 1}, {2, 1}, {2, 2}}))) << "Righty turns Right -> Down";
    }
    {
        // An arrow pointing into the wall: the mouse turns at once by its rule.
        b.arrows = R"([{"slot": 0, "owner": "Ally", "symbol": "A", "direction": "Right"}])";
        // Replaces the wall used by the two games above. Those games parsed the sketch when they
        // were built, so changing it here affects only the next one.
        b.walls = R"([{"col": 1, "row": 1, "side": "Right"}])";
        b.lefty = R"({"name": "Lefty", "turnsLeft": true, "enter": {"col": 1, "row": 0}, "direction": "Down"})";
        Game g(b);
        g.Place(0, 1, 1);
        g.level.StartLevel();
        // The arrow on (1, 1) sets Right, the wall refuses it, and a left turn from Right is Up,
        // so the mouse goes back to (1, 0). There Up leaves the board and the next left turn gives
        // Left, to (0, 0).
        EXPECT_EQ(Text(g.Walk(0, 2.8f)), Text(Cells({{1, 0}, {1, 1}, {1, 0}, {0, 0}})))
            << "Right blocked -> Up, then at the edge Up -> Left";
    }
}

TEST(CatMouseWalk, OpenersOpenDoorsBeforeTheNextTileAndResetClosesThem)
{
    Sketch b;
    b.board = R"(["O...."])";
    // The opener lies on the very tile the door closes off. If doors opened only after the mouse
    // had chosen its next tile, it would be turned away here.
    b.doors = R"([{"col": 0, "row": 0, "side": "Right", "opener": {"col": 0, "row": 0}}])";
    Game g(b);
    Events events;
    g.level.SetObserver(&events);
    ASSERT_EQ(g.level.GetBoard().Walls().size(), 1u);
    g.level.StartLevel();
    EXPECT_EQ(Text(g.Walk(0, 3.0f)), Text(Cells({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}})))
        << "the opener under the door opens it before the mouse looks for its next tile";
    EXPECT_FALSE(g.level.GetBoard().Walls()[0].IsBlocking());
    // Both mice enter on the opener's tile, so the door is triggered twice but reported once.
    EXPECT_EQ(events.Count("door0:open"), 1) << "the second mouse finds it open";
    g.level.ResetLevel();
    EXPECT_TRUE(g.level.GetBoard().Walls()[0].IsBlocking());
    // A reset mouse stands on no tile, and its direction goes back to the one it enters with.
    EXPECT_EQ(g.level.Mice()[0].CurrentTile(), -1);
    EXPECT_EQ(g.level.Mice()[0].MovingDirection(), Direction::Right);
}

TEST(CatMouseWalk, AClosedDoorBlocksLikeAWall)
{
    Sketch b;
    b.board = R"(["....O"])";
    // The opener lies behind the door and both mice enter in front of it, so neither can reach it
    // and the door stays shut.
    b.doors = R"([{"col": 1, "row": 0, "side": "Right", "opener": {"col": 4, "row": 0}}])";
    Game g(b);
    g.level.StartLevel();
    const auto walk = g.Walk(0, 4.0f);
    // Stops the test when the walk is too short, since the lines below index up to walk[2].
    ASSERT_GE(walk.size(), 3u);
    EXPECT_EQ(walk[1], (Cell{1, 0}));
    // One turn is not enough in a single row: Right is blocked, Up has no tile, and the second
    // left turn gives Left.
    EXPECT_EQ(walk[2], (Cell{0, 0})) << "turned back at the door: " << Text(walk);
}

TEST(CatMouseWalk, AFallShowsTheMouseInTheHoleUntilTheLevelIsReset)
{
    Sketch b;
    b.board = R"(["..H.."])";
    Game g(b);
    g.level.StartLevel();
    g.RunFor(1.6f); // beside -> (0,0) -> (1,0) -> (2,0): the fall starts at 1.5 s
    const int hole = g.TileAt(2, 0);
    // The reference is read again after more frames and after the reset, so the level must keep
    // its mice in the same storage and reset them in place.
    const auto& lefty = g.level.Mice()[0];
    EXPECT_EQ(lefty.HoleFellInto(), hole);
    EXPECT_EQ(lefty.GetPhase(), Mouse::Phase::Falling);
    // The tile is marked only once the fall is over. During Falling the mouse already has its
    // hole, but the hole does not show it yet.
    EXPECT_FALSE(g.level.GetBoard().Tiles()[static_cast<std::size_t>(hole)].mouseInside);
    g.RunFor(0.6f);
    EXPECT_EQ(lefty.GetPhase(), Mouse::Phase::InHole);
    EXPECT_TRUE(g.level.GetBoard().Tiles()[static_cast<std::size_t>(hole)].mouseInside);
    g.RunFor(2.0f);
    EXPECT_EQ(lefty.CurrentTile(), hole) << "a fallen mouse stays in its hole";
    g.level.ResetLevel();
    EXPECT_FALSE(g.level.GetBoard().Tiles()[static_cast<std::size_t>(hole)].mouseInside);
    EXPECT_EQ(lefty.GetPhase(), Mouse::Phase::Waiting);
    EXPECT_EQ(lefty.Position(), (Vec2{-1.0f, 0.0f})) << "back beside the board";
}

TEST(CatMouseLevel, TheSecondMouseOnAGoalClearsTheLevelOnce)
{
    Sketch b;
    b.board = R"(["..G.G"])";
    b.righty = R"({"name": "Righty", "turnsLeft": false, "enter": {"col": 3, "row": 0}, "direction": "Right"})";
    Game g(b);
    g.level.StartLevel();
    // Righty needs two moves, onto (3, 0) and (4, 0), and is done after 1.0 s. Lefty needs three
    // to reach (2, 0), so at 1.2 s it is still on its way.
    g.RunFor(1.2f);
    EXPECT_EQ(g.level.MiceFinished(), 1) << "Righty is on (4,0)";
    EXPECT_TRUE(g.outbox.levels.empty()) << "the first mouse on a goal sends nothing";
    // A resume (after a level-cleared screen) restarts the walks: Righty
    // arrives on its goal again and must not count twice.
    g.level.Resume();
    g.RunFor(0.2f);
    EXPECT_EQ(g.level.MiceFinished(), 1);
    EXPECT_FALSE(g.level.Finished());
    g.RunFor(2.0f);
    EXPECT_TRUE(g.level.Finished());
    // The 3 is the nextLevel written by Sketch::Parse, and the single entry shows the request was
    // sent once.
    EXPECT_EQ(g.outbox.levels, std::vector<int>{3});
    // Finished: start, reset, cursor moves and arrow keys are ignored.
    g.level.ResetLevel();
    g.level.StartLevel();
    g.level.MoveCursor(Direction::Right);
    // The key still reports true on a finished level, although no arrow request follows, as the
    // empty outbox below shows.
    EXPECT_TRUE(g.level.CursorAction(Symbol::A));
    g.RunFor(1.0f);
    // Had the reset or the start taken effect, the mouse would have left this phase during the
    // second just run.
    EXPECT_EQ(g.level.Mice()[0].GetPhase(), Mouse::Phase::OnGoal);
    EXPECT_TRUE(g.outbox.cursors.empty());
    EXPECT_TRUE(g.outbox.arrows.empty());
    EXPECT_EQ(g.outbox.levels.size(), 1u);
}

TEST(CatMouseCursor, MovesOnlyThroughTheRoomAndPassesWalls)
{
    Sketch b;
    b.board = R"(["...", "..."])";
    b.walls = R"([{"col": 0, "row": 0, "side": "Right"}])";
    Game g(b);
    g.level.MoveCursor(Direction::Left);
    g.level.MoveCursor(Direction::Up);
    EXPECT_TRUE(g.outbox.cursors.empty()) << "at the edge: nothing sent";
    g.level.MoveCursor(Direction::Right);
    ASSERT_EQ(g.outbox.cursors.size(), 1u);
    EXPECT_EQ(g.outbox.cursors[0], (std::pair{g.TileAt(1, 0), true})) << "over the wall, as Ally's cursor1";
    // Sending a request leaves the local cursor alone, so it still stands on its starting tile
    // here.
    EXPECT_EQ(g.level.MyCursor().activeTile, g.TileAt(0, 0)) << "it moves when the state comes back";
    g.level.UpdateCursor("4", Detective::Ally);
    EXPECT_EQ(g.level.MyCursor().activeTile, 4);
    // For a cursor -1 is no valid place and is ignored, unlike an arrow record, where -1 means
    // home.
    g.level.UpdateCursor("-1", Detective::Ally);
    g.level.UpdateCursor("x", Detective::Ally);
    EXPECT_EQ(g.level.MyCursor().activeTile, 4) << "a record that names no tile leaves the cursor";
    g.level.UpdateCursor("2", Detective::OldDog);
    EXPECT_EQ(g.level.CursorOf(Detective::OldDog).activeTile, 2);
}

TEST(CatMouseCursor, ArrowKeysPlaceReturnOrRefuse)
{
    Sketch b;
    b.board = R"(["..G"])";
    b.arrows = R"([{"slot": 1, "owner": "Ally", "symbol": "A", "direction": "Down"},
                   {"slot": 2, "owner": "OldDog", "symbol": "A", "direction": "Up"}])";
    Game g(b);
    EXPECT_FALSE(g.level.CursorAction(Symbol::B)) << "Ally has no B arrow";
    EXPECT_TRUE(g.level.CursorAction(Symbol::A));
    EXPECT_EQ(g.outbox.arrows.back(), (std::pair{1, 0})) << "her A arrow (slot 1) onto the cursor's tile";
    g.level.ApplyArrowRecord(1, "0");
    // Arrows() follows the order of the level file, so slot 1 is entry 0 here, while
    // ApplyArrowRecord above takes the slot.
    EXPECT_TRUE(g.level.Arrows()[0].greyCopyShown);
    EXPECT_TRUE(g.level.CursorAction(Symbol::A));
    EXPECT_EQ(g.outbox.arrows.back(), (std::pair{1, -1})) << "on her own arrow: home";
    g.level.ApplyArrowRecord(2, "1");
    g.level.UpdateCursor("1", Detective::Ally);
    // Her own arrow is on tile 0 and could be moved, but a tile held by the partner's arrow
    // refuses it.
    EXPECT_FALSE(g.level.CursorAction(Symbol::A)) << "the partner's arrow lies there";
    g.level.UpdateCursor("2", Detective::Ally);
    EXPECT_FALSE(g.level.CursorAction(Symbol::A)) << "a goal takes no arrow";
    g.level.UpdateCursor("0", Detective::Ally);
    g.level.ApplyArrowRecord(1, "-1");
    EXPECT_FALSE(g.level.Arrows()[0].greyCopyShown);
    EXPECT_EQ(g.level.Arrows()[0].tile, -1);
}

// Two arrows of one key in one player's hands (the bonus level played on one
// screen): the key puts the first one still at home down, takes the one under
// the cursor home, and moves the first when none is at home.
TEST(CatMouseCursor, TwoArrowsOfOneKeyGoDownInTurnAndComeHomeFromUnderTheCursor)
{
    Sketch b;
    b.board = R"(["...."])";
    b.arrows = R"([{"slot": 0, "owner": "Ally", "symbol": "A", "direction": "Down"},
                   {"slot": 2, "owner": "OldDog", "symbol": "A", "direction": "Up"}])";
    // As the bonus level is made for one screen: every arrow the local detective's.
    LevelTemplate solo = b.Parse().level;
    // The owner is changed after parsing, so one player holds two A arrows that the sketch lists
    // under two owners.
    for (auto& arrow : solo.arrows) arrow.owner = Detective::Ally;
    Outbox outbox;
    Level level(solo, Detective::Ally, outbox);
    // A refusal has to end the test here, because back() on an empty vector is undefined.
    ASSERT_TRUE(level.CursorAction(Symbol::A));
    EXPECT_EQ(outbox.arrows.back(), (std::pair{0, 0}));
    level.ApplyArrowRecord(0, "0");
    level.UpdateCursor("1", Detective::Ally);
    ASSERT_TRUE(level.CursorAction(Symbol::A));
    EXPECT_EQ(outbox.arrows.back(), (std::pair{2, 1})) << "the second, still at home, not the first moved";
    level.ApplyArrowRecord(2, "1");
    level.UpdateCursor("3", Detective::Ally);
    ASSERT_TRUE(level.CursorAction(Symbol::A));
    EXPECT_EQ(outbox.arrows.back(), (std::pair{0, 3})) << "none at home: the first moves";
    // The move to tile 3 was only requested and never fed back, so slot 0 still lies on tile 0 and
    // slot 2 on tile 1, now under the cursor.
    level.UpdateCursor("1", Detective::Ally);
    ASSERT_TRUE(level.CursorAction(Symbol::A));
    EXPECT_EQ(outbox.arrows.back(), (std::pair{2, -1})) << "the one under the cursor goes home";
}

TEST(CatMouseArrows, RecordsTheBoardCannotHoldAreSettledTheSameOnEveryClient)
{
    Sketch b;
    b.board = R"(["..G"])";
    b.arrows = R"([{"slot": 0, "owner": "Ally", "symbol": "A", "direction": "Down"},
                   {"slot": 3, "owner": "OldDog", "symbol": "A", "direction": "Up"}])";
    // The two games differ in the local detective, so the checks also show that the outcome does
    // not depend on who is playing.
    Game first(b), second(b, Detective::OldDog);
    // Both pressed at once: the room names tile 1 for both, in either order.
    first.level.ApplyArrowRecord(0, "1");
    first.level.ApplyArrowRecord(3, "1");
    second.level.ApplyArrowRecord(3, "1");
    second.level.ApplyArrowRecord(0, "1");
    // A tile holds the position in Arrows(), not the slot: 0 is slot 0 and 1 is slot 3. With both
    // arrows on one tile the earlier entry shows, whichever record came last.
    EXPECT_EQ(first.level.GetBoard().Tiles()[1].arrow, 0);
    EXPECT_EQ(second.level.GetBoard().Tiles()[1].arrow, 0);
    first.level.ApplyArrowRecord(0, "-1");
    // The covered arrow kept its own record of tile 1, so it appears as soon as the other goes
    // home.
    EXPECT_EQ(first.level.GetBoard().Tiles()[1].arrow, 1) << "the other arrow still lies there";
    // A goal takes no arrow, whatever the room says.
    first.level.ApplyArrowRecord(3, "2");
    // A record naming a goal counts as home. The arrow also leaves tile 1, its earlier place,
    // instead of staying there.
    EXPECT_EQ(first.level.Arrows()[1].tile, -1);
    EXPECT_EQ(first.level.GetBoard().Tiles()[2].arrow, -1);
    EXPECT_EQ(first.level.GetBoard().Tiles()[1].arrow, -1);
}

} // namespace
} // namespace Brindlecove::Level1::CatMouse
