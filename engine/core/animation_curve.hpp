// SPDX-License-Identifier: MIT
#pragma once

#include <initializer_list>
#include <vector>

namespace Brindlecove::Core {

// A key of an AnimationCurve: value at time, with the slopes arriving and leaving.
struct CurveKey {
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;
    float outTangent = 0.0f;
};

// Easing curve made of cubic Hermite segments between keys, held flat
// before the first key and after the last (the usual tween curve).
class AnimationCurve {
public:
    AnimationCurve() = default;
    AnimationCurve(std::initializer_list<CurveKey> keys);
    explicit AnimationCurve(std::vector<CurveKey> keys);

    // Straight line from (t0, v0) to (t1, v1).
    [[nodiscard]] static AnimationCurve Linear(float t0 = 0.0f, float v0 = 0.0f, float t1 = 1.0f, float v1 = 1.0f);
    // Smooth start and stop (flat tangents at both ends).
    [[nodiscard]] static AnimationCurve EaseInOut(float t0 = 0.0f, float v0 = 0.0f, float t1 = 1.0f, float v1 = 1.0f);
    [[nodiscard]] static AnimationCurve Constant(float value);

    // An empty curve evaluates to 0.
    [[nodiscard]] float Evaluate(float time) const noexcept;
    [[nodiscard]] const std::vector<CurveKey>& Keys() const noexcept { return _keys; }

private:
    std::vector<CurveKey> _keys; // sorted by time
};

} // namespace Brindlecove::Core
