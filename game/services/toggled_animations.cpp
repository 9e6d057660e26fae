// SPDX-License-Identifier: MIT
#include "game/services/toggled_animations.hpp"

#include <algorithm>
#include <cmath>

namespace Brindlecove {

// Moves progress towards 1 while toggle is set and towards 0 while it is not, shapes it with the
// curve and passes the result to Apply. Each subclass turns that number into an alpha, a colour or
// a position. Their Awake records the starting value that Apply builds on, so it must run before
// the first Update.
void ToggledAnimation::Update(float deltaTime) {
    // A zero duration jumps straight to the end.
    const float step = duration > 0.0f ? deltaTime / duration : 1.0f;
    bool reverse = false;
    if (toggle && progress < 1.0f) {
        progress = std::min(1.0f, progress + step);
    } else if (!toggle && progress > 0.0f) {
        progress = std::max(0.0f, progress - step);
        reverse = true;
    } else {
        // At either end nothing is applied, so other code may change the target while the
        // animation rests.
        return;
    }
    const bool invert = reverse && InvertCurveOnReverse();
    // Inverting mirrors the curve on the way back. For a curve of x squared at progress 0.75,
    // forward gives 0.5625 and inverted reverse 1 - 0.0625 = 0.9375.
    const float a = invert ? 1.0f - curve.Evaluate(1.0f - progress) : curve.Evaluate(progress);
    Apply(a);
}

void CanvasGroupAlphaAnimation::Awake() {
    if (AlphaTarget* group = canvasGroup.Get()) _initialAlpha = group->GetAlpha();
}

void CanvasGroupAlphaAnimation::Apply(float a) {
    AlphaTarget* group = canvasGroup.Get();
    if (group == nullptr) return;
    const float d = _initialAlpha - animateTo;
    group->SetAlpha(d < 0.0f ? std::fabs(a * d) : 1.0f - a * d);
}

void ColorAnimation::Awake() {
    if (ColorTarget* target = Target()) _initialColor = target->GetColor();
}

void ColorAnimation::Apply(float a) {
    ColorTarget* target = Target();
    if (target == nullptr) return;
    // Keeps a curve that overshoots from pushing the colour past either end.
    const float t = std::clamp(a, 0.0f, 1.0f);
    target->SetColor(_initialColor + (animateToColor - _initialColor) * t);
}

void TransformXAnimation::Awake() {
    if (AnchoredPositionTarget* target = rectTransform.Get()) _initialPosition = target->GetAnchoredPosition();
}

void TransformXAnimation::Apply(float a) {
    AnchoredPositionTarget* target = rectTransform.Get();
    if (target == nullptr) return;
    // Not clamped, so an overshooting curve carries the target beyond the distance. From x = 100
    // with distance 50, a = 0.5 gives 125.
    target->SetAnchoredPosition({_initialPosition.x + a * distance, _initialPosition.y});
}

} // namespace Brindlecove
