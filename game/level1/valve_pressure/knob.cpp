// SPDX-License-Identifier: MIT
#include "game/level1/valve_pressure/knob.hpp"

#include <cmath>
#include <numeric>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "game/level1/valve_pressure/local_side.hpp"
#include "game/network/send.hpp"
#include "schema/game_state.hpp"

namespace Brindlecove::Level1::ValvePressure {

void Knob::Awake()
{
    RotationKnob::Awake();
    _rotationLast = NormalizedAngle();
}

void Knob::OnEnable()
{
    // A wheel that comes back starts a new window: the old samples describe
    // a turn that ended while it was away.
    _rotations.clear();
    _rotationLast = NormalizedAngle();
}

void Knob::OnDisable()
{
    // The server keeps driving pressure from the last speed it heard, so a
    // wheel going out of use says 0 rather than leaving its last turn standing.
    _rotations.clear();
    Report(true);
}

int Knob::Speed() const noexcept
{
    if (_rotations.empty()) return 0;
    const float mean = std::accumulate(_rotations.begin(), _rotations.end(), 0.0f) / static_cast<float>(_rotations.size());
    return static_cast<int>(std::fabs(std::trunc(mean * _speedMultiplier)));
}

void Knob::FixedUpdate(float)
{
    const float now = NormalizedAngle();
    // Folded, so a clockwise turn across 0 is the small step it was and not
    // a jump of +360 to throw away.
    const float sample = WrapSigned(now - _rotationLast);
    _rotationLast = now;
    // Counter-clockwise turns open nothing: only clockwise steps and stillness count.
    if (sample > 0.0f) return;
    _rotations.push_back(sample);
    while (static_cast<int>(_rotations.size()) > _rotationsCount) _rotations.pop_front();
}

void Knob::Update(float deltaTime)
{
    RotationKnob::Update(deltaTime);
    if (_valveShadow != nullptr) _valveShadow->GetTransform().SetLocalRotation(GetGameObject().GetTransform().LocalRotation());
    Report(false);
}

void Knob::Report(bool now)
{
    const Schema::WaterValve* valve = CurrentValve();
    if (valve != nullptr && LocalSolved(*valve)) return;
    const double time = GetEngine().Time();
    if (!now) {
        if (time <= _lastSyncTime + _syncDelay) return;
        _lastSyncTime = time;
    }
    const int speed = Speed();
    if (speed == _lastSyncedSpeed) return;
    _lastSyncedSpeed = speed;
    Network::Send(Schema::Messages::SetValveSpeed{.speed = static_cast<double>(speed)});
}

} // namespace Brindlecove::Level1::ValvePressure
