// SPDX-License-Identifier: MIT
#include "engine/core/transform.hpp"

#include <cmath>

#include "engine/core/game_object.hpp"

namespace Brindlecove::Core {
namespace {

// Converts points, directions, rotations and scales between an object's local space and the world.
// Nothing is cached: each world query asks the owner for its parent and recurses up to the root.
// Points go outward by scale, then rotation, then offset, and come back by undoing those steps in
// reverse. The world setters store only local values, worked out against the parent's current
// state.
Vec2 Rotate(Vec2 v, float degrees) noexcept {
    const float r = degrees * kDegreesToRadians;
    const float c = std::cos(r);
    const float s = std::sin(r);
    // Turning (1, 0) by 90 degrees gives (0, 1), up to rounding.
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

} // namespace

Transform* Transform::Parent() const noexcept {
    GameObject* parent = _owner->Parent();
    return parent ? &parent->GetTransform() : nullptr;
}

Vec2 Transform::TransformPoint(Vec2 local) const noexcept {
    // With position (10, 0), rotation 90 and scale 2, local (1, 0) becomes (2, 0), then (0, 2),
    // then (10, 2).
    const Vec2 inParent =
        _localPosition + Rotate({local.x * _localScale.x, local.y * _localScale.y}, _localRotation);
    const Transform* parent = Parent();
    return parent ? parent->TransformPoint(inParent) : inParent;
}

Vec2 Transform::InverseTransformPoint(Vec2 world) const noexcept {
    const Transform* parent = Parent();
    // The outermost parent must be undone first, so the recursion comes before this object's own
    // step.
    const Vec2 inParent = parent ? parent->InverseTransformPoint(world) : world;
    const Vec2 unrotated = Rotate(inParent - _localPosition, -_localRotation);
    // A zero axis scale cannot be inverted; that coordinate becomes 0 instead of infinity or NaN.
    auto safeDiv = [](float v, float s) { return s == 0.0f ? 0.0f : v / s; };
    return {safeDiv(unrotated.x, _localScale.x), safeDiv(unrotated.y, _localScale.y)};
}

Vec2 Transform::TransformDirection(Vec2 local) const noexcept {
    // Subtracting the transformed origin cancels every offset in the chain.
    return TransformPoint(local) - TransformPoint({0.0f, 0.0f});
}

Vec2 Transform::Position() const noexcept {
    const Transform* parent = Parent();
    // _localPosition is already in the parent's space, so this object's own rotation and scale
    // must not be applied.
    return parent ? parent->TransformPoint(_localPosition) : _localPosition;
}

float Transform::Rotation() const noexcept {
    const Transform* parent = Parent();
    // The sum is not wrapped: 350 under a parent at 20 reads 370.
    return parent ? parent->Rotation() + _localRotation : _localRotation;
}

Vec2 Transform::LossyScale() const noexcept {
    const Transform* parent = Parent();
    if (!parent) return _localScale;
    const Vec2 p = parent->LossyScale();
    return {p.x * _localScale.x, p.y * _localScale.y};
}

void Transform::SetPosition(Vec2 world) noexcept {
    const Transform* parent = Parent();
    _localPosition = parent ? parent->InverseTransformPoint(world) : world;
}

void Transform::SetRotation(float worldDegrees) noexcept {
    const Transform* parent = Parent();
    _localRotation = parent ? worldDegrees - parent->Rotation() : worldDegrees;
}

void Transform::SetParent(Transform* newParent, bool keepWorld) {
    _owner->SetParent(newParent ? &newParent->Owner() : nullptr, keepWorld);
}

} // namespace Brindlecove::Core
