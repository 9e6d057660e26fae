// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <vector>

#include "engine/core/handle.hpp"
#include "engine/core/math.hpp"
#include "engine/testdriver/query_fields.hpp"
#include "game/flow/views/camera_follow.hpp"
#include "game/network/network_manager.hpp"

namespace Brindlecove::Effects {
class EffectSequence;
}
namespace Brindlecove::Physics {
class Rigidbody2D;
}

namespace Brindlecove::Level1::Magnet {

class Magnet;
class RopeJoint;

// The crane in OldDog's hall. Only the stick's direction, the magnet switch,
// the solved flag and the can count are shared; every screen that shows the
// hall simulates hook, rope and load itself from the shared direction, in
// the engine's fixed steps, so two screens fed the same directions at the
// same steps move alike.
class CraneController final : public Network::NetworkBehaviour, public TestDriver::QueryFields {
public:
    // Scene settings.
    Physics::Rigidbody2D* _hookRigidbody = nullptr;
    Magnet* _magnet = nullptr;
    Core::Handle<Core::GameObject> _craneBase;      // the trolley on the rail, kept over the hook
    std::vector<RopeJoint*> _ropeJoints;            // top to bottom
    Utils::CameraFollow* _cameraFollow = nullptr;
    Core::Handle<Core::GameObject> _follow;
    std::optional<Utils::BoundingShape> _cameraBoundingShape;
    // Hook speed = direction * step length * _movementSpeed: 100 makes 2
    // units per second at the 0.02 s step, the hall's 21.8 units of travel in
    // about 11 s (docs/level1.md, "Units").
    float _movementSpeed = 100.0f;
    Core::Handle<Core::GameObject> _topLeftPoint;
    Core::Handle<Core::GameObject> _bottomRightPoint;
    Core::Handle<Core::GameObject> _hidePosition;
    Effects::EffectSequence* _craneMoveHorizontalFeedback = nullptr;
    Effects::EffectSequence* _craneMoveVerticalFeedback = nullptr;
    Effects::EffectSequence* _craneStopHorizontalFeedback = nullptr;
    Effects::EffectSequence* _craneStopVerticalFeedback = nullptr;
    Effects::EffectSequence* _solvedFeedback = nullptr;
    // The crane ball, left out of the hall on a screen that joins after it was delivered.
    Core::Handle<Core::GameObject> _ball;
    // Read by the test driver only: where the loads still in the hall and the bin are.
    std::vector<Core::Handle<Core::GameObject>> _cans;
    Core::Handle<Core::GameObject> _recycleZone;

    // The state's stick: remembers the previous one and takes `direction`.
    void OnDirectionChange(Core::Vec2 direction);
    void OnMagnetActivated(bool activated);
    void OnSolved(bool solved) noexcept { _solved = solved; }
    // The crane ball's finish callback: asks the room once and plays the solved effect.
    void OnFinished();
    // The crane view opens (true) or closes: only OldDog's camera follows the hook.
    void SetCamera(bool follow);

    [[nodiscard]] Core::Vec2 MoveDirection() const noexcept { return _moveDirection; }
    [[nodiscard]] bool Moving() const noexcept { return _moving; }
    [[nodiscard]] bool Solved() const noexcept { return _solved; }

    // "crane": hook [x, y], direction [x, y], magnetOn, held, ballFinished, solved (driver.cpp).
    void AddQueryFields(TestDriver::Json& level) const override;

protected:
    void Start() override;
    void FixedUpdate(float fixedDeltaTime) override;
    void OnEnableOrConnect(Schema::GameState& state) override;

private:
    void MoveCrane(float step);
    void StopMovement(bool forceStopX, bool forceStopY);

    Core::Vec2 _moveDirection{};
    Core::Vec2 _previousMoveDirection{};
    bool _solved = false;
    bool _moving = false;
    // The hook was driven in the last step: a released hook is stopped once,
    // then hangs and swings on its rope (zeroing it every step would pin it).
    bool _driven = false;
    Core::Vec2 _movingDirection{};  // the one the motor sound started with
    bool _cameraFollowing = false;
};

} // namespace Brindlecove::Level1::Magnet
