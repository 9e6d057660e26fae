// SPDX-License-Identifier: MIT
#include "game/level1/cat_mouse/board/level_file.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <set>
#include <utility>

namespace Brindlecove::Level1::CatMouse {

using nlohmann::json;

namespace {

// The first fault ends the parse; it travels as this exception inside this
// file only and leaves ParseLevelFile as a checked result.
struct Fault {
    std::string text;
};

[[noreturn]] void Fail(std::string text) { throw Fault{std::move(text)}; }

std::string Quote(std::string_view s) { return "\"" + std::string(s) + "\""; }

const json& Key(const json& object, std::string_view path, std::string_view key)
{
    const auto it = object.find(std::string(key));
    if (it == object.end()) Fail("missing key " + Quote(path.empty() ? std::string(key) : std::string(path) + "." + std::string(key)));
    return *it;
}

std::string Join(std::string_view path, std::string_view key)
{
    return path.empty() ? std::string(key) : std::string(path) + "." + std::string(key);
}

const json& Object(const json& object, std::string_view path, std::string_view key)
{
    const json& v = Key(object, path, key);
    if (!v.is_object()) Fail(Quote(Join(path, key)) + " must be an object");
    return v;
}

const json& Array(const json& object, std::string_view path, std::string_view key)
{
    const json& v = Key(object, path, key);
    if (!v.is_array()) Fail(Quote(Join(path, key)) + " must be an array");
    return v;
}

int Int(const json& object, std::string_view path, std::string_view key)
{
    const json& v = Key(object, path, key);
    if (!v.is_number_integer()) Fail(Quote(Join(path, key)) + " must be a whole number");
    const auto value = v.get<long long>();
    if (value < -1000000 || value > 1000000) Fail(Quote(Join(path, key)) + " is out of range");
    return static_cast<int>(value);
}

float Number(const json& object, std::string_view path, std::string_view key)
{
    const json& v = Key(object, path, key);
    if (!v.is_number()) Fail(Quote(Join(path, key)) + " must be a number");
    return v.get<float>();
}

bool Bool(const json& object, std::string_view path, std::string_view key)
{
    const json& v = Key(object, path, key);
    if (!v.is_boolean()) Fail(Quote(Join(path, key)) + " must be true or false");
    return v.get<bool>();
}

std::string Text(const json& object, std::string_view path, std::string_view key)
{
    const json& v = Key(object, path, key);
    if (!v.is_string()) Fail(Quote(Join(path, key)) + " must be a string");
    return v.get<std::string>();
}

void OnlyKeys(const json& object, std::string_view path, std::initializer_list<std::string_view> keys)
{
    for (const auto& [key, value] : object.items()) {
        if (key == "comment") continue;
        if (std::find(keys.begin(), keys.end(), key) == keys.end())
            Fail("unknown key " + Quote(Join(path, key)));
    }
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

class Reader {
public:
    Reader(const json& root, const CatMouseLimits& limits, LevelFile& out) : _root(root), _limits(limits), _out(out) {}

    void Read()
    {
        if (!_root.is_object()) Fail("the file must hold one JSON object");
        _out.name = Text(_root, "", "name");
        _out.bonus = _root.contains("bonus") && Bool(_root, "", "bonus");
        if (_out.bonus) {
            if (_root.contains("level")) Fail("a bonus level has no \"level\" index");
        } else {
            _out.index = Int(_root, "", "level");
            if (_out.index < 0 || _out.index >= _limits.maxLevel)
                Fail("\"level\" " + std::to_string(_out.index) + " is outside 0.." + std::to_string(_limits.maxLevel - 1));
        }
        OnlyKeys(_root, "", {"name", "level", "bonus", "nextLevel", "tileSize", "moveTime", "board", "walls", "doors",
                             "arrows", "mice", "cursors", "seenBy", "solution"});
        auto& t = _out.level;
        t.nextLevelIndex = Int(_root, "", "nextLevel");
        if (t.nextLevelIndex < 0 || t.nextLevelIndex > _limits.maxLevel)
            Fail("\"nextLevel\" " + std::to_string(t.nextLevelIndex) + " is outside 0.." + std::to_string(_limits.maxLevel));
        t.tileSize = _root.contains("tileSize") ? Number(_root, "", "tileSize") : 1.0f;
        // Below half a unit the 0.12-unit position tolerance could match a
        // wall to the wrong tile (walls stand half a tile from a centre).
        if (!(t.tileSize >= 0.5f && t.tileSize <= 4.0f)) Fail("\"tileSize\" must be between 0.5 and 4 world units");
        _moveTime = _root.contains("moveTime") ? Number(_root, "", "moveTime") : 0.5f;
        if (!(_moveTime >= 0.05f && _moveTime <= 5.0f)) Fail("\"moveTime\" must be between 0.05 and 5 seconds");
        ReadBoard();
        ReadWalls("walls", false);
        ReadWalls("doors", true);
        ReadArrows();
        ReadMice();
        ReadCursors();
        ReadVisibility();
        ReadSolution();
    }

private:
    void ReadBoard()
    {
        const json& rows = Array(_root, "", "board");
        if (rows.empty()) Fail("\"board\" has no rows");
        auto& t = _out.level;
        for (std::size_t r = 0; r < rows.size(); ++r) {
            const std::string path = "board[" + std::to_string(r) + "]";
            if (!rows[r].is_string()) Fail(Quote(path) + " must be a string");
            const auto line = rows[r].get<std::string>();
            if (r == 0) _out.width = static_cast<int>(line.size());
            if (static_cast<int>(line.size()) != _out.width)
                Fail(Quote(path) + " is " + std::to_string(line.size()) + " wide, row 0 is " + std::to_string(_out.width));
            for (std::size_t c = 0; c < line.size(); ++c) {
                if (line[c] == ' ') continue;
                const auto kind = KindOf(line[c]);
                if (!kind)
                    Fail("unknown tile kind '" + std::string(1, line[c]) + "' at " +
                         CellText({static_cast<int>(c), static_cast<int>(r)}) + " (tiles are . G H O, a gap is a space)");
                TileTemplate tile;
                tile.kind = *kind;
                tile.cell = {static_cast<int>(c), static_cast<int>(r)};
                tile.position = CellPosition(tile.cell, t.tileSize);
                t.tiles.push_back(tile);
            }
        }
        _out.height = static_cast<int>(rows.size());
        if (_out.width == 0) Fail("\"board\" rows are empty");
        if (static_cast<int>(t.tiles.size()) > _limits.maxTileIndex + 1)
            Fail("the board has " + std::to_string(t.tiles.size()) + " tiles; tile indices stop at " +
                 std::to_string(_limits.maxTileIndex));
    }

    Cell ReadCell(const json& object, const std::string& path)
    {
        if (!object.is_object()) Fail(Quote(path) + " must be an object with \"col\" and \"row\"");
        const Cell c{Int(object, path, "col"), Int(object, path, "row")};
        if (c.col < 0 || c.row < 0 || c.col >= _out.width || c.row >= _out.height)
            Fail(path + " " + CellText(c) + " is off the " + std::to_string(_out.width) + "x" + std::to_string(_out.height) + " board");
        return c;
    }

    // A cell that must hold a tile; its position in the tile list.
    int ReadTile(const json& object, const std::string& path)
    {
        const Cell c = ReadCell(object, path);
        const auto& tiles = _out.level.tiles;
        for (std::size_t i = 0; i < tiles.size(); ++i)
            if (tiles[i].cell == c) return static_cast<int>(i);
        Fail(path + " " + CellText(c) + " is a gap, not a tile");
    }

    void ReadWalls(std::string_view key, bool doors)
    {
        if (!_root.contains(std::string(key))) return;
        const json& list = Array(_root, "", key);
        auto& t = _out.level;
        for (std::size_t i = 0; i < list.size(); ++i) {
            const std::string path = std::string(key) + "[" + std::to_string(i) + "]";
            const json& w = list[i];
            const int tile = ReadTile(w, path);
            if (doors) OnlyKeys(w, path, {"col", "row", "side", "opener"});
            else OnlyKeys(w, path, {"col", "row", "side"});
            const auto side = ParseBoardDirection(Text(w, path, "side"));
            if (!side) Fail(Quote(path + ".side") + " must be Left, Right, Up or Down");
            const Vec2 centre = t.tiles[static_cast<std::size_t>(tile)].position;
            const Vec2 step = Step(*side);
            const Vec2 at{centre.x + step.x * t.tileSize / 2.0f, centre.y + step.y * t.tileSize / 2.0f};
            for (const auto& other : t.walls)
                if (other.position == at) Fail(path + " stands where another wall or door already stands");
            t.walls.push_back(WallTemplate{at, doors});
            if (doors) {
                const int opener = ReadTile(Object(w, path, "opener"), path + ".opener");
                auto& o = t.tiles[static_cast<std::size_t>(opener)];
                if (o.kind != TileKind::DoorOpener)
                    Fail(path + ".opener " + CellText(o.cell) + " is a " + std::string(ToName(o.kind)) + ", not a door opener (O)");
                if (o.door >= 0) Fail(path + ".opener " + CellText(o.cell) + " already opens another door");
                o.door = static_cast<int>(t.walls.size()) - 1;
            }
        }
    }

    void ReadArrows()
    {
        const json& list = Array(_root, "", "arrows");
        if (static_cast<int>(list.size()) > _limits.arrowCount)
            Fail("the level has " + std::to_string(list.size()) + " arrows; the room has " + std::to_string(_limits.arrowCount) +
                 " arrow slots");
        std::set<int> slots;
        std::set<std::pair<int, int>> ownSymbols;
        for (std::size_t i = 0; i < list.size(); ++i) {
            const std::string path = "arrows[" + std::to_string(i) + "]";
            const json& a = list[i];
            if (!a.is_object()) Fail(Quote(path) + " must be an object");
            OnlyKeys(a, path, {"slot", "owner", "symbol", "direction", "greyCopy"});
            ArrowTemplate arrow;
            arrow.index = Int(a, path, "slot");
            if (arrow.index < 0 || arrow.index >= _limits.arrowCount)
                Fail(path + ".slot " + std::to_string(arrow.index) + " is outside the room's slots 0.." + std::to_string(_limits.arrowCount - 1));
            if (!slots.insert(arrow.index).second) Fail(path + ".slot " + std::to_string(arrow.index) + " is used twice");
            const auto owner = ParseDetective(Text(a, path, "owner"));
            if (!owner) Fail(Quote(path + ".owner") + " must be Ally or OldDog");
            arrow.owner = *owner;
            const auto symbol = Text(a, path, "symbol");
            if (symbol != "A" && symbol != "B") Fail(Quote(path + ".symbol") + " must be A or B");
            arrow.symbol = symbol == "A" ? Symbol::A : Symbol::B;
            if (!ownSymbols.insert({static_cast<int>(arrow.owner), static_cast<int>(arrow.symbol)}).second)
                Fail(path + ": " + std::string(ToName(arrow.owner)) + " already has an arrow " + symbol + " (one key per arrow)");
            const auto direction = ParseBoardDirection(Text(a, path, "direction"));
            if (!direction) Fail(Quote(path + ".direction") + " must be Left, Right, Up or Down");
            arrow.direction = *direction;
            arrow.hasGreyCopy = !a.contains("greyCopy") || Bool(a, path, "greyCopy");
            _out.level.arrows.push_back(arrow);
        }
    }

    void ReadMice()
    {
        const json& list = Array(_root, "", "mice");
        if (list.size() != 2) Fail("\"mice\" must list exactly two mice");
        auto& t = _out.level;
        for (std::size_t i = 0; i < 2; ++i) {
            const std::string path = "mice[" + std::to_string(i) + "]";
            const json& m = list[i];
            if (!m.is_object()) Fail(Quote(path) + " must be an object");
            OnlyKeys(m, path, {"name", "turnsLeft", "enter", "direction"});
            MouseTemplate mouse;
            mouse.name = Text(m, path, "name");
            mouse.turnsLeft = Bool(m, path, "turnsLeft");
            const auto direction = ParseBoardDirection(Text(m, path, "direction"));
            if (!direction) Fail(Quote(path + ".direction") + " must be Left, Right, Up or Down");
            mouse.movingDirection = *direction;
            mouse.nextTile = ReadTile(Key(m, path, "enter"), path + ".enter");
            // It waits one tile before its entry, beside the board.
            const Vec2 entry = t.tiles[static_cast<std::size_t>(mouse.nextTile)].position;
            const Vec2 step = Step(*direction);
            mouse.startPosition = {entry.x - step.x * t.tileSize, entry.y - step.y * t.tileSize};
            mouse.moveTime = _moveTime;
            t.mice[i] = mouse;
        }
    }

    void ReadCursors()
    {
        const json& c = Object(_root, "", "cursors");
        OnlyKeys(c, "cursors", {"Ally", "OldDog"});
        _out.level.cursorAllyTile = ReadTile(Key(c, "cursors", "Ally"), "cursors.Ally");
        _out.level.cursorOldDogTile = ReadTile(Key(c, "cursors", "OldDog"), "cursors.OldDog");
    }

    void ReadVisibility()
    {
        const json& s = Object(_root, "", "seenBy");
        for (const auto& [key, value] : s.items()) {
            if (key == "comment") continue;
            int element = -1;
            for (int e = 0; e < static_cast<int>(Element::Count); ++e)
                if (ToName(static_cast<Element>(e)) == key) element = e;
            if (element < 0) Fail("unknown key " + Quote("seenBy." + key) + " (Goal, Hole, DoorOpener, Wall, Door)");
            const auto viewer = value.is_string() ? ParseViewer(value.get<std::string>()) : std::nullopt;
            if (!viewer) Fail(Quote("seenBy." + key) + " must be Ally, OldDog or Both");
            _out.visibility.seenBy[element] = *viewer;
        }
    }

    void ReadSolution()
    {
        const json& s = Object(_root, "", "solution");
        OnlyKeys(s, "solution", {"arrows", "start"});
        if (!Bool(s, "solution", "start")) Fail("\"solution.start\" must be true: a solution ends by starting the level");
        const json& list = Array(s, "solution", "arrows");
        std::set<int> placed;
        for (std::size_t i = 0; i < list.size(); ++i) {
            const std::string path = "solution.arrows[" + std::to_string(i) + "]";
            const json& p = list[i];
            if (!p.is_object()) Fail(Quote(path) + " must be an object");
            OnlyKeys(p, path, {"slot", "col", "row"});
            Placement placement;
            placement.arrowIndex = Int(p, path, "slot");
            const auto& arrows = _out.level.arrows;
            if (std::none_of(arrows.begin(), arrows.end(), [&](const ArrowTemplate& a) { return a.index == placement.arrowIndex; }))
                Fail(path + ".slot " + std::to_string(placement.arrowIndex) + " is no arrow of this level");
            if (!placed.insert(placement.arrowIndex).second)
                Fail(path + " places arrow " + std::to_string(placement.arrowIndex) + " a second time");
            placement.cell = _out.level.tiles[static_cast<std::size_t>(ReadTile(p, path))].cell;
            _out.solution.push_back(placement);
        }
    }

    const json& _root;
    const CatMouseLimits& _limits;
    LevelFile& _out;
    float _moveTime = 0.5f;
};

} // namespace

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

std::string LevelFile::Label() const
{
    if (bonus) return "bonus level " + Quote(name);
    return "level " + std::to_string(index) + (name.empty() ? "" : " " + Quote(name));
}

Vec2 CellPosition(Cell cell, float tileSize) noexcept
{
    return {static_cast<float>(cell.col) * tileSize, -static_cast<float>(cell.row) * tileSize};
}

LevelFileResult ParseLevelFile(std::string_view text, const CatMouseLimits& limits)
{
    LevelFileResult result;
    const json root = json::parse(text, nullptr, false);
    if (root.is_discarded()) {
        result.fault = "not valid JSON";
        return result;
    }
    LevelFile level;
    try {
        Reader(root, limits, level).Read();
    } catch (const Fault& fault) {
        if (!level.name.empty() || level.index >= 0 || level.bonus) result.label = level.Label();
        result.fault = fault.text;
        return result;
    }
    result.label = level.Label();
    result.level = std::move(level);
    return result;
}

std::optional<CatMouseLimits> ParseCatMouseLimits(std::string_view puzzlesJson, std::string* error)
{
    const json root = json::parse(puzzlesJson, nullptr, false);
    try {
        if (root.is_discarded()) Fail("not valid JSON");
        if (!root.is_object()) Fail("the file must hold one JSON object");
        const json& c = Object(root, "", "catMouse");
        CatMouseLimits limits{Int(c, "catMouse", "arrowCount"), Int(c, "catMouse", "maxTileIndex"), Int(c, "catMouse", "maxLevel")};
        if (limits.arrowCount < 1 || limits.maxTileIndex < 0 || limits.maxLevel < 1) Fail("\"catMouse\" limits must be positive");
        return limits;
    } catch (const Fault& fault) {
        if (error != nullptr) *error = fault.text;
        return std::nullopt;
    }
}

} // namespace Brindlecove::Level1::CatMouse
