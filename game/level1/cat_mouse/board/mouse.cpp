// SPDX-License-Identifier: MIT
#include "game/level1/cat_mouse/board/mouse.hpp"

#include "game/level1/cat_mouse/board/arrow.hpp"
#include "game/level1/cat_mouse/board/board.hpp"
#include "game/level1/cat_mouse/board/level_outbox.hpp"

#include <algorithm>
#include <cassert>

namespace Brindlecove::Level1::CatMouse {

// Keeps its own settings, which Reset reads again. The current tile stays -1 until the first slide
// ends, meaning the mouse stands beside the board.
Mouse::Mouse(const MouseTemplate& settings, float rotateTime, float fallTime)
    : _settings(settings), _rotateTime(rotateTime), _fallTime(fallTime),
      _movingDirection(settings.movingDirection), _nextTile(settings.nextTile), _position(settings.startPosition)
{
}

Mouse::Phase Mouse::GetPhase() const noexcept
{
    // A running walk decides the phase first. The hole, the goal and the current tile only matter
    // once the walk is None, which is why a fall has to end the walk to show as Falling.
    switch (_walk) {
    case Walk::Arriving:
    case Walk::Sliding: return Phase::Walking;
    case Walk::WaitingForRotation: return Phase::Rotating;
    case Walk::None: break;
    }
    if (_holeFellInto >= 0) return _falling ? Phase::Falling : Phase::InHole;
    if (_reachedGoal) return Phase::OnGoal;
    return _currentTile < 0 ? Phase::Waiting : Phase::Stopped;
}

void Mouse::StartMoving()
{
    // Tile, heading and next tile are left alone, so the walk resumes from where the mouse stands.
    // Arriving makes the next Update run the arrival check for that tile.
    _canMove = true;
    _reachedGoal = false;
    _steps = 0;
    _walk = Walk::Arriving;
    _moving = true;
    if (_observer != nullptr) _observer->OnMouseWalk(*this, true);
}

void Mouse::Reset(Board& board) noexcept
{
    _rotating = false;
    _falling = false;
    _moving = false;
    _walk = Walk::None;
    _reachedGoal = false;
    _steps = 0;
    _nextTile = _settings.nextTile;
    _movingDirection = _settings.movingDirection;
    _position = _settings.startPosition;
    // With no current tile, GetNextTile hands back the template's first tile restored above.
    _currentTile = -1;
    // The index is needed to find the tile, so the hole is emptied before the index is cleared.
    if (_holeFellInto >= 0) {
        board.Tiles()[static_cast<std::size_t>(_holeFellInto)].mouseInside = false;
        _holeFellInto = -1;
    }
}

void Mouse::Update(float dt, Board& board, const std::vector<Arrow>& arrows)
{
    // Runs before the walk, so a rotation that ends in this frame has already chosen the next tile
    // when WaitingForRotation continues below.
    if (_rotating) {
        _rotateElapsed += dt;
        if (_rotateElapsed >= _rotateTime) OnRotateFinished(board);
    }
    if (_falling) {
        _fallElapsed += dt;
        if (_fallElapsed >= _fallTime) {
            assert(_holeFellInto >= 0);
            _falling = false;
            // The hole holds the mouse only once the fall has played, not from the moment it
            // arrives.
            board.Tiles()[static_cast<std::size_t>(_holeFellInto)].mouseInside = true;
        }
    }
    switch (_walk) {
    case Walk::None: return;
    case Walk::Arriving: Arrive(dt, board, arrows); return;
    case Walk::WaitingForRotation:
        if (!_rotating) Continue(dt);
        return;
    case Walk::Sliding: {
        assert(_slideTarget >= 0 && _slideTarget < static_cast<int>(board.Tiles().size()));
        const Vec2 to = board.Tiles()[static_cast<std::size_t>(_slideTarget)].position;
        // With a moveTime of 0.5 and frames of 0.125, the slide starts at time 0.125, the next
        // three updates place the mouse at 0.25, 0.5 and 0.75 of the way, and the fourth arrives.
        // A moveTime of 0 skips the division and arrives at once.
        if (_slideTime < _settings.moveTime) {
            const float k = std::min(1.0f, _slideTime / _settings.moveTime);
            _position = Vec2{_slideFrom.x + (to.x - _slideFrom.x) * k, _slideFrom.y + (to.y - _slideFrom.y) * k};
            _slideTime += dt;
            return;
        }
        // Snaps to the exact tile position, so no rounding error carries into the next slide,
        // which starts from here.
        _position = to;
        _currentTile = _slideTarget;
        Arrive(dt, board, arrows);
        return;
    }
    }
}

void Mouse::Arrive(float dt, Board& board, const std::vector<Arrow>& arrows)
{
    ++_steps;
    if (!_canMove) {
        StopWalk();
        return;
    }
    // The first arrival of a mouse still beside the board has no tile to react to and goes
    // straight to its first slide.
    if (_currentTile >= 0) {
        Tile& tile = board.Tiles()[static_cast<std::size_t>(_currentTile)];
        if (tile.kind == TileKind::DoorOpener && tile.door >= 0) {
            Wall& door = board.Walls()[static_cast<std::size_t>(tile.door)];
            // Read before opening, so the observer hears only of a door that was blocking until
            // now. The mouse does not stop here: the next tile is chosen after the door has
            // opened.
            const bool wasBlocking = door.IsBlocking();
            door.Open();
            if (wasBlocking && _observer != nullptr) _observer->OnDoorOpened(tile.door);
        }
        if (tile.kind == TileKind::Hole) {
            _canMove = false;
            StopWalk();
            // Set before the observer is called, so GetPhase already answers Falling inside
            // OnMouseFall.
            _holeFellInto = _currentTile;
            _falling = true;
            _fallElapsed = 0.0f;
            if (_observer != nullptr) _observer->OnMouseFall(*this);
            return;
        }
        if (tile.kind == TileKind::Goal) {
            _canMove = false;
            // Ends the walk without StopWalk: the observer gets OnMouseGoal and no
            // OnMouseWalk(false).
            _walk = Walk::None;
            _reachedGoal = true;
            if (_observer != nullptr) _observer->OnMouseGoal(*this);
            return;
        }
        if (tile.arrow >= 0) {
            assert(tile.arrow < static_cast<int>(arrows.size()));
            // The next tile is not chosen here, because OnRotateFinished picks it along the new
            // heading. The rotation is played in full even if the mouse already faced that way.
            _movingDirection = arrows[static_cast<std::size_t>(tile.arrow)].direction;
            Rotate();
            _walk = Walk::WaitingForRotation;
            return;
        }
    }
    _nextTile = GetNextTile(board);
    Continue(dt);
}

void Mouse::Continue(float dt)
{
    // After a turn, Update comes back here and not to Arrive, so an arrow on this tile is not
    // applied again. Otherwise a mouse whose arrow points at a blocked side would be turned back
    // to it forever.
    if (_nextTile < 0) {
        // Boxed in on all sides, it keeps turning: one rotation per frame at most.
        _movingDirection = Turn(_movingDirection, _settings.turnsLeft);
        // Turns count as steps too, so a mouse that only spins still reaches a caller's step
        // bound.
        ++_steps;
        Rotate();
        _walk = Walk::WaitingForRotation;
        return;
    }
    _walk = Walk::Sliding;
    _slideTarget = _nextTile;
    _slideFrom = _position;
    _slideTime = dt; // the slide's first frame stands at its start
}

void Mouse::Rotate()
{
    _rotating = true;
    _rotateElapsed = 0.0f;
    if (_observer != nullptr) _observer->OnMouseRotate(*this);
}

void Mouse::OnRotateFinished(const Board& board) noexcept
{
    _rotating = false;
    _nextTile = GetNextTile(board);
}

void Mouse::StopWalk()
{
    _walk = Walk::None;
    // `_moving` limits this to one stop message per started walk.
    if (_moving && _observer != nullptr) _observer->OnMouseWalk(*this, false);
    _moving = false;
}

int Mouse::GetNextTile(const Board& board) const noexcept
{
    // Off the board there is no tile to look from, so the stored first tile stands whatever the
    // heading.
    if (_currentTile < 0) return _nextTile;
    const int next = board.GetNeighbour(_currentTile, _movingDirection, false);
    // No neighbour and a neighbour that refuses mice both give -1, which Continue answers with a
    // turn. The sign is tested first because it guards the index.
    if (next < 0 || !board.Tiles()[static_cast<std::size_t>(next)].AllowMice()) return -1;
    return next;
}

} // namespace Brindlecove::Level1::CatMouse
