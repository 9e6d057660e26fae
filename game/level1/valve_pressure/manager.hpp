// SPDX-License-Identifier: MIT
#pragma once

#include "engine/testdriver/query_fields.hpp"
#include "game/network/network_manager.hpp"

namespace Brindlecove::Effects {
class EffectSequence;
}

namespace Brindlecove::Level1::ValvePressure {

// The water valve on one client: the two dials that repeat both pressures
// (each an effect sequence whose RotationTween turns its pointer) and the
// local side's solved moment. Everything that decides is on the server.
class Manager final : public Network::NetworkBehaviour, public TestDriver::QueryFields {
public:
    // Scene settings.
    Effects::EffectSequence* _solvedFeedback = nullptr;
    Effects::EffectSequence* _playerAGaugeFeedback = nullptr;
    Effects::EffectSequence* _playerBGaugeFeedback = nullptr;
    float _maxGaugeAngle = -303.0f;

    [[nodiscard]] bool Solved() const noexcept { return _solved; }
    // The angle the A or B dial was last asked to show.
    [[nodiscard]] float DialAngle(bool a) const noexcept { return a ? _dialA : _dialB; }

    // "valveSolved" (the local side), "valvePressures" [A, B], "valveSolvedSides" [A, B].
    void AddQueryFields(TestDriver::Json& level) const override;

protected:
    void OnEnableOrConnect(Schema::GameState& state) override;

private:
    void ShowPressure(bool a, float pressure);

    bool _solved = false;
    float _dialA = 0.0f, _dialB = 0.0f;
};

} // namespace Brindlecove::Level1::ValvePressure
