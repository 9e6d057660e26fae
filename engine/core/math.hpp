// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <cmath>

namespace Brindlecove::Core {

// Small value types for 2D vectors and colours, with a factor for turning degrees into radians.
// Arithmetic works channel by channel and returns a new value, except for the compound operators
// of Vec2, which change it in place. Results are not limited to a range unless Clamped01 is
// called.
struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vec2() noexcept = default;
    constexpr Vec2(float x_, float y_) noexcept : x(x_), y(y_) {}

    constexpr Vec2 operator+(Vec2 o) const noexcept { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const noexcept { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const noexcept { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const noexcept { return {x * s, y * s}; }
    // The divisor is not checked; callers that may have zero must test it first, as SetParent
    // does.
    constexpr Vec2 operator/(float s) const noexcept { return {x / s, y / s}; }
    constexpr Vec2& operator+=(Vec2 o) noexcept { x += o.x; y += o.y; return *this; }
    constexpr Vec2& operator-=(Vec2 o) noexcept { x -= o.x; y -= o.y; return *this; }
    constexpr Vec2& operator*=(float s) noexcept { x *= s; y *= s; return *this; }
    // Exact comparison with no tolerance, so values that differ only by rounding are unequal.
    constexpr bool operator==(const Vec2&) const noexcept = default;

    [[nodiscard]] float Length() const noexcept { return std::sqrt(x * x + y * y); }
    [[nodiscard]] constexpr float Dot(Vec2 o) const noexcept { return x * o.x + y * o.y; }
    // t is not clamped: from (0, 0) to (10, 0), t = 1.5 gives (15, 0).
    [[nodiscard]] static Vec2 Lerp(Vec2 a, Vec2 b, float t) noexcept { return a + (b - a) * t; }
};

constexpr Vec2 operator*(float s, Vec2 v) noexcept { return v * s; }

// Linear RGBA, each channel nominally 0..1.
struct Color {
    // The default is opaque white.
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;

    constexpr Color() noexcept = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) noexcept : r(r_), g(g_), b(b_), a(a_) {}

    // Alpha is added too, so two opaque colours sum to alpha 2 until Clamped01 brings it back to
    // 1.
    constexpr Color operator+(Color o) const noexcept { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    constexpr Color operator-(Color o) const noexcept { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
    constexpr Color operator*(float s) const noexcept { return {r * s, g * s, b * s, a * s}; }
    constexpr bool operator==(const Color&) const noexcept = default;

    [[nodiscard]] Color Clamped01() const noexcept {
        auto c = [](float v) { return std::clamp(v, 0.0f, 1.0f); };
        return {c(r), c(g), c(b), c(a)};
    }
};

constexpr float kDegreesToRadians = 3.14159265358979323846f / 180.0f;

} // namespace Brindlecove::Core
