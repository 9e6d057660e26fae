// SPDX-License-Identifier: MIT
#include "game/level1/magnet_crane/crane_controller.hpp"

#include "engine/core/game_object.hpp"
#include "engine/effects/effect_sequence.hpp"
#include "engine/physics/rigidbody2d.hpp"
#include "game/flow/player/player.hpp"
#include "game/level1/magnet_crane/crane_ball.hpp"
#include "game/level1/magnet_crane/rope_joint.hpp"
#include "game/level1/magnet_kit/magnet.hpp"
#include "game/network/send.hpp"
#include "schema/game_state.hpp"

namespace Brindlecove::Level1::Magnet {

namespace {
// Turns the room's crane state into movement on this screen. State callbacks store the stick's
// direction and switch the magnet; FixedUpdate then reads the stored direction and either drives
// hook, trolley and rope or brings them to rest. MoveCrane and StopMovement share two flags:
// _driven says the hook still has a velocity to zero, _moving says a motor sound is running. They
// are separate because a hook held at a bound is zeroed again and again while its sound ends once.
void Play(Effects::EffectSequence* e)
{
    if (e != nullptr) e->Play();
}
void Stop(Effects::EffectSequence* e)
{
    if (e != nullptr) e->Stop();
}
Core::Vec2 At(const Core::Handle<Core::GameObject>& marker, Core::Vec2 otherwise)
{
    // A marker that is gone gives the caller's fallback; the callers pass values 1e9 units out, so
    // a missing bound does not limit the hook.
    const Core::GameObject* o = marker.Get();
    return o != nullptr ? o->GetTransform().Position() : otherwise;
}
} // namespace

void CraneController::Start()
{
    const float hide = At(_hidePosition, {0, 1e9f}).y;
    for (RopeJoint* segment : _ropeJoints)
        if (segment != nullptr) segment->Initialize(hide);
    if (auto* base = _craneBase.Get(); base != nullptr && _hookRigidbody != nullptr) {
        const Core::Vec2 p = base->GetTransform().Position();
        // Lines the trolley up before the first move, since MoveCrane shifts it only during
        // sideways travel.
        base->GetTransform().SetPosition({_hookRigidbody->GetTransform().Position().x, p.y});
    }
}

void CraneController::OnEnableOrConnect(Schema::GameState& state)
{
    auto& crane = state.level1().magnetCrane();
    Keep(crane.OnActivatedChange([this](const bool& now, const bool&) { OnMagnetActivated(now); }, false));
    Keep(crane.OnSolvedChange([this](const bool& now, const bool&) { OnSolved(now); }, false));
    // Either axis callback reads both axes, so a change of one keeps the other. The lambdas hold
    // crane by reference: the state must outlive them.
    Keep(crane.OnAxisXChange([this, &crane](const float&, const float&) { OnDirectionChange({crane.axisX(), crane.axisY()}); }, false));
    Keep(crane.OnAxisYChange([this, &crane](const float&, const float&) { OnDirectionChange({crane.axisX(), crane.axisY()}); }, false));
    // A join or reconnection resumes the room's stick and magnet at once; the
    // hook and its load stay where this screen has them.
    _moveDirection = {crane.axisX(), crane.axisY()};
    _solved = crane.solved();
    if (_magnet != nullptr) _magnet->ChangeActive(crane.activated());
    if (_solved) {
        // Delivered before this screen came: the ball is in Ally's maze.
        auto* ball = _ball.Get();
        if (ball != nullptr && ball->ActiveSelf()) {
            // A ball that finished on this screen is left to CraneBall, which deactivates it after
            // its callbacks.
            if (auto* b = ball->GetComponent<CraneBall>(); b == nullptr || !b->Finished()) ball->SetActive(false);
        }
    }
}

void CraneController::OnDirectionChange(Core::Vec2 direction)
{
    // StopMovement needs the way just left to pick the motor sound to end: after {1, 0} becomes
    // {0, 0}, the 1 kept here selects the horizontal one.
    _previousMoveDirection = _moveDirection;
    _moveDirection = direction;
}

void CraneController::OnMagnetActivated(bool activated)
{
    if (_magnet != nullptr) _magnet->ChangeActive(activated);
}

void CraneController::OnFinished()
{
    // _solved is not set here: it follows the room's state, through OnSolved or on connecting.
    if (_solved) return;
    Network::Send(Schema::Messages::SetCraneSolved{});
    Play(_solvedFeedback);
}

void CraneController::SetCamera(bool follow)
{
    const Player* player = Player::localPlayer();
    if (_cameraFollow == nullptr || player == nullptr || player->detective != Detective::OldDog) return;
    // Asked twice, the follow would take the followed spot for the camera's
    // own and give the camera back there.
    if (follow == _cameraFollowing) return;
    _cameraFollowing = follow;
    if (follow) {
        _cameraFollow->SetCameraFollow(_follow, _cameraBoundingShape);
    } else {
        _cameraFollow->SetCameraFollow({}, std::nullopt);
    }
}

void CraneController::FixedUpdate(float fixedDeltaTime)
{
    // MoveCrane and StopMovement use the hook unchecked and rely on this test.
    if (_hookRigidbody == nullptr || !_hookRigidbody->HasBody()) return;
    if (_moveDirection.x == 0.0f && _moveDirection.y == 0.0f) {
        StopMovement(false, false);
    } else {
        MoveCrane(fixedDeltaTime);
    }
}

void CraneController::MoveCrane(float step)
{
    const Core::Vec2 p = _hookRigidbody->position();
    const Core::Vec2 topLeft = At(_topLeftPoint, {-1e9f, 1e9f});
    const Core::Vec2 bottomRight = At(_bottomRightPoint, {1e9f, -1e9f});
    const Core::Vec2 dir = _moveDirection;
    // Only a push outward is stopped, so the stick can still lead back: with the left bound at -5
    // and the hook at -5, x = -1 stops and x = 1 moves. A stop at one bound ends travel on both
    // axes for that step.
    if ((dir.x < 0 && p.x <= topLeft.x) || (dir.x > 0 && p.x >= bottomRight.x)) {
        _driven = true;  // held at the bound: zeroed every step
        StopMovement(true, false);
        return;
    }
    // World y runs up, so the top left marker holds the upper limit.
    if ((dir.y > 0 && p.y >= topLeft.y) || (dir.y < 0 && p.y <= bottomRight.y)) {
        _driven = true;
        StopMovement(false, true);
        return;
    }
    // The step length scales a velocity here, not a distance: at speed 100 a 0.01 s step gives 1
    // unit per second, a 0.02 s step 2. A new fixed step needs a new _movementSpeed.
    const Core::Vec2 velocity = dir * (step * _movementSpeed);
    _hookRigidbody->SetVelocity(velocity);
    _driven = true;
    if (dir.y != 0.0f)
        for (RopeJoint* segment : _ropeJoints)
            if (segment != nullptr) segment->TryUpdateState(false);
    if (auto* base = _craneBase.Get(); base != nullptr && dir.x != 0.0f) {
        const Core::Vec2 b = base->GetTransform().Position();
        base->GetTransform().SetPosition({p.x, b.y});
    }
    for (RopeJoint* segment : _ropeJoints)
        if (segment != nullptr) segment->TryMove(velocity);
    if (_moving && (dir.x != 0.0f) != (_movingDirection.x != 0.0f)) {
        // The stick went straight from one axis to the other: swap the motor sounds.
        Stop(_movingDirection.x != 0.0f ? _craneMoveHorizontalFeedback : _craneMoveVerticalFeedback);
        // Clearing the flag lets the block below start the new axis's sound in this same step. A
        // reversal such as {1, 0} to {-1, 0} does not come here, and its sound runs on.
        _moving = false;
    }
    if (!_moving) {
        if (dir.y != 0.0f) Play(_craneMoveVerticalFeedback);
        if (dir.x != 0.0f) Play(_craneMoveHorizontalFeedback);
        _moving = true;
        _movingDirection = dir;
    }
}

void CraneController::StopMovement(bool forceStopX, bool forceStopY)
{
    // Runs once after a release, because only MoveCrane sets the flag again.
    if (_driven) {
        _driven = false;
        const Core::Vec2 v = _hookRigidbody->velocity();
        if (v.x != 0.0f || v.y != 0.0f) _hookRigidbody->SetVelocity({0, 0});
        for (RopeJoint* segment : _ropeJoints)
            if (segment != nullptr) segment->StopMovement();
    }
    if (!_moving) return;
    // At a bound the stick is still pushed, so the previous direction may be zero; the force flag
    // names the blocked axis instead.
    if (_previousMoveDirection.y != 0.0f || forceStopY) {
        Stop(_craneMoveVerticalFeedback);
        Play(_craneStopVerticalFeedback);
        _moving = false;
    }
    // Not an else: after a diagonal both motor sounds have to end.
    if (_previousMoveDirection.x != 0.0f || forceStopX) {
        Stop(_craneMoveHorizontalFeedback);
        Play(_craneStopHorizontalFeedback);
        _moving = false;
    }
}

} // namespace Brindlecove::Level1::Magnet
