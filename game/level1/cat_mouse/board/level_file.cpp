// SPDX-License-Identifier: MIT
#include "game/level1/cat_mouse/board/level_file.hpp"

#include "schema/level1_data/puzzle_data.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <set>
#include <utility>

namespace Brindlecove::Level1::CatMouse {

using nlohmann::json;

namespace {

// Turns a level's JSON text into a LevelFile, or into a fault in words. ParseLevelFile hands the
// JSON tree to Reader, which fills the level section by section and goes through Fields for typed
// reads. Fields keeps the first fault and answers later reads with nothing, so a method can read
// several values and test them together. The sections build on each other: the board comes first,
// openers, mice and cursors are resolved to its tiles, and the solution refers to the arrows. The
// limits on slots, tiles and levels come from separate puzzle data.
std::string Quote(std::string_view s) { return "\"" + std::string(s) + "\""; }

// An empty path stands for the root, so the key "name" stays as it is, while "solution" and
// "arrows" give solution.arrows.
std::string Join(std::string_view path, std::string_view key)
{
    return path.empty() ? std::string(key) : std::string(path) + "." + std::string(key);
}

std::string CellText(Cell c) { return "(" + std::to_string(c.col) + ", " + std::to_string(c.row) + ")"; }

std::optional<TileKind> KindOf(char c)
{
    switch (c) {
    case '.': return TileKind::Tile;
    case 'G': return TileKind::Goal;
    case 'H': return TileKind::Hole;
    case 'O': return TileKind::DoorOpener;
    default: return std::nullopt;
    }
}

std::optional<Viewer> ParseViewer(std::string_view s)
{
    if (s == "Both") return Viewer::Both;
    if (s == "Ally") return Viewer::Ally;
    if (s == "OldDog") return Viewer::OldDog;
    return std::nullopt;
}

// World y grows upwards, so Down is negative here, in line with CellPosition, where a higher row
// lies lower.
Vec2 Step(Direction d) noexcept
{
    switch (d) {
    case Direction::Left: return {-1.0f, 0.0f};
    case Direction::Right: return {1.0f, 0.0f};
    case Direction::Down: return {0.0f, -1.0f};
    case Direction::Up: return {0.0f, 1.0f};
    case Direction::None: break;
    }
    return {};
}

// Typed access that keeps the first fault in words; every read after a
// fault returns nothing, so a caller may stop at its next check.
class Fields {
public:
    [[nodiscard]] bool Failed() const noexcept { return !fault.empty(); }
    // Returns false so that a method returning bool can report and leave in one statement; the
    // others use a comma expression to return null or nullopt. A second fault is dropped, which
    // keeps the cause and not what followed from it.
    bool Fail(std::string text)
    {
        if (fault.empty()) fault = std::move(text);
        return false;
    }

    // The base of the typed reads: its check of Failed() is what stops them after a fault. The
    // pointer goes into the JSON tree and holds as long as the tree does.
    const json* Key(const json& object, std::string_view path, std::string_view key)
    {
        if (Failed()) return nullptr;
        const auto it = object.find(std::string(key));
        if (it == object.end()) {
            Fail("missing key " + Quote(Join(path, key)));
            return nullptr;
        }
        return &*it;
    }

    const json* Object(const json& object, std::string_view path, std::string_view key)
    {
        const json* v = Key(object, path, key);
        if (v != nullptr && !v->is_object()) return Fail(Quote(Join(path, key)) + " must be an object"), nullptr;
        return v;
    }

    const json* Array(const json& object, std::string_view path, std::string_view key)
    {
        const json* v = Key(object, path, key);
        if (v != nullptr && !v->is_array()) return Fail(Quote(Join(path, key)) + " must be an array"), nullptr;
        return v;
    }

    std::optional<int> Int(const json& object, std::string_view path, std::string_view key)
    {
        const json* v = Key(object, path, key);
        if (v == nullptr) return std::nullopt;
        if (!v->is_number_integer()) return Fail(Quote(Join(path, key)) + " must be a whole number"), std::nullopt;
        const auto value = v->get<long long>();
        // Checked as long long before the cast, so 5000000000 is refused and not cut down to an
        // int. Tighter limits are up to the caller.
        if (value < -1000000 || value > 1000000) return Fail(Quote(Join(path, key)) + " is out of range"), std::nullopt;
        return static_cast<int>(value);
    }

    std::optional<float> Number(const json& object, std::string_view path, std::string_view key)
    {
        const json* v = Key(object, path, key);
        if (v == nullptr) return std::nullopt;
        if (!v->is_number()) return Fail(Quote(Join(path, key)) + " must be a number"), std::nullopt;
        return v->get<float>();
    }

    std::optional<bool> Bool(const json& object, std::string_view path, std::string_view key)
    {
        const json* v = Key(object, path, key);
        if (v == nullptr) return std::nullopt;
        if (!v->is_boolean()) return Fail(Quote(Join(path, key)) + " must be true or false"), std::nullopt;
        return v->get<bool>();
    }

    std::optional<std::string> Text(const json& object, std::string_view path, std::string_view key)
    {
        const json* v = Key(object, path, key);
        if (v == nullptr) return std::nullopt;
        if (!v->is_string()) return Fail(Quote(Join(path, key)) + " must be a string"), std::nullopt;
        return v->get<std::string>();
    }

    // Direction by name; "None" is no direction a level can give.
    std::optional<Direction> Dir(const json& object, std::string_view path, std::string_view key)
    {
        const auto name = Text(object, path, key);
        if (!name) return std::nullopt;
        const auto d = ParseBoardDirection(*name);
        if (!d) return Fail(Quote(Join(path, key)) + " must be Left, Right, Up or Down"), std::nullopt;
        return d;
    }

    // Catches misspelt keys that would otherwise leave an optional value at its default unnoticed.
    // A "comment" key is let through, whatever it holds.
    bool OnlyKeys(const json& object, std::string_view path, std::initializer_list<std::string_view> keys)
    {
        if (Failed()) return false;
        for (const auto& [key, value] : object.items()) {
            if (key == "comment") continue;
            if (std::find(keys.begin(), keys.end(), key) == keys.end()) return Fail("unknown key " + Quote(Join(path, key)));
        }
        return true;
    }

    std::string fault;
};

class Reader {
public:
    // Keeps references, so the JSON tree, the limits and the output must outlive the reader. The
    // output is filled along the way and may be half done after a fault.
    Reader(const json& root, const CatMouseLimits& limits, LevelFile& out) : _root(root), _limits(limits), _out(out) {}

    // False with Fault() filled at the first fault.
    bool Read()
    {
        if (!_root.is_object()) return _f.Fail("the file must hold one JSON object");
        // The name, bonus flag and index come first so that ParseLevelFile can label a fault found
        // further on.
        const auto name = _f.Text(_root, "", "name");
        if (!name) return false;
        _out.name = *name;
        if (_root.contains("bonus")) {
            const auto bonus = _f.Bool(_root, "", "bonus");
            if (!bonus) return false;
            _out.bonus = *bonus;
        }
        if (_out.bonus) {
            if (_root.contains("level")) return _f.Fail("a bonus level has no \"level\" index");
        } else {
            const auto index = _f.Int(_root, "", "level");
            if (!index) return false;
            _out.index = *index;
            if (_out.index < 0 || _out.index >= _limits.maxLevel)
                return _f.Fail("\"level\" " + std::to_string(_out.index) + " is outside 0.." + std::to_string(_limits.maxLevel - 1));
        }
        if (!_f.OnlyKeys(_root, "", {"name", "level", "bonus", "nextLevel", "tileSize", "moveTime", "board", "walls", "doors",
                                     "arrows", "mice", "cursors", "seenBy", "solution"}))
            return false;
        auto& t = _out.level;
        const auto next = _f.Int(_root, "", "nextLevel");
        if (!next) return false;
        t.nextLevelIndex = *next;
        // The upper end is included here but not for "level": with maxLevel 6, levels run from 0
        // to 5 but the next one may be 6, which is past the last.
        if (t.nextLevelIndex < 0 || t.nextLevelIndex > _limits.maxLevel)
            return _f.Fail("\"nextLevel\" " + std::to_string(t.nextLevelIndex) + " is outside 0.." + std::to_string(_limits.maxLevel));
        if (_root.contains("tileSize")) {
            const auto size = _f.Number(_root, "", "tileSize");
            if (!size) return false;
            t.tileSize = *size;
        }
        // Below half a unit the 0.12-unit position tolerance could match a
        // wall to the wrong tile (walls stand half a tile from a centre).
        if (!(t.tileSize >= 0.5f && t.tileSize <= 4.0f)) return _f.Fail("\"tileSize\" must be between 0.5 and 4 world units");
        if (_root.contains("moveTime")) {
            const auto moveTime = _f.Number(_root, "", "moveTime");
            if (!moveTime) return false;
            _moveTime = *moveTime;
        }
        // Written as a negated range so that a NaN, which fails both comparisons, is refused as
        // well.
        if (!(_moveTime >= 0.05f && _moveTime <= 5.0f)) return _f.Fail("\"moveTime\" must be between 0.05 and 5 seconds");
        // The order matters. The board gives the tiles that the others look up by cell, and the
        // solution looks up its slots among the arrows. Walls and doors go into one shared list,
        // the doors after the walls. The chain stops at the first section that fails.
        return ReadBoard() && ReadWalls("walls", false) && ReadWalls("doors", true) && ReadArrows() && ReadMice() &&
               ReadCursors() && ReadVisibility() && ReadSolution();
    }

    [[nodiscard]] const std::string& Fault() const noexcept { return _f.fault; }

private:
    // Tiles get their index in reading order, with gaps left out. For the rows ". G" and "..." the
    // tile at column 2 of row 0 has index 1, and the one at column 0 of row 1 has index 2.
    // Openers, mice and cursors are looked up by this index, so a tile must keep its place in the
    // list once they are read.
    bool ReadBoard()
    {
        const json* rows = _f.Array(_root, "", "board");
        if (rows == nullptr) return false;
        if (rows->empty()) return _f.Fail("\"board\" has no rows");
        auto& t = _out.level;
        for (std::size_t r = 0; r < rows->size(); ++r) {
            const std::string path = "board[" + std::to_string(r) + "]";
            if (!(*rows)[r].is_string()) return _f.Fail(Quote(path) + " must be a string");
            const auto line = (*rows)[r].get<std::string>();
            if (r == 0) _out.width = static_cast<int>(line.size());
            if (static_cast<int>(line.size()) != _out.width)
                return _f.Fail(Quote(path) + " is " + std::to_string(line.size()) + " wide, row 0 is " + std::to_string(_out.width));
            for (std::size_t c = 0; c < line.size(); ++c) {
                if (line[c] == ' ') continue;
                const Cell cell{static_cast<int>(c), static_cast<int>(r)};
                const auto kind = KindOf(line[c]);
                if (!kind)
                    return _f.Fail("unknown tile kind '" + std::string(1, line[c]) + "' at " + CellText(cell) +
                                   " (tiles are . G H O, a gap is a space)");
                TileTemplate tile;
                tile.kind = *kind;
                tile.cell = cell;
                tile.position = CellPosition(cell, t.tileSize);
                t.tiles.push_back(tile);
            }
        }
        _out.height = static_cast<int>(rows->size());
        if (_out.width == 0) return _f.Fail("\"board\" rows are empty");
        // Indices start at 0, so with maxTileIndex 9 a board may have ten tiles.
        if (static_cast<int>(t.tiles.size()) > _limits.maxTileIndex + 1)
            return _f.Fail("the board has " + std::to_string(t.tiles.size()) + " tiles; tile indices stop at " +
                           std::to_string(_limits.maxTileIndex));
        return true;
    }

    // A null object means that the read which should have given it failed and has recorded its
    // fault, so nothing is added. Width and height must be set by then, which ReadBoard does.
    std::optional<Cell> ReadCell(const json* object, const std::string& path)
    {
        if (object == nullptr) return std::nullopt;
        if (!object->is_object()) return _f.Fail(Quote(path) + " must be an object with \"col\" and \"row\""), std::nullopt;
        const auto col = _f.Int(*object, path, "col");
        const auto row = _f.Int(*object, path, "row");
        if (!col || !row) return std::nullopt;
        const Cell c{*col, *row};
        if (c.col < 0 || c.row < 0 || c.col >= _out.width || c.row >= _out.height)
            return _f.Fail(path + " " + CellText(c) + " is off the " + std::to_string(_out.width) + "x" +
                           std::to_string(_out.height) + " board"),
                   std::nullopt;
        return c;
    }

    // A cell that must hold a tile: its position in the tile list.
    std::optional<int> ReadTile(const json* object, const std::string& path)
    {
        const auto c = ReadCell(object, path);
        if (!c) return std::nullopt;
        const auto& tiles = _out.level.tiles;
        // A cell inside the board can still be a gap, which has no entry in the list; the search
        // then runs out and the fault says so.
        for (std::size_t i = 0; i < tiles.size(); ++i)
            if (tiles[i].cell == *c) return static_cast<int>(i);
        return _f.Fail(path + " " + CellText(*c) + " is a gap, not a tile"), std::nullopt;
    }

    // Serves both lists, as walls and doors share t.walls and differ in the door flag and the
    // opener. An absent key is accepted and means there are none.
    bool ReadWalls(std::string_view key, bool doors)
    {
        if (!_root.contains(std::string(key))) return true;
        const json* list = _f.Array(_root, "", key);
        if (list == nullptr) return false;
        auto& t = _out.level;
        for (std::size_t i = 0; i < list->size(); ++i) {
            const std::string path = std::string(key) + "[" + std::to_string(i) + "]";
            const json& w = (*list)[i];
            // Comes before OnlyKeys because it checks that w is an object.
            const auto tile = ReadTile(&w, path);
            if (!tile) return false;
            if (!(doors ? _f.OnlyKeys(w, path, {"col", "row", "side", "opener"}) : _f.OnlyKeys(w, path, {"col", "row", "side"})))
                return false;
            const auto side = _f.Dir(w, path, "side");
            if (!side) return false;
            // A wall stands on the edge, half a tile from the centre. With tile size 1, the tile
            // at (2, 1) has its centre at (2, -1), and its Down side lies at (2, -1.5).
            const Vec2 centre = t.tiles[static_cast<std::size_t>(*tile)].position;
            const Vec2 step = Step(*side);
            const Vec2 at{centre.x + step.x * t.tileSize / 2.0f, centre.y + step.y * t.tileSize / 2.0f};
            // One edge can be named from two tiles: with tile size 1, Up from (2, 2) gives (2,
            // -1.5), the same place as Down from (2, 1). Doors are compared with the walls read
            // before them, so the two can't share an edge either.
            for (const auto& other : t.walls)
                if (other.position == at) return _f.Fail(path + " stands where another wall or door already stands");
            t.walls.push_back(WallTemplate{at, doors});
            if (!doors) continue;
            const auto opener = ReadTile(_f.Object(w, path, "opener"), path + ".opener");
            if (!opener) return false;
            auto& o = t.tiles[static_cast<std::size_t>(*opener)];
            if (o.kind != TileKind::DoorOpener)
                return _f.Fail(path + ".opener " + CellText(o.cell) + " is a " + std::string(ToName(o.kind)) +
                               ", not a door opener (O)");
            // An opener stores one door index, so a second door would overwrite the first.
            if (o.door >= 0) return _f.Fail(path + ".opener " + CellText(o.cell) + " already opens another door");
            o.door = static_cast<int>(t.walls.size()) - 1;
        }
        return true;
    }

    bool ReadArrows()
    {
        const json* list = _f.Array(_root, "", "arrows");
        if (list == nullptr) return false;
        if (static_cast<int>(list->size()) > _limits.arrowCount)
            return _f.Fail("the level has " + std::to_string(list->size()) + " arrows; the room has " +
                           std::to_string(_limits.arrowCount) + " arrow slots");
        // Slots are unique, and so are pairs of owner and symbol. With two owners and two symbols
        // that leaves at most four arrows, two per detective, however many slots the room has.
        std::set<int> slots;
        std::set<std::pair<int, int>> ownSymbols;
        for (std::size_t i = 0; i < list->size(); ++i) {
            const std::string path = "arrows[" + std::to_string(i) + "]";
            const json& a = (*list)[i];
            if (!a.is_object()) return _f.Fail(Quote(path) + " must be an object");
            if (!_f.OnlyKeys(a, path, {"slot", "owner", "symbol", "direction", "greyCopy"})) return false;
            ArrowTemplate arrow;
            const auto slot = _f.Int(a, path, "slot");
            if (!slot) return false;
            arrow.index = *slot;
            if (arrow.index < 0 || arrow.index >= _limits.arrowCount)
                return _f.Fail(path + ".slot " + std::to_string(arrow.index) + " is outside the room's slots 0.." +
                               std::to_string(_limits.arrowCount - 1));
            if (!slots.insert(arrow.index).second) return _f.Fail(path + ".slot " + std::to_string(arrow.index) + " is used twice");
            const auto ownerName = _f.Text(a, path, "owner");
            if (!ownerName) return false;
            const auto owner = ParseDetective(*ownerName);
            if (!owner) return _f.Fail(Quote(path + ".owner") + " must be Ally or OldDog");
            arrow.owner = *owner;
            // Ally's arrows in the lower half of the slots, OldDog's in the
            // upper: the room can then refuse a move of the partner's arrow.
            const int half = _limits.arrowCount / 2;
            // True when the half and the owner don't match. With four slots half is 2: slot 1 for
            // Ally passes, slot 2 for Ally is refused. An odd count gives OldDog the extra slot.
            if ((arrow.index < half) != (arrow.owner == Detective::Ally))
                return _f.Fail(path + ".slot " + std::to_string(arrow.index) + " is not " + std::string(ToName(arrow.owner)) +
                               "'s (Ally's slots are 0.." + std::to_string(half - 1) + ", OldDog's " + std::to_string(half) +
                               ".." + std::to_string(_limits.arrowCount - 1) + ")");
            const auto symbol = _f.Text(a, path, "symbol");
            if (!symbol) return false;
            if (*symbol != "A" && *symbol != "B") return _f.Fail(Quote(path + ".symbol") + " must be A or B");
            arrow.symbol = *symbol == "A" ? Symbol::A : Symbol::B;
            if (!ownSymbols.insert({static_cast<int>(arrow.owner), static_cast<int>(arrow.symbol)}).second)
                return _f.Fail(path + ": " + std::string(ToName(arrow.owner)) + " already has an arrow " + *symbol +
                               " (one key per arrow)");
            const auto direction = _f.Dir(a, path, "direction");
            if (!direction) return false;
            arrow.direction = *direction;
            if (a.contains("greyCopy")) {
                const auto grey = _f.Bool(a, path, "greyCopy");
                if (!grey) return false;
                arrow.hasGreyCopy = *grey;
            }
            _out.level.arrows.push_back(arrow);
        }
        return true;
    }

    bool ReadMice()
    {
        const json* list = _f.Array(_root, "", "mice");
        if (list == nullptr) return false;
        // The loop below fills exactly two places and a Level holds a fixed pair of mice, so
        // another count is refused.
        if (list->size() != 2) return _f.Fail("\"mice\" must list exactly two mice");
        auto& t = _out.level;
        for (std::size_t i = 0; i < 2; ++i) {
            const std::string path = "mice[" + std::to_string(i) + "]";
            const json& m = (*list)[i];
            if (!m.is_object()) return _f.Fail(Quote(path) + " must be an object");
            if (!_f.OnlyKeys(m, path, {"name", "turnsLeft", "enter", "direction"})) return false;
            const auto name = _f.Text(m, path, "name");
            const auto turnsLeft = _f.Bool(m, path, "turnsLeft");
            const auto direction = _f.Dir(m, path, "direction");
            const auto entry = ReadTile(_f.Key(m, path, "enter"), path + ".enter");
            // The four reads are tested together; the fault kept is that of the first one that
            // failed, in the order above.
            if (!name || !turnsLeft || !direction || !entry) return false;
            MouseTemplate mouse;
            mouse.name = *name;
            mouse.turnsLeft = *turnsLeft;
            mouse.movingDirection = *direction;
            mouse.nextTile = *entry;
            // It waits one tile before its entry, beside the board.
            const Vec2 at = t.tiles[static_cast<std::size_t>(*entry)].position;
            const Vec2 step = Step(*direction);
            mouse.startPosition = {at.x - step.x * t.tileSize, at.y - step.y * t.tileSize};
            mouse.moveTime = _moveTime;
            t.mice[i] = mouse;
        }
        return true;
    }

    // Both cursors need a start tile, even on a bonus level. PlaySolution begins its cursor paths
    // from these tiles.
    bool ReadCursors()
    {
        const json* c = _f.Object(_root, "", "cursors");
        if (c == nullptr || !_f.OnlyKeys(*c, "cursors", {"Ally", "OldDog"})) return false;
        const auto ally = ReadTile(_f.Key(*c, "cursors", "Ally"), "cursors.Ally");
        const auto oldDog = ReadTile(_f.Key(*c, "cursors", "OldDog"), "cursors.OldDog");
        if (!ally || !oldDog) return false;
        _out.level.cursorAllyTile = *ally;
        _out.level.cursorOldDogTile = *oldDog;
        return true;
    }

    // Elements left out keep the default they have in visibility, but the "seenBy" object itself
    // must be there, even if it is empty.
    bool ReadVisibility()
    {
        const json* s = _f.Object(_root, "", "seenBy");
        if (s == nullptr) return false;
        for (const auto& [key, value] : s->items()) {
            if (key == "comment") continue;
            int element = -1;
            for (int e = 0; e < static_cast<int>(Element::Count); ++e)
                if (ToName(static_cast<Element>(e)) == key) element = e;
            if (element < 0) return _f.Fail("unknown key " + Quote("seenBy." + key) + " (Goal, Hole, DoorOpener, Wall, Door)");
            // A value of the wrong type becomes nullopt and gets the same fault as an unknown
            // viewer name. Without the test, get would throw.
            const auto viewer = value.is_string() ? ParseViewer(value.get<std::string>()) : std::nullopt;
            if (!viewer) return _f.Fail(Quote("seenBy." + key) + " must be Ally, OldDog or Both");
            _out.visibility.seenBy[element] = *viewer;
        }
        return true;
    }

    // Compares the recorded solution with the level but doesn't play it. An empty arrow list
    // passes here; CheckLevel is what asks for arrows from both detectives.
    bool ReadSolution()
    {
        const json* s = _f.Object(_root, "", "solution");
        if (s == nullptr || !_f.OnlyKeys(*s, "solution", {"arrows", "start"})) return false;
        const auto start = _f.Bool(*s, "solution", "start");
        if (!start) return false;
        if (!*start) return _f.Fail("\"solution.start\" must be true: a solution ends by starting the level");
        const json* list = _f.Array(*s, "solution", "arrows");
        if (list == nullptr) return false;
        std::set<int> placed;
        for (std::size_t i = 0; i < list->size(); ++i) {
            const std::string path = "solution.arrows[" + std::to_string(i) + "]";
            const json& p = (*list)[i];
            if (!p.is_object()) return _f.Fail(Quote(path) + " must be an object");
            if (!_f.OnlyKeys(p, path, {"slot", "col", "row"})) return false;
            const auto slot = _f.Int(p, path, "slot");
            if (!slot) return false;
            const auto& arrows = _out.level.arrows;
            if (std::none_of(arrows.begin(), arrows.end(), [&](const ArrowTemplate& a) { return a.index == *slot; }))
                return _f.Fail(path + ".slot " + std::to_string(*slot) + " is no arrow of this level");
            if (!placed.insert(*slot).second) return _f.Fail(path + " places arrow " + std::to_string(*slot) + " a second time");
            const auto tile = ReadTile(&p, path);
            if (!tile) return false;
            // ReadTile serves as a check that the cell holds a tile. What is stored is the cell,
            // and PlaySolution looks the tile up again.
            _out.solution.push_back(Placement{*slot, _out.level.tiles[static_cast<std::size_t>(*tile)].cell});
        }
        return true;
    }

    const json& _root;
    const CatMouseLimits& _limits;
    LevelFile& _out;
    Fields _f;
    float _moveTime = 0.5f;
};

} // namespace

// These words are the "seenBy" keys a level file may use, so a change here changes which files are
// accepted. Count is no element and gives "?".
std::string_view ToName(Element element) noexcept
{
    switch (element) {
    case Element::Goal: return "Goal";
    case Element::Hole: return "Hole";
    case Element::DoorOpener: return "DoorOpener";
    case Element::Wall: return "Wall";
    case Element::Door: return "Door";
    case Element::Count: break;
    }
    return "?";
}

// With index 3 and the name Barn this gives level 3 "Barn". Without a name the quotes are left out
// too, except on a bonus level, which has no index to show.
std::string LevelFile::Label() const
{
    if (bonus) return "bonus level " + Quote(name);
    return "level " + std::to_string(index) + (name.empty() ? "" : " " + Quote(name));
}

// Rows count downwards and world y upwards, hence the minus sign: with tile size 1.5, column 2 and
// row 3 lie at (3, -4.5).
Vec2 CellPosition(Cell cell, float tileSize) noexcept
{
    return {static_cast<float>(cell.col) * tileSize, -static_cast<float>(cell.row) * tileSize};
}

LevelFileResult ParseLevelFile(std::string_view text, const CatMouseLimits& limits)
{
    LevelFileResult result;
    // With exceptions turned off, broken text gives a discarded value, which is tested next, and
    // the call doesn't throw a parse error.
    const json root = json::parse(text, nullptr, false);
    if (root.is_discarded()) {
        result.fault = "not valid JSON";
        return result;
    }
    LevelFile level;
    Reader reader(root, limits, level);
    const bool read = reader.Read();
    // Done before the result of Read is looked at, so that a level that failed still has a label
    // if its name or index was read.
    if (!level.name.empty() || level.index >= 0 || level.bonus) result.label = level.Label();
    if (!read) {
        result.fault = reader.Fault();
        return result;
    }
    // Reached on success alone, so a half-filled level doesn't get to the caller.
    result.level = std::move(level);
    return result;
}

// The three values are given by position, so they must follow the order in which CatMouseLimits
// declares its fields.
CatMouseLimits LimitsOf(const Schema::Data::CatMouseData& data) noexcept
{
    return CatMouseLimits{data.arrowCount, data.maxTileIndex, data.maxLevel};
}

// Turns an exception from the schema's parser into nullopt and copies its text to error, which may
// be null if the caller doesn't want the reason. On success error is left as it was.
std::optional<CatMouseLimits> ParseCatMouseLimits(std::string_view puzzlesJson, std::string* error)
{
    // The level data has one reader; a file it refuses names its fault.
    try {
        return LimitsOf(Schema::Data::ParsePuzzleData(puzzlesJson).catMouse);
    } catch (const std::exception& fault) {
        if (error != nullptr) *error = fault.what();
        return std::nullopt;
    }
}

} // namespace Brindlecove::Level1::CatMouse
