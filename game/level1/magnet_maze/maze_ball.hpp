// SPDX-License-Identifier: MIT
#pragma once

#include <optional>

#include "engine/physics/physics2d.hpp"
#include "game/level1/magnet_kit/ball.hpp"
#include "game/level1/magnet_maze/maze_math.hpp"
#include "game/network/level1_enums.hpp"

namespace Brindlecove::Audio {
class AudioSource;
}
namespace Brindlecove::Effects {
class EffectSequence;
}
namespace Brindlecove::Physics {
class Rigidbody2D;
}

namespace Brindlecove::Level1::Magnet {

// The maze's ball: pulled sideways by the switched-on magnets at every
// physics step, rolling with a sound that follows its speed and its floor,
// landing, knocking and arriving with effects. Tags of the maze's parts:
// "MetalFloor", "PipeFloor", "MetalWall", "PipeWall", "Finish".
class MazeBall final : public Ball, public Physics::IContactHandler {
public:
    static constexpr const char* MetalFloorTag = "MetalFloor";
    static constexpr const char* PipeFloorTag = "PipeFloor";
    static constexpr const char* MetalWallTag = "MetalWall";
    static constexpr const char* PipeWallTag = "PipeWall";
    static constexpr const char* FinishTag = "Finish";

    Physics::Rigidbody2D* _rigidbody = nullptr;
    Audio::AudioSource* _rollMetalAudio = nullptr;
    Audio::AudioSource* _rollPipeAudio = nullptr;
    // The magnets' pull, force units (100 reference ones).
    float _moveSpeed = 1.0f;
    // Units per second: 20 and 10 reference pixels.
    float _rollFeedbackMagnitude = 0.2f;
    float _hitWallMagnitude = 0.1f;
    // Seconds off a floor before the ball counts as in the air: short hops
    // between floor pieces are no falls.
    float _leaveFloorAfter = 0.25f;
    Effects::EffectSequence* _fallOnMetalFeedback = nullptr;
    Effects::EffectSequence* _fallOnPipeFeedback = nullptr;
    Effects::EffectSequence* _fallOnButtonFeedback = nullptr;
    Effects::EffectSequence* _hitMetalWallFeedback = nullptr;
    Effects::EffectSequence* _hitPipeWallFeedback = nullptr;

    void SetDirection(BallMoveDirection direction) noexcept { _direction = direction; }
    [[nodiscard]] BallMoveDirection Direction() const noexcept { return _direction; }
    [[nodiscard]] bool IsOnMetal() const noexcept { return _isOnMetal; }
    [[nodiscard]] bool IsOnPipe() const noexcept { return _isOnPipe; }
    [[nodiscard]] bool IsMoving() const noexcept { return _moving; }
    [[nodiscard]] bool ReachedFinish() const noexcept { return _reachedFinish; }
    // What the rolling loops play after the last step.
    [[nodiscard]] const RollSound& Rolling() const noexcept { return _roll; }

    // One physics step of the ball's own rules (the pull and the rolling
    // sound); the engine calls it through FixedUpdate.
    void Step(float seconds);

    void OnCollisionEnter2D(const Physics::Collision2D& collision) override;
    void OnCollisionExit2D(const Physics::Collision2D& collision) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void FixedUpdate(float fixedDeltaTime) override { Step(fixedDeltaTime); }

private:
    void Land(bool metal);
    void Leave(bool metal);
    [[nodiscard]] float Speed() const;

    BallMoveDirection _direction = BallMoveDirection::None;
    bool _moving = false;
    bool _isOnMetal = false;
    bool _isOnPipe = false;
    bool _reachedFinish = false;
    int _metalContacts = 0, _pipeContacts = 0;
    // Seconds left before leaving the metal or the pipe floor counts.
    std::optional<float> _leaveMetalIn, _leavePipeIn;
    RollSound _roll;
};

} // namespace Brindlecove::Level1::Magnet
