// SPDX-License-Identifier: MIT
#include "game/level1/cat_mouse/board/level.hpp"

#include "game/level1/cat_mouse/board/level_outbox.hpp"

namespace Brindlecove::Level1::CatMouse {

Level::Level(const LevelTemplate& level, Detective local, LevelOutbox& outbox)
    : _board(level), _local(local), _outbox(outbox), _nextLevelIndex(level.nextLevelIndex)
{
    for (std::size_t i = 0; i < _mice.size(); ++i) _mice[i] = Mouse(level.mice[i], level.rotateTime, level.fallTime);
    for (const auto& a : level.arrows) _arrows.push_back(Arrow{a.index, a.symbol, a.direction, a.owner, a.hasGreyCopy, false, -1});
    for (std::size_t i = 0; i < _arrows.size(); ++i) {
        const int tile = level.arrows[i].presetTile;
        if (tile >= 0 && tile < static_cast<int>(_board.Tiles().size())) PutArrow(i, tile);
    }
    const auto start = [this](int tile) { return tile >= 0 && tile < static_cast<int>(_board.Tiles().size()) ? tile : -1; };
    _cursorAlly.activeTile = start(level.cursorAllyTile);
    _cursorOldDog.activeTile = start(level.cursorOldDogTile);
}

void Level::SetObserver(LevelObserver* observer) noexcept
{
    for (auto& m : _mice) m.SetObserver(observer);
}

void Level::StartLevel()
{
    if (_finished) return;
    _miceFinished = 0;
    _counted = {false, false};
    Resume();
}

void Level::Resume()
{
    if (_finished) return;
    for (auto& m : _mice) m.StartMoving();
    _cursorAlly.shown = _cursorOldDog.shown = false;
}

void Level::ResetLevel()
{
    if (_finished) return;
    _board.CloseAllWalls();
    for (auto& m : _mice) m.Reset(_board);
    _counted = {false, false};
    _miceFinished = 0;
    _cursorAlly.shown = _cursorOldDog.shown = true;
}

void Level::Update(float dt)
{
    for (std::size_t i = 0; i < _mice.size(); ++i) {
        _mice[i].Update(dt, _board, _arrows);
        // A mouse restarted on its goal arrives there again; it counts once.
        if (_mice[i].ReachedGoal() && !_counted[i]) {
            _counted[i] = true;
            OnMouseFinished();
        }
    }
}

void Level::OnMouseFinished()
{
    if (_finished) return;
    if (++_miceFinished == 2) {
        _finished = true;
        _outbox.SetLevel(_nextLevelIndex);
    }
}

void Level::MoveCursor(Direction d)
{
    if (_finished) return;
    Cursor& cursor = MyCursor();
    if (cursor.activeTile < 0) return;
    // Cursors pass over walls.
    const int next = _board.GetNeighbour(cursor.activeTile, d, true);
    if (next < 0) return;
    _outbox.MoveCursor(next, cursor.owner == Detective::Ally);
}

bool Level::CursorAction(Symbol symbol)
{
    if (_finished) return true;
    const int tile = MyCursor().activeTile;
    if (tile < 0) return false;
    const Tile& t = _board.Tiles()[static_cast<std::size_t>(tile)];
    // Of the local arrows with this key (one each on a shared level, two on
    // the bonus level one screen plays alone): the one under the cursor, else
    // the first still at home, else the first.
    const Arrow* arrow = nullptr;
    for (const auto& a : _arrows) {
        if (!a.HasSymbol(symbol) || !a.BelongsTo(_local)) continue;
        if (t.arrow >= 0 && &_arrows[static_cast<std::size_t>(t.arrow)] == &a) {
            arrow = &a;
            break;
        }
        if (arrow == nullptr || (arrow->tile >= 0 && a.tile < 0)) arrow = &a;
    }
    if (arrow == nullptr) return false;
    if (t.arrow >= 0 && &_arrows[static_cast<std::size_t>(t.arrow)] == arrow) {
        _outbox.MoveArrow(arrow->index, -1);
        return true;
    }
    if (t.arrow < 0 && t.AllowArrows()) {
        _outbox.MoveArrow(arrow->index, tile);
        return true;
    }
    return false;
}

void Level::UpdateCursor(std::string_view tileIndex, Detective detective)
{
    const int tile = _board.GetTile(tileIndex);
    if (tile >= 0) CursorOf(detective).activeTile = tile;
}

void Level::ApplyArrowRecord(int arrowIndex, std::string_view tileIndex)
{
    int tile = _board.GetTile(tileIndex);
    // The room takes any index; a tile that takes no arrow counts as none, so
    // an arrow can never sit on a goal, hole or door opener.
    if (tile >= 0 && !_board.Tiles()[static_cast<std::size_t>(tile)].AllowArrows()) tile = -1;
    for (std::size_t i = 0; i < _arrows.size(); ++i) {
        if (_arrows[i].index != arrowIndex) continue;
        if (tile < 0) {
            _arrows[i].greyCopyShown = false;
        } else if (_arrows[i].hasGreyCopy && _arrows[i].tile < 0) {
            _arrows[i].greyCopyShown = true;
        }
        PutArrow(i, tile);
    }
}

void Level::PutArrow(std::size_t arrow, int tile)
{
    const int from = _arrows[arrow].tile;
    _arrows[arrow].tile = tile;
    RefreshTileArrow(from);
    RefreshTileArrow(tile);
}

void Level::RefreshTileArrow(int tile)
{
    if (tile < 0) return;
    // Two records may name one tile (both players pressed at once); the first
    // arrow in the level's list lies there on every client, whatever order
    // the records came in, so both clients see the same walk.
    int holder = -1;
    for (std::size_t i = 0; i < _arrows.size(); ++i) {
        if (_arrows[i].tile == tile) {
            holder = static_cast<int>(i);
            break;
        }
    }
    _board.Tiles()[static_cast<std::size_t>(tile)].arrow = holder;
}

} // namespace Brindlecove::Level1::CatMouse
