// SPDX-License-Identifier: MIT
#pragma once

#include "engine/core/animation_curve.hpp"
#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "game/services/display_targets.hpp"

namespace Brindlecove {

// A tween switched on and off: while `toggle` is set, `progress` climbs to 1
// at 1/`duration` per second, while clear it falls back to 0 from wherever it
// is, and the target is updated after each change with a = curve(progress).
// Running backwards with `invertCurveOnReverse`, a = 1 - curve(1 - progress),
// so the way back mirrors the way out.
class ToggledAnimation : public Core::Component {
public:
    bool toggle = false;
    float progress = 0.0f;
    float duration = 1.0f;
    Core::AnimationCurve curve = Core::AnimationCurve::Linear();

    void Toggle() noexcept { toggle = !toggle; }
    void SetToggle(bool value) noexcept { toggle = value; }

protected:
    void Update(float deltaTime) final;
    // Applies the eased value a to the target.
    virtual void Apply(float a) = 0;
    [[nodiscard]] virtual bool InvertCurveOnReverse() const noexcept { return false; }
};

class CanvasGroupAlphaAnimation final : public ToggledAnimation {
public:
    float animateTo = 0.0f;
    TargetRef<AlphaTarget> canvasGroup;
    [[nodiscard]] float InitialAlpha() const noexcept { return _initialAlpha; }

protected:
    void Awake() override;
    void Apply(float a) override;

private:
    float _initialAlpha = 1.0f;
};

// Shared by the image and text colour tweens.
class ColorAnimation : public ToggledAnimation {
public:
    Core::Color animateToColor{};
    bool invertCurveOnReverse = false;
    [[nodiscard]] Core::Color InitialColor() const noexcept { return _initialColor; }

protected:
    [[nodiscard]] virtual ColorTarget* Target() const noexcept = 0;
    [[nodiscard]] bool InvertCurveOnReverse() const noexcept override { return invertCurveOnReverse; }
    void Awake() override;
    void Apply(float a) override;

private:
    Core::Color _initialColor{};
};

class ImageColorAnimation final : public ColorAnimation {
public:
    TargetRef<ColorTarget> image;

protected:
    [[nodiscard]] ColorTarget* Target() const noexcept override { return image.Get(); }
};

class TextColorAnimation final : public ColorAnimation {
public:
    TargetRef<ColorTarget> text;

protected:
    [[nodiscard]] ColorTarget* Target() const noexcept override { return text.Get(); }
};

class TransformXAnimation final : public ToggledAnimation {
public:
    float distance = 100.0f;
    bool invertCurveOnReverse = false;
    TargetRef<AnchoredPositionTarget> rectTransform;
    [[nodiscard]] Core::Vec2 InitialPosition() const noexcept { return _initialPosition; }

protected:
    void Awake() override;
    void Apply(float a) override;
    [[nodiscard]] bool InvertCurveOnReverse() const noexcept override { return invertCurveOnReverse; }

private:
    Core::Vec2 _initialPosition{};
};

} // namespace Brindlecove
