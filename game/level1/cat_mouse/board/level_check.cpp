// SPDX-License-Identifier: MIT
#include "game/level1/cat_mouse/board/level_check.hpp"

#include "game/level1/cat_mouse/board/level.hpp"
#include "game/level1/cat_mouse/board/level_outbox.hpp"

#include <deque>
#include <map>
#include <memory>
#include <set>

namespace Brindlecove::Level1::CatMouse {

namespace {

// Plays parsed levels without a screen and reports the first fault in words. CheckLevelText parses
// one file's text and passes the level to CheckLevel, which replays the recorded solution through
// PlaySolution and then looks for boards that one detective could see or clear alone. Under both
// sits Room, which echoes arrow and cursor commands to its clients' Level objects and steps them
// until the mice finish or fail. CheckLevelSet stands apart: it compares indices and next levels
// across files that were parsed before. The checks return text, and callers stop at the first
// fault they get.
std::string CellText(Cell c) { return "(" + std::to_string(c.col) + ", " + std::to_string(c.row) + ")"; }

// The room as the server keeps it for this board: one record per arrow slot
// and per cursor, echoed to every client's level as the state would be.
class Room {
public:
    // The clients come first because a Level needs its outbox at construction, and that outbox is
    // the Client itself. Clients sit behind unique_ptr, so their addresses hold while the vector
    // grows. The room keeps a reference to the file and hands itself to its clients, so the file
    // must outlive it and the room must stay where it was built.
    Room(const LevelFile& file, bool bothClients) : _file(file)
    {
        _clients.push_back(std::make_unique<Client>(*this, Detective::Ally));
        if (bothClients) _clients.push_back(std::make_unique<Client>(*this, Detective::OldDog));
        for (auto& c : _clients) c->level = std::make_unique<Level>(file.level, c->detective, *c);
    }

    // A room with one client gives that client's level for either detective, since the lookup
    // falls back to the first.
    [[nodiscard]] Level& LevelOf(Detective d)
    {
        for (auto& c : _clients)
            if (c->detective == d) return *c->level;
        return *_clients.front()->level;
    }

    void PutArrow(int slot, int tile) { MoveArrow(slot, tile); }

    // Runs the started level frame by frame; the fault names the first mouse
    // that falls or walks on past the bound.
    PlayResult Run(float dt)
    {
        // Eight steps per tile plus eight more: a board of 10 tiles allows 88 steps, and the 89th
        // counts as walking without end.
        const int bound = 8 * static_cast<int>(_file.level.tiles.size()) + 8;
        for (auto& c : _clients) c->level->StartLevel();
        PlayResult result;
        for (int frame = 0; frame < 1'000'000; ++frame) {
            result.seconds = static_cast<float>(frame) * dt;
            for (auto& c : _clients) c->level->Update(dt);
            const Level& first = *_clients.front()->level;
            // The first client's mice are enough here: if the other board clears on a different
            // frame, the comparison of finished flags below reports it.
            for (const auto& m : first.Mice()) {
                if (m.HoleFellInto() >= 0) {
                    const Cell at = first.GetBoard().Tiles()[static_cast<std::size_t>(m.HoleFellInto())].cell;
                    result.fault = "mouse " + m.Name() + " falls into the hole at " + CellText(at);
                    return result;
                }
                if (m.Steps() > bound) {
                    result.fault = "mouse " + m.Name() + " has not reached a goal after " + std::to_string(bound) +
                                   " steps (it walks in a loop or is boxed in)";
                    return result;
                }
            }
            bool all = true, any = false;
            for (auto& c : _clients) {
                all = all && c->level->Finished();
                any = any || c->level->Finished();
            }
            if (any && !all) {
                result.fault = "the two clients' boards disagree: one is cleared, the other is not";
                return result;
            }
            if (all) {
                for (auto& c : _clients) {
                    if (c->levelsSent != 1 || c->lastLevel != _file.level.nextLevelIndex) {
                        result.fault = "a cleared level must ask once for level " + std::to_string(_file.level.nextLevelIndex);
                        return result;
                    }
                }
                result.cleared = true;
                return result;
            }
        }
        result.fault = "the mice are still walking after the frame limit";
        return result;
    }

private:
    // Stands in for one player's connection: the level's commands go to the room and come back
    // through it as records. SetLevel is not echoed but counted, for Run to inspect.
    struct Client final : LevelOutbox {
        Client(Room& r, Detective d) : room(r), detective(d) {}
        void MoveArrow(int arrowIndex, int tileIndex) override { room.MoveArrow(arrowIndex, tileIndex); }
        void MoveCursor(int tileIndex, bool cursor1) override { room.MoveCursor(tileIndex, cursor1); }
        void SetLevel(int level) override
        {
            ++levelsSent;
            lastLevel = level;
        }
        Room& room;
        Detective detective;
        std::unique_ptr<Level> level;
        int levelsSent = 0;
        int lastLevel = -1;
    };

    // The tile travels as text, the form ApplyArrowRecord takes, with -1 for an arrow sent home.
    // The echo happens inside the call, so the levels have already changed when CursorAction
    // returns.
    void MoveArrow(int slot, int tile)
    {
        const std::string text = std::to_string(tile);
        for (auto& c : _clients) c->level->ApplyArrowRecord(slot, text);
    }

    void MoveCursor(int tile, bool cursor1)
    {
        const std::string text = std::to_string(tile);
        for (auto& c : _clients) c->level->UpdateCursor(text, cursor1 ? Detective::Ally : Detective::OldDog);
    }

    const LevelFile& _file;
    std::vector<std::unique_ptr<Client>> _clients;
};

// Cursor keys from `from` to `to` over the board, walls ignored as cursors
// ignore them; empty when `to` cannot be reached.
std::optional<std::vector<Direction>> CursorPath(const Board& board, int from, int to)
{
    // Breadth first search: cameFrom holds, for a reached tile, the previous tile and the key
    // pressed there, and doubles as the visited set. The start is entered too, with -1, so it
    // isn't queued again.
    std::map<int, std::pair<int, Direction>> cameFrom{{from, {-1, Direction::None}}};
    std::deque<int> open{from};
    while (!open.empty()) {
        const int t = open.front();
        open.pop_front();
        if (t == to) break;
        for (Direction d : BoardDirections) {
            const int n = board.GetNeighbour(t, d, true);
            if (n >= 0 && cameFrom.emplace(n, std::pair{t, d}).second) open.push_back(n);
        }
    }
    if (!cameFrom.contains(to)) return std::nullopt;
    std::vector<Direction> keys;
    // Walks back from the target and inserts at the front, so the keys come out in pressing order.
    // When both tiles are the same the loop doesn't run, and the empty list means that no key is
    // needed, unlike nullopt.
    for (int t = to; t != from; t = cameFrom[t].first) keys.insert(keys.begin(), cameFrom[t].second);
    return keys;
}

const ArrowTemplate* ArrowInSlot(const LevelFile& file, int slot)
{
    for (const auto& a : file.level.arrows)
        if (a.index == slot) return &a;
    return nullptr;
}

std::string ArrowText(const ArrowTemplate& a)
{
    return "arrow " + std::to_string(a.index) + " (" + std::string(ToName(a.owner)) + "'s " + std::string(ToName(a.symbol)) + ")";
}

// Collects what the board really contains, then asks for each detective whether at least one of
// those elements is hidden. On a board with goals and holes, where Ally sees the goals and OldDog
// the holes, both miss something and the level passes. Hidden doors don't help on a board without
// doors.
std::string CheckAsymmetry(const LevelFile& file)
{
    bool present[static_cast<int>(Element::Count)] = {};
    for (const auto& t : file.level.tiles) {
        if (t.kind == TileKind::Goal) present[static_cast<int>(Element::Goal)] = true;
        if (t.kind == TileKind::Hole) present[static_cast<int>(Element::Hole)] = true;
        if (t.kind == TileKind::DoorOpener) present[static_cast<int>(Element::DoorOpener)] = true;
    }
    for (const auto& w : file.level.walls) present[static_cast<int>(w.isDoor ? Element::Door : Element::Wall)] = true;
    for (Detective d : {Detective::Ally, Detective::OldDog}) {
        bool missesSomething = false;
        for (int e = 0; e < static_cast<int>(Element::Count); ++e)
            missesSomething = missesSomething || (present[e] && !file.visibility.Sees(d, static_cast<Element>(e)));
        if (!missesSomething)
            return std::string(ToName(d)) + " sees the whole board (\"seenBy\"): the partner must hold something " +
                   std::string(ToName(d)) + " needs to be told";
    }
    return {};
}

// One placement on one client, the records set straight (no cursors).
bool Clears(const LevelFile& file, const std::vector<std::pair<int, int>>& slotTiles)
{
    // One client is enough for either detective, because arrow records are applied without a look
    // at the owner.
    Room room(file, false);
    for (const auto& [slot, tile] : slotTiles) room.PutArrow(slot, tile);
    return room.Run(CheckFrameSeconds).cleared;
}

std::string CheckSolo(const LevelFile& file, Detective d)
{
    std::vector<const ArrowTemplate*> own;
    for (const auto& a : file.level.arrows)
        if (a.owner == d) own.push_back(&a);
    std::vector<int> free;
    for (std::size_t i = 0; i < file.level.tiles.size(); ++i)
        if (file.level.tiles[i].kind == TileKind::Tile) free.push_back(static_cast<int>(i));
    // Every arrow at home or on any free tile: (tiles + 1)^arrows plays.
    double plays = 1.0;
    // Two arrows and 20 free tiles give 21 * 21 = 441. That is an upper bound, since two arrows
    // can't share a tile in this search. A double keeps a large power from overflowing before it
    // meets the limit.
    for (std::size_t i = 0; i < own.size(); ++i) plays *= static_cast<double>(free.size() + 1);
    // Too many placements is itself a fault, so an unproven level doesn't pass. With two arrows
    // the limit allows 446 free tiles (447 squared is 199809).
    if (plays > 200000.0)
        return std::string(ToName(d)) + " has too many placements to rule out a solo clear (" + std::to_string(own.size()) +
               " arrows on " + std::to_string(free.size()) + " tiles)";
    // Depth first: arrow i stays home or goes onto each free tile not taken.
    std::vector<std::pair<int, int>> placed; // (slot, tile) of the arrows on the board
    std::vector<const ArrowTemplate*> placedArrows;
    std::set<int> used;
    std::string found;
    // Returns true to stop the whole search at the first clear. The lambda takes itself as a
    // parameter because it can't name itself while its type is being deduced.
    const auto search = [&](auto&& self, std::size_t i) -> bool {
        if (i == own.size()) {
            if (!Clears(file, placed)) return false;
            if (placed.empty()) {
                found = "the level clears without any arrow: both detectives must be needed";
                return true;
            }
            found = std::string(ToName(d)) + " clears the level alone (";
            for (std::size_t k = 0; k < placed.size(); ++k)
                found += (k ? ", " : "") + ArrowText(*placedArrows[k]) + " on " +
                         CellText(file.level.tiles[static_cast<std::size_t>(placed[k].second)].cell);
            found += "): both detectives must be needed";
            return true;
        }
        // Home comes before the tiles, so the first play is the one with no arrow placed. A level
        // that clears by itself then gets its own message and isn't blamed on one detective.
        if (self(self, i + 1)) return true;
        for (int tile : free) {
            if (!used.insert(tile).second) continue;
            placed.emplace_back(own[i]->index, tile);
            placedArrows.push_back(own[i]);
            // The lists are restored before hit is looked at; the message doesn't suffer, because
            // the innermost call wrote it while they were still full.
            const bool hit = self(self, i + 1);
            placedArrows.pop_back();
            placed.pop_back();
            used.erase(tile);
            if (hit) return true;
        }
        return false;
    };
    search(search, 0);
    return found;
}

} // namespace

PlayResult PlaySolution(const LevelFile& file, const std::vector<Placement>& placements, float frameSeconds)
{
    Room room(file, true);
    PlayResult result;
    for (const auto& p : placements) {
        const ArrowTemplate* arrow = ArrowInSlot(file, p.arrowIndex);
        if (arrow == nullptr) {
            result.fault = "solution: slot " + std::to_string(p.arrowIndex) + " is no arrow of this level";
            return result;
        }
        Level& level = room.LevelOf(arrow->owner);
        const int target = level.GetBoard().TileAt(p.cell);
        const int from = level.CursorOf(arrow->owner).activeTile;
        const auto keys = target >= 0 && from >= 0 ? CursorPath(level.GetBoard(), from, target) : std::nullopt;
        if (!keys) {
            result.fault = "solution: " + std::string(ToName(arrow->owner)) + "'s cursor cannot reach " + CellText(p.cell);
            return result;
        }
        for (Direction d : *keys) level.MoveCursor(d);
        if (!level.CursorAction(arrow->symbol)) {
            result.fault = "solution: " + ArrowText(*arrow) + " cannot be placed on " + CellText(p.cell) +
                           " (a goal, hole or opener, or a tile that holds an arrow)";
            return result;
        }
        // CursorAction also returns true when it sends an arrow home, which happens if the arrow
        // already lies under the cursor. The tile must therefore be compared with the target.
        for (const auto& a : level.Arrows()) {
            if (a.index == arrow->index && a.tile != target) {
                result.fault = "solution: " + ArrowText(*arrow) + " did not come to lie on " + CellText(p.cell) +
                               " (it was there already and went home)";
                return result;
            }
        }
    }
    result = room.Run(frameSeconds);
    if (!result.cleared) result.fault = "recorded solution: " + result.fault;
    return result;
}

std::string CheckLevel(const LevelFile& file)
{
    const PlayResult play = PlaySolution(file, file.solution);
    if (!play.cleared) return play.fault;
    // A mouse that reaches a door just as it opens would make the level
    // depend on the player's frame rate.
    for (const int hz : {30, 144}) {
        const PlayResult other = PlaySolution(file, file.solution, 1.0f / static_cast<float>(hz));
        if (!other.cleared)
            return "the recorded solution clears the level at 60 frames a second but not at " + std::to_string(hz) + " (" +
                   other.fault + ")";
    }
    bool placesAlly = false, placesOldDog = false;
    for (const auto& p : file.solution) {
        const auto* a = ArrowInSlot(file, p.arrowIndex);
        placesAlly = placesAlly || (a != nullptr && a->owner == Detective::Ally);
        placesOldDog = placesOldDog || (a != nullptr && a->owner == Detective::OldDog);
    }
    if (!placesAlly || !placesOldDog) return "the recorded solution must place arrows of both detectives";
    if (auto fault = CheckAsymmetry(file); !fault.empty()) return fault;
    // The solo search comes last because it may play up to 200000 runs for each detective, while
    // the checks above play three.
    for (Detective d : {Detective::Ally, Detective::OldDog})
        if (auto fault = CheckSolo(file, d); !fault.empty()) return fault;
    return {};
}

std::string CheckLevelSet(const std::vector<CheckedFile>& files, const CatMouseLimits& limits)
{
    std::map<int, const CheckedFile*> regular;
    const CheckedFile* bonus = nullptr;
    for (const auto& f : files) {
        if (!f.level) continue;
        if (f.level->bonus) {
            if (bonus != nullptr) return f.path + ": a second bonus level (the first is " + bonus->path + ")";
            bonus = &f;
        } else if (auto [it, fresh] = regular.emplace(f.level->index, &f); !fresh) {
            return f.path + ": level " + std::to_string(f.level->index) + " is also " + it->second->path;
        }
    }
    const int n = static_cast<int>(regular.size());
    if (n == 0) return "the set has no regular level";
    // The n keys differ, so finding 0 to n-1 proves there are no others. Indices 0, 1 and 3 make n
    // three and fail on 2.
    for (int i = 0; i < n; ++i)
        if (!regular.contains(i)) return "the set has no level " + std::to_string(i) + " (levels run 0.." + std::to_string(n - 1) + ")";
    for (const auto& [i, f] : regular) {
        if (f->level->level.nextLevelIndex != i + 1)
            return f->path + ": " + f->level->Label() + ": \"nextLevel\" must be " + std::to_string(i + 1);
    }
    if (bonus == nullptr) return "the set has no bonus level";
    // With five regular levels the last leads to 5 and the bonus level to 6, so maxLevel must be
    // at least 6.
    if (n + 1 > limits.maxLevel) return "the set has " + std::to_string(n) + " levels; the room's level stops at " + std::to_string(limits.maxLevel);
    if (bonus->level->level.nextLevelIndex != n + 1)
        return bonus->path + ": " + bonus->level->Label() + ": \"nextLevel\" must be " + std::to_string(n + 1) +
               " (past the last level's " + std::to_string(n) + ")";
    return {};
}

std::string CheckLevelText(std::string_view path, std::string_view json, const CatMouseLimits& limits, std::optional<LevelFile>* parsed)
{
    auto result = ParseLevelFile(json, limits);
    // The label can be set even when parsing fails, so the fault still names the level.
    const std::string where = std::string(path) + ": " + (result.label.empty() ? "" : result.label + ": ");
    if (!result.level) return where + result.fault;
    const std::string fault = CheckLevel(*result.level);
    if (!fault.empty()) return where + fault;
    // Filled on success alone; after a fault the caller's object is untouched.
    if (parsed != nullptr) *parsed = std::move(result.level);
    return {};
}

} // namespace Brindlecove::Level1::CatMouse
