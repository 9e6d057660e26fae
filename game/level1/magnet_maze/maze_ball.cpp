// SPDX-License-Identifier: MIT
#include "game/level1/magnet_maze/maze_ball.hpp"

#include <tuple>

#include "engine/audio/audio_source.hpp"
#include "engine/core/game_object.hpp"
#include "engine/effects/effect_sequence.hpp"
#include "engine/physics/collider2d.hpp"
#include "engine/physics/rigidbody2d.hpp"

namespace Brindlecove::Level1::Magnet {

namespace {

void Play(Effects::EffectSequence* sequence)
{
    if (sequence != nullptr) sequence->Play();
}

void Loop(Audio::AudioSource* source, bool on)
{
    if (source == nullptr) return;
    if (on) {
        source->SetLoop(true);
        source->SetVolume(0);
        source->Play();
    } else {
        source->Stop();
    }
}

void Tick(std::optional<float>& timer, bool& flag, float seconds)
{
    if (!timer) return;
    *timer -= seconds;
    if (*timer <= 0) {
        timer.reset();
        flag = false;
    }
}

} // namespace

void MazeBall::OnEnable()
{
    Loop(_rollMetalAudio, true);
    Loop(_rollPipeAudio, true);
}

void MazeBall::OnDisable()
{
    // The body goes with its contacts: back in play, the ball lands afresh.
    _metalContacts = _pipeContacts = 0;
    _isOnMetal = _isOnPipe = false;
    _leaveMetalIn.reset();
    _leavePipeIn.reset();
    Loop(_rollMetalAudio, false);
    Loop(_rollPipeAudio, false);
}

float MazeBall::Speed() const
{
    return _rigidbody != nullptr && _rigidbody->HasBody() ? _rigidbody->velocity().Length() : 0.0f;
}

void MazeBall::Step(float seconds)
{
    // The leave timers count physics steps, never frames: the same run rolls
    // the same on every client.
    Tick(_leaveMetalIn, _isOnMetal, seconds);
    Tick(_leavePipeIn, _isOnPipe, seconds);
    if (_rigidbody != nullptr && _rigidbody->HasBody()) {
        if (_direction == BallMoveDirection::Left) _rigidbody->AddForce({-_moveSpeed, 0});
        if (_direction == BallMoveDirection::Right) _rigidbody->AddForce({_moveSpeed, 0});
    }
    const RollSound roll = RollFor(Speed(), _rollFeedbackMagnitude, _isOnMetal, _isOnPipe);
    if (roll.moving) {
        _roll = roll;
        _moving = true;
    } else if (_moving) {
        _moving = false;
        _roll.metalVolume = 0;
        _roll.pipeVolume = 0;
    } else {
        return;
    }
    for (auto [source, pitch, volume] : {std::tuple{_rollMetalAudio, _roll.metalPitch, _roll.metalVolume},
                                         std::tuple{_rollPipeAudio, _roll.pipePitch, _roll.pipeVolume}}) {
        if (source == nullptr) continue;
        source->SetPitch(pitch);
        source->SetVolume(volume);
    }
}

void MazeBall::Land(bool metal)
{
    // From the air only: rolling onto the next piece is no landing.
    if (!_isOnMetal && !_isOnPipe) Play(metal ? _fallOnMetalFeedback : _fallOnPipeFeedback);
    (metal ? _isOnMetal : _isOnPipe) = true;
    ++(metal ? _metalContacts : _pipeContacts);
    (metal ? _leaveMetalIn : _leavePipeIn).reset();
}

void MazeBall::Leave(bool metal)
{
    // Rolling from one piece onto the next touches both for a moment: the
    // ball leaves the floor when it touches none of its pieces.
    int& contacts = metal ? _metalContacts : _pipeContacts;
    if (contacts > 0) --contacts;
    if (contacts == 0) (metal ? _leaveMetalIn : _leavePipeIn) = _leaveFloorAfter;
}

void MazeBall::OnCollisionEnter2D(const Physics::Collision2D& collision)
{
    const Physics::Collider2D* other = collision.other;
    if (other == nullptr) return;
    if (other->CompareTag(MetalFloorTag)) Land(true);
    if (other->CompareTag(PipeFloorTag)) Land(false);
    if (other->CompareTag(FinishTag) && !_reachedFinish) {
        OnFinished();
        Play(_fallOnButtonFeedback);
        _reachedFinish = true;
    }
    // The speed the ball met the wall with: after the step it may rest against it.
    if (collision.relativeVelocity.Length() > _hitWallMagnitude) {
        if (other->CompareTag(MetalWallTag)) Play(_hitMetalWallFeedback);
        if (other->CompareTag(PipeWallTag)) Play(_hitPipeWallFeedback);
    }
}

void MazeBall::OnCollisionExit2D(const Physics::Collision2D& collision)
{
    const Physics::Collider2D* other = collision.other;
    if (other == nullptr) return;
    if (other->CompareTag(MetalFloorTag)) Leave(true);
    if (other->CompareTag(PipeFloorTag)) Leave(false);
}

} // namespace Brindlecove::Level1::Magnet
