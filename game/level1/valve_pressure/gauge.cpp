// SPDX-License-Identifier: MIT
#include "game/level1/valve_pressure/gauge.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/effects/effect_sequence.hpp"
#include "schema/game_state.hpp"

namespace Brindlecove::Level1::ValvePressure {

float Gauge::NeedleAngle() const noexcept
{
    return _needle != nullptr ? _needle->GetTransform().LocalRotation() : 0.0f;
}

void Gauge::SetNeedle(float angle)
{
    if (_needle != nullptr) _needle->GetTransform().SetLocalRotation(angle);
}

void Gauge::MarkSolved()
{
    if (_solved) return;
    _solved = true;
    if (_solvedFeedback != nullptr) _solvedFeedback->Play();
}

void Gauge::OnEnableOrConnect(Schema::GameState& state)
{
    auto& valve = state.level1().waterValve();
    const bool a = _gaugeType == GaugeType::A;
    auto onPressure = [this](const float& pressure, const float&) { _destinationGaugeAngle = AngleFor(pressure); };
    auto onSolved = [this](const bool& solved, const bool&) {
        if (solved) MarkSolved();
    };
    Keep(a ? valve.OnPressureAChange(onPressure) : valve.OnPressureBChange(onPressure));
    Keep(a ? valve.OnSolvedAChange(onSolved) : valve.OnSolvedBChange(onSolved));
    // A gauge that arrives late shows the pressure at once; only changes ease.
    _destinationGaugeAngle = AngleFor(a ? valve.pressureA() : valve.pressureB());
    SetNeedle(_destinationGaugeAngle);
    if (a ? valve.solvedA() : valve.solvedB()) MarkSolved();
}

void Gauge::Update(float deltaTime)
{
    if (_solved || _needle == nullptr) return;
    const float now = NeedleAngle();
    // Along the scale, not the shortest turn: from 0 to a pressure past 10
    // (-151.5 degrees) the short way would cross the dial's dead zone.
    const float gap = _destinationGaugeAngle - now;
    if (std::fabs(gap) <= 0.1f) return;
    // Eased: each frame closes 5 x dt of the gap (about 63% in 0.2 s), never past it.
    SetNeedle(now + gap * std::clamp(deltaTime * 5.0f, 0.0f, 1.0f));
}

} // namespace Brindlecove::Level1::ValvePressure
