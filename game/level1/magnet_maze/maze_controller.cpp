// SPDX-License-Identifier: MIT
#include "game/level1/magnet_maze/maze_controller.hpp"

#include "engine/core/game_object.hpp"
#include "engine/effects/effect_sequence.hpp"
#include "game/flow/player/player.hpp"
#include "game/level1/magnet_kit/magnet.hpp"
#include "game/level1/magnet_maze/maze_ball.hpp"
#include "game/network/send.hpp"
#include "schema/game_state.hpp"
#include "schema/messages/game_messages.hpp"

namespace Brindlecove::Level1::Magnet {

namespace {

// Applies the room's state to the maze: the reported side switches two groups of magnets and
// steers the ball, and the solved crane brings the ball into play. Changes arrive through the
// subscriptions made on connecting, while solving the maze goes out as a message. The side is kept
// in _side so that a ball activated later starts with the right pull.
BallMoveDirection SideOf(std::int8_t value) noexcept
{
    // The room's value is checked by the server's table; anything else reads as off.
    return value == 1 ? BallMoveDirection::Left : value == 2 ? BallMoveDirection::Right : BallMoveDirection::None;
}

} // namespace

void MazeController::OnEnableOrConnect(Schema::GameState& state)
{
    auto& level = state.level1();
    // May run at once, before the side is known; the ball then starts with the old _side and the
    // call at the end of this method corrects it.
    Keep(level.magnetCrane().OnSolvedChange([this](bool v, bool) { InitPuzzle(v); }, true));
    Keep(level.magnetMaze().OnSolvedChange([this](bool v, bool) { OnSolved(v); }, true));
    Keep(level.magnetMaze().OnMagnetsActivatedChange(
        [this](std::int8_t v, std::int8_t) { OnMagnetsActivatedChange(SideOf(v)); }, true));
    // A joining client shows the room's magnets and pulls the ball at once,
    // also when the side is None (an immediate call skips a default value).
    OnMagnetsActivatedChange(SideOf(level.magnetMaze().magnetsActivated()));
}

void MazeController::InitPuzzle(bool craneSolved)
{
    // An active ball is left alone, so a repeated report does not disturb it, and a crane reported
    // unsolved does not take it away.
    if (!craneSolved || _ball == nullptr || _ball->GetGameObject().ActiveSelf()) return;
    _ball->GetGameObject().SetActive(true);
    _ball->SetDirection(_side);
}

void MazeController::OnMagnetsActivatedChange(BallMoveDirection side)
{
    _side = side;
    // Both groups are told on every change: Left to Right turns the left ones off and the right
    // ones on, and None turns both off.
    for (Magnet* magnet : _leftMagnets)
        if (magnet != nullptr) magnet->ChangeActive(side == BallMoveDirection::Left);
    for (Magnet* magnet : _rightMagnets)
        if (magnet != nullptr) magnet->ChangeActive(side == BallMoveDirection::Right);
    if (_ball != nullptr) _ball->SetDirection(side);
}

void MazeController::OnFinished()
{
    // Plays without waiting for the room's answer; once _solved is set, finishing again is silent.
    if (!_solved && _solvedFeedback != nullptr) _solvedFeedback->Play();
}

// Only sends: _solved is not set here, and the room's flag comes back through the subscription to
// OnSolved.
void MazeController::Solved() { Network::Send(Schema::Messages::SetMagnetMazeSolved{}); }

void MazeController::SetCamera(bool follow)
{
    const Player* player = Player::Instance();
    // Both following and releasing apply only where the local player is the Ally; for anyone else
    // the camera is left as it is.
    if (_cameraFollow == nullptr || player == nullptr || player->detective != Detective::Ally) return;
    if (follow)
        _cameraFollow->SetCameraFollow(Core::Handle<Core::GameObject>(_follow), _cameraBoundingShape);
    else
        _cameraFollow->SetCameraFollow({}, std::nullopt);
}

bool MazeController::BallInPlay() const noexcept { return _ball != nullptr && _ball->GetGameObject().ActiveSelf(); }

} // namespace Brindlecove::Level1::Magnet
