// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <vector>

#include "engine/testdriver/query_fields.hpp"
#include "game/flow/views/camera_follow.hpp"
#include "game/network/level1_enums.hpp"
#include "game/network/network_manager.hpp"

namespace Brindlecove::Effects {
class EffectSequence;
}

namespace Brindlecove::Level1::Magnet {

class Magnet;
class MazeBall;

// Ally's maze: puts the ball into play once the crane has delivered it,
// switches the side magnets as the room says (and pulls the ball that way),
// and asks for the maze solved when the ball lands on the button. Only the
// side and the solved flag are shared: the ball rolls on this client alone.
class MazeController final : public Network::NetworkBehaviour, public TestDriver::QueryFields {
public:
    MazeBall* _ball = nullptr; // inactive in the scene until magnetCrane.solved
    std::vector<Magnet*> _leftMagnets;
    std::vector<Magnet*> _rightMagnets;
    Core::GameObject* _follow = nullptr;
    Utils::CameraFollow* _cameraFollow = nullptr;
    std::optional<Utils::BoundingShape> _cameraBoundingShape;
    Effects::EffectSequence* _solvedFeedback = nullptr;

    // magnetCrane.solved: the ball comes into play (at its scene position).
    void InitPuzzle(bool craneSolved);
    void OnSolved(bool solved) noexcept { _solved = solved; }
    void OnMagnetsActivatedChange(BallMoveDirection side);
    // The ball's arrival (one of its _onFinished callbacks).
    void OnFinished();
    // Asks the room to mark the maze solved (another of them).
    static void Solved();
    // The maze view opens (true) or closes: Ally's camera follows the ball.
    void SetCamera(bool follow);

    [[nodiscard]] bool IsSolved() const noexcept { return _solved; }
    [[nodiscard]] bool BallInPlay() const noexcept;
    [[nodiscard]] BallMoveDirection Side() const noexcept { return _side; }

    // The maze's keys in the level's test-driver query (driver.cpp).
    void AddQueryFields(TestDriver::Json& level) const override;

protected:
    void OnEnableOrConnect(Schema::GameState& state) override;

private:
    bool _solved = false;
    BallMoveDirection _side = BallMoveDirection::None;
};

} // namespace Brindlecove::Level1::Magnet
