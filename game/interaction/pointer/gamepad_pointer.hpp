// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <optional>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/math.hpp"

namespace Brindlecove::Input {
class IPointerTarget;
}

namespace Brindlecove::Render {
class ShapeRenderer;
}

namespace Brindlecove {

// A gamepad plays wherever the mouse does. Its left stick moves a pointer of
// its own over the screen; the d-pad jumps that pointer to the next thing in
// that direction that takes a click (holding it repeats); A presses and lets
// go where the pointer is, so a click is a tap of A and a drag is A held
// while the stick moves (a wheel, a plug, a slider); B is the "Cancel" of
// the common input map. A ring is drawn where the pointer is while the pad
// is in use, so the player always sees what A will press.
class GamepadPointer final : public Core::Component {
public:
    // Apart from the mouse's and the touches': both may be used at once.
    static constexpr int PointerId = -7;
    // Screen heights a second at full deflection.
    static constexpr float StickSpeed = 0.9f;
    static constexpr float DeadZone = 0.2f;
    static constexpr double RepeatDelay = 0.4;
    static constexpr double RepeatEvery = 0.15;
    // The ring shows for this long after the pad was last used.
    static constexpr double ShownFor = 8.0;

    // Pixels of the screen the pointer lives on; world point of a screen point.
    std::function<Core::Vec2()> screenSize;
    std::function<Core::Vec2(Core::Vec2)> screenToWorld;
    Core::Handle<Render::ShapeRenderer> ring;

    [[nodiscard]] Core::Vec2 Position() const noexcept { return _position; }
    [[nodiscard]] bool Shown() const noexcept;
    // Moves the pointer (screen pixels), as the stick would.
    void MoveTo(Core::Vec2 screen);
    // The d-pad's jump: to the nearest click target beyond the one under the
    // pointer in `direction` (screen axes: y grows downwards). False when
    // nothing lies that way.
    bool Jump(Core::Vec2 direction);

protected:
    void OnEnable() override;
    void Update(float deltaTime) override;

private:
    [[nodiscard]] Core::Vec2 Screen() const;
    [[nodiscard]] bool IsBackground(const Input::IPointerTarget* target) const;
    void Touched();

    Core::Vec2 _position{};
    bool _placed = false;
    bool _pressed = false;
    double _lastUse = -1e9;
    std::optional<Core::Vec2> _heldDirection;
    double _nextRepeat = 0.0;
};

} // namespace Brindlecove
