// SPDX-License-Identifier: MIT
// The maze and its plug in the level's test-driver query.
#include <nlohmann/json.hpp>

#include "engine/core/game_object.hpp"
#include "game/level1/magnet_maze/maze_ball.hpp"
#include "game/level1/magnet_maze/maze_controller.hpp"
#include "game/level1/magnet_maze/plug.hpp"
#include "game/level1/magnet_maze/steering_controller.hpp"

namespace Brindlecove::Level1::Magnet {

// Reports the maze's state as keys in the level's JSON object, to which both controllers add their
// own. Nothing in the game is changed. The ball's and the plug's keys appear only when those
// objects are set, so a reader must allow for their absence.
void MazeController::AddQueryFields(TestDriver::Json& level) const
{
    level["mazeBallInPlay"] = BallInPlay();
    level["mazeSide"] = std::string(ToName(_side));
    level["mazeSolved"] = _solved;
    if (_ball != nullptr) {
        // Written even while the ball is inactive; mazeBallInPlay tells the two cases apart.
        const Core::Vec2 at = _ball->GetTransform().Position();
        // A braced pair of numbers becomes a JSON array, [x, y].
        level["mazeBall"] = {at.x, at.y};
        level["mazeBallFinished"] = _ball->ReachedFinish();
    }
}

void MazeSteeringController::AddQueryFields(TestDriver::Json& level) const
{
    level["mazePlugFree"] = _plugFree;
    level["mazePluggedSide"] = PluggedSide();
    if (_plug != nullptr) {
        const Core::Vec2 at = _plug->GetTransform().Position();
        level["mazePlug"] = {at.x, at.y};
    }
}

} // namespace Brindlecove::Level1::Magnet
