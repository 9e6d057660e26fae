// SPDX-License-Identifier: MIT
#include "game/level1/valve_pressure/manager.hpp"

#include <cmath>
#include <stdexcept>

#include "engine/effects/effect_sequence.hpp"
#include "engine/effects/standard_effects.hpp"
#include "game/level1/valve_pressure/gauge.hpp"
#include "game/level1/valve_pressure/local_side.hpp"
#include "game/services/logger.hpp"
#include "schema/game_state.hpp"

namespace Brindlecove::Level1::ValvePressure {

void Manager::ShowPressure(bool a, float pressure)
{
    const float angle = pressure / Gauge::_fullScale * _maxGaugeAngle;
    (a ? _dialA : _dialB) = angle;
    Effects::EffectSequence* dial = a ? _playerAGaugeFeedback : _playerBGaugeFeedback;
    if (dial == nullptr) return;
    auto* turn = dial->Find<Effects::RotationTween>();
    // A dial whose sequence has no turn cannot show a pressure: a scene mistake.
    if (turn == nullptr) throw std::logic_error("a valve dial's effect sequence needs a RotationTween");
    turn->toAngle = angle;
    dial->Play();
}

void Manager::OnEnableOrConnect(Schema::GameState& state)
{
    auto& valve = state.level1().waterValve();
    // A solved side's dial stays where it stopped; the other keeps following.
    Keep(valve.OnPressureAChange([this, &valve](const float& p, const float&) {
        if (!valve.solvedA()) ShowPressure(true, p);
    }, false));
    Keep(valve.OnPressureBChange([this, &valve](const float& p, const float&) {
        if (!valve.solvedB()) ShowPressure(false, p);
    }, false));
    auto onSolved = [this](const bool& solved, const bool&) {
        if (!solved) return;
        Logger::Info("<color=green>[Water pressure]</color> Puzzle solved");
        if (!_solved && _solvedFeedback != nullptr) _solvedFeedback->Play();
        _solved = true;
    };
    Keep(LocalIsA() ? valve.OnSolvedAChange(onSolved) : valve.OnSolvedBChange(onSolved));
    // Both dials once from the state, whole numbers, solved sides too.
    ShowPressure(true, std::trunc(valve.pressureA()));
    ShowPressure(false, std::trunc(valve.pressureB()));
}

} // namespace Brindlecove::Level1::ValvePressure
