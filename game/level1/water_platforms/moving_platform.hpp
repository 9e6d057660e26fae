// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace Brindlecove::Core {
class GameObject;
}
namespace Brindlecove::Effects {
class EffectSequence;
}
namespace Brindlecove::Schema {
class WaterPhysicsPlatform;
}
namespace Brindlecove::Level1::General {
class RotationKnob;
class SliderKnob;
}

namespace Brindlecove::Level1::Water::Physics {

// One platform of the pour: slid along x and y between its two markers by
// two slider knobs and turned by a rotation knob. A local drag moves it at
// once and sends the change on release; the room's value then animates it
// on both screens (here it already stands there, so nothing plays again).
class MovingPlatform final : public Core::Component {
public:
    // Scene settings.
    std::string _index;  // its key in waterPhysics.platforms
    General::SliderKnob* _horizontalSlider = nullptr;
    General::SliderKnob* _verticalSlider = nullptr;
    General::RotationKnob* _rotationKnob = nullptr;
    Core::Vec2 _minPosition{};  // the platform's travel, in its parent's space
    Core::Vec2 _maxPosition{};
    Core::GameObject* _platform = nullptr;  // the body that moves (its collider follows its transform)
    Effects::EffectSequence* _moveFeedback = nullptr;
    Effects::EffectSequence* _rotateFeedback = nullptr;

    void Initialize(float moveTime);
    // The room's entry: at once, or animated over the move time.
    void UpdatePlatform(const Schema::WaterPhysicsPlatform& entry, bool overTime);
    // Registers the scene's layout as the shared one (the room keeps the first registration).
    void Register() const;

    // Fractions of the travel (0 at the minimum marker) and the angle, 0..360.
    [[nodiscard]] float X() const noexcept;
    [[nodiscard]] float Y() const noexcept;
    [[nodiscard]] float Angle() const noexcept;
    [[nodiscard]] bool IsAnimating() const noexcept { return _moving || _rotating; }

    [[nodiscard]] static Core::Vec2 GetMovePosition(Core::Vec2 percent, Core::Vec2 min, Core::Vec2 max) noexcept;
    [[nodiscard]] static float GetPercentValue(float value, float min, float max) noexcept;

protected:
    void Update(float deltaTime) override;

private:
    void MoveHorizontally(float fraction, bool playFeedback);
    void MoveVertically(float fraction, bool playFeedback);
    void SetRotation(float angle);
    [[nodiscard]] Core::Vec2 Position() const noexcept;
    void Place(Core::Vec2 position);

    float _moveTime = 0.35f;
    bool _moving = false, _rotating = false;
    Core::Vec2 _moveFrom{}, _moveTo{};
    float _moveElapsed = 0.0f;
    float _rotateFrom = 0.0f, _rotateTo = 0.0f, _rotateElapsed = 0.0f;
};

} // namespace Brindlecove::Level1::Water::Physics
