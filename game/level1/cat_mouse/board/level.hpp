// SPDX-License-Identifier: MIT
#pragma once

#include "game/level1/cat_mouse/board/arrow.hpp"
#include "game/level1/cat_mouse/board/board.hpp"
#include "game/level1/cat_mouse/board/mouse.hpp"

#include <array>
#include <string_view>
#include <vector>

namespace Brindlecove::Level1::CatMouse {

class LevelOutbox;
class LevelObserver;

// One level as one client plays it: the board, every arrow of both detectives,
// both cursors and both mice. Arrows and cursors move only when the room's
// state names their tiles; the mice are simulated by each client from the
// shared arrows, stepped by Update with the frame's duration.
class Level {
public:
    // Prepares the board from the template. The outbox must outlive the level.
    Level(const LevelTemplate& level, Detective local, LevelOutbox& outbox);

    // Waiting -> running: the mice walk (from the next Update), the cursors hide.
    // Each does nothing once the level is finished.
    void StartLevel();
    // As StartLevel, keeping the mice already counted on their goals.
    void Resume();
    // Running -> waiting: doors close, mice back beside the board, cursors shown.
    void ResetLevel();
    void Update(float dt);

    // Asks the room to move the local cursor; nothing at the board's edge.
    void MoveCursor(Direction d);
    // The local detective's arrow with this symbol: home when the cursor is on
    // it, else onto the cursor's free tile. False (play the error) otherwise;
    // true with nothing sent once the level is finished.
    [[nodiscard]] bool CursorAction(Symbol symbol);

    // The room's state arriving: a cursor record, an arrow record (by slot).
    void UpdateCursor(std::string_view tileIndex, Detective detective);
    void ApplyArrowRecord(int arrowIndex, std::string_view tileIndex);

    [[nodiscard]] int GetTile(std::string_view text) const noexcept { return _board.GetTile(text); }
    [[nodiscard]] Cursor& MyCursor() noexcept { return CursorOf(_local); }
    [[nodiscard]] Cursor& CursorOf(Detective d) noexcept { return d == Detective::Ally ? _cursorAlly : _cursorOldDog; }
    [[nodiscard]] const Cursor& CursorOf(Detective d) const noexcept { return d == Detective::Ally ? _cursorAlly : _cursorOldDog; }
    [[nodiscard]] bool Finished() const noexcept { return _finished; }
    [[nodiscard]] int MiceFinished() const noexcept { return _miceFinished; }
    [[nodiscard]] int NextLevelIndex() const noexcept { return _nextLevelIndex; }
    [[nodiscard]] Detective Local() const noexcept { return _local; }

    [[nodiscard]] const Board& GetBoard() const noexcept { return _board; }
    [[nodiscard]] const std::vector<Arrow>& Arrows() const noexcept { return _arrows; }
    [[nodiscard]] const std::array<Mouse, 2>& Mice() const noexcept { return _mice; }

    void SetObserver(LevelObserver* observer) noexcept;

private:
    void PutArrow(std::size_t arrow, int tile);
    void RefreshTileArrow(int tile);
    void OnMouseFinished();

    Board _board;
    std::vector<Arrow> _arrows;
    std::array<Mouse, 2> _mice;
    std::array<bool, 2> _counted{false, false};
    Cursor _cursorAlly{Detective::Ally, -1, true};
    Cursor _cursorOldDog{Detective::OldDog, -1, true};
    Detective _local;
    LevelOutbox& _outbox;
    int _nextLevelIndex = 0;
    int _miceFinished = 0;
    bool _finished = false;
};

} // namespace Brindlecove::Level1::CatMouse
