// SPDX-License-Identifier: MIT
#pragma once

#include "game/level1/cat_mouse/board/level_template.hpp"

#include <string>
#include <vector>

namespace Brindlecove::Level1::CatMouse {

class Board;
struct Arrow;
class LevelObserver;

// One mouse's walk, stepped frame by frame. A walk started between frames
// makes its first arrival check at the start of the next Update.
class Mouse {
public:
    // What the mouse is doing, for the scene and the tests: Waiting beside the
    // board; Walking or Rotating in a walk; Falling, then InHole; OnGoal; or
    // Stopped on a tile by a walk that was ended from outside.
    enum class Phase { Waiting, Walking, Rotating, Falling, InHole, OnGoal, Stopped };

    Mouse() = default;
    explicit Mouse(const MouseTemplate& settings, float rotateTime, float fallTime);

    // Stops a running walk and starts a new one from wherever the mouse stands.
    void StartMoving();
    // Back to the start beside the board; empties the hole it fell into.
    void Reset(Board& board) noexcept;
    // One frame of `dt` seconds: effects first, then the walk.
    void Update(float dt, Board& board, const std::vector<Arrow>& arrows);
    void SetObserver(LevelObserver* observer) noexcept { _observer = observer; }

    [[nodiscard]] const std::string& Name() const noexcept { return _settings.name; }
    [[nodiscard]] bool TurnsLeft() const noexcept { return _settings.turnsLeft; }
    [[nodiscard]] Direction MovingDirection() const noexcept { return _movingDirection; }
    [[nodiscard]] float Angle() const noexcept { return AngleOf(_movingDirection); }
    [[nodiscard]] Vec2 Position() const noexcept { return _position; }
    [[nodiscard]] int CurrentTile() const noexcept { return _currentTile; }
    [[nodiscard]] int HoleFellInto() const noexcept { return _holeFellInto; }
    [[nodiscard]] Phase GetPhase() const noexcept;
    [[nodiscard]] bool IsWalking() const noexcept { return _walk != Walk::None; }
    // Arrival checks and turns since the last start: a bound for a walk that never ends.
    [[nodiscard]] int Steps() const noexcept { return _steps; }
    // Since the last start; the level counts each mouse once per start.
    [[nodiscard]] bool ReachedGoal() const noexcept { return _reachedGoal; }

private:
    enum class Walk { None, Arriving, WaitingForRotation, Sliding };

    void Arrive(float dt, Board& board, const std::vector<Arrow>& arrows);
    void Continue(float dt);
    void Rotate();
    void OnRotateFinished(const Board& board) noexcept;
    void StopWalk();
    [[nodiscard]] int GetNextTile(const Board& board) const noexcept;

    MouseTemplate _settings;
    LevelObserver* _observer = nullptr;
    float _rotateTime = 0.25f;
    float _fallTime = 0.5f;

    Direction _movingDirection = Direction::Right;
    int _nextTile = -1;
    int _currentTile = -1;
    Vec2 _position;
    bool _canMove = false;
    bool _rotating = false;
    float _rotateElapsed = 0.0f;
    bool _falling = false;
    float _fallElapsed = 0.0f;
    int _holeFellInto = -1;
    bool _moving = false; // the move effect and the walk animation
    Walk _walk = Walk::None;
    Vec2 _slideFrom;
    int _slideTarget = -1; // fixed when the slide begins: a late rotation end cannot bend it
    float _slideTime = 0.0f;
    int _steps = 0;
    bool _reachedGoal = false;
};

} // namespace Brindlecove::Level1::CatMouse
