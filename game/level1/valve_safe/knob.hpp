// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "game/level1/props/rotation_knob.hpp"

namespace Brindlecove::Effects {
class EffectSequence;
}

namespace Brindlecove::Level1::ValveSafe {

class Manager;

// The safe's combination dial. Its pointer passes four zones (top, left,
// bottom, right; 60 degrees wide, gaps of 30 between them); entering a zone
// other than the last recorded one records that zone with the direction of
// the step that entered it, and asks the safe to check the moves.
class Knob final : public General::RotationKnob {
public:
    enum class RotationDirection : std::uint8_t { Left = 0, Right = 1, None = 2 };  // Left: counter-clockwise
    enum class Position : std::uint8_t { Left = 0, Right = 1, Top = 2, Bottom = 3, None = 4 };
    struct RotationPositionData {
        RotationDirection rotation = RotationDirection::None;
        Position position = Position::None;
        [[nodiscard]] bool operator==(const RotationPositionData&) const = default;
    };

    // Scene settings (degrees, counter-clockwise from the top).
    Effects::EffectSequence* _rotateEndFeedback = nullptr;
    float _topPositionAngleStart = 0.0f;
    float _topPositionAngleEnd = 360.0f;
    float _leftPositionAngle = 90.0f;
    float _bottomPositionAngle = 180.0f;
    float _rightPositionAngle = 270.0f;
    static constexpr float _rotationPositionOffset = 30.0f;  // half the width of a zone

    void Initialize(Manager& safeController);
    // The zone of a dial angle in 0..360.
    [[nodiscard]] Position ZoneOf(float angle) const noexcept;
    [[nodiscard]] RotationPositionData Registered() const noexcept { return _registeredRotationPositionData; }

    void OnBeginDrag(const Input::PointerEventData& data) override;
    void OnDrag(const Input::PointerEventData& data) override;
    void OnEndDrag(const Input::PointerEventData& data) override;

    // Names as the level data writes them; nullopt for an unknown name.
    [[nodiscard]] static std::optional<RotationDirection> DirectionNamed(std::string_view name) noexcept;
    [[nodiscard]] static std::optional<Position> PositionNamed(std::string_view name) noexcept;

protected:
    void Update(float deltaTime) override;

private:
    // One step of the dial, from wherever it was to its angle now.
    void Step();

    Manager* _safeController = nullptr;
    float _currentAngle = 0.0f;  // continuous, as the knob counts it
    RotationPositionData _dynamicRotationPositionData;
    RotationPositionData _registeredRotationPositionData;
};

} // namespace Brindlecove::Level1::ValveSafe
