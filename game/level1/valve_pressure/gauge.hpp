// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "game/network/network_manager.hpp"

namespace Brindlecove::Core {
class GameObject;
}
namespace Brindlecove::Effects {
class EffectSequence;
}

namespace Brindlecove::Level1::ValvePressure {

enum class GaugeType : std::uint8_t { A = 0, B = 1 };

// A needle gauge of one side's pressure. The needle eases towards the
// pressure's angle and stops for good once that side is solved.
class Gauge final : public Network::NetworkBehaviour {
public:
    static constexpr float _maxGaugeAngle = -303.0f;  // the needle at full scale, clockwise
    static constexpr float _fullScale = 20.0f;         // pressure at _maxGaugeAngle

    // Scene settings.
    GaugeType _gaugeType = GaugeType::A;
    Core::GameObject* _needle = nullptr;
    Effects::EffectSequence* _solvedFeedback = nullptr;

    [[nodiscard]] static float AngleFor(float pressure) noexcept { return pressure / _fullScale * _maxGaugeAngle; }
    [[nodiscard]] float Destination() const noexcept { return _destinationGaugeAngle; }
    [[nodiscard]] bool Solved() const noexcept { return _solved; }
    [[nodiscard]] float NeedleAngle() const noexcept;

protected:
    void OnEnableOrConnect(Schema::GameState& state) override;
    void Update(float deltaTime) override;

private:
    void SetNeedle(float angle);
    void MarkSolved();

    float _destinationGaugeAngle = 0.0f;
    bool _solved = false;
};

} // namespace Brindlecove::Level1::ValvePressure
