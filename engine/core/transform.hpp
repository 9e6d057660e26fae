// SPDX-License-Identifier: MIT
#pragma once

#include "engine/core/math.hpp"

namespace Brindlecove::Core {

class GameObject;

// 2D transform of a GameObject: position, rotation about the view axis in
// degrees (counter-clockwise positive) and scale, relative to the parent.
// World values are derived from the parent chain on demand.
class Transform {
public:
    explicit Transform(GameObject& owner) noexcept : _owner(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    [[nodiscard]] GameObject& Owner() const noexcept { return *_owner; }
    // The parent's transform, or nullptr at the root of a scene.
    [[nodiscard]] Transform* Parent() const noexcept;

    [[nodiscard]] Vec2 LocalPosition() const noexcept { return _localPosition; }
    [[nodiscard]] float LocalRotation() const noexcept { return _localRotation; }
    [[nodiscard]] Vec2 LocalScale() const noexcept { return _localScale; }
    void SetLocalPosition(Vec2 position) noexcept { _localPosition = position; }
    void SetLocalRotation(float degrees) noexcept { _localRotation = degrees; }
    void SetLocalScale(Vec2 scale) noexcept { _localScale = scale; }

    // World position / rotation; the setters keep the parent as it is.
    [[nodiscard]] Vec2 Position() const noexcept;
    [[nodiscard]] float Rotation() const noexcept;
    // Product of the scales up the chain (exact without rotated non-uniform parents).
    [[nodiscard]] Vec2 LossyScale() const noexcept;
    void SetPosition(Vec2 world) noexcept;
    void SetRotation(float worldDegrees) noexcept;

    // Local point of this transform -> world, and back.
    [[nodiscard]] Vec2 TransformPoint(Vec2 local) const noexcept;
    [[nodiscard]] Vec2 InverseTransformPoint(Vec2 world) const noexcept;
    // Directions ignore position (rotation and scale only).
    [[nodiscard]] Vec2 TransformDirection(Vec2 local) const noexcept;

    // Moves this object under newParent (nullptr: scene root). With
    // keepWorld the world position, rotation and scale stay where they were.
    void SetParent(Transform* newParent, bool keepWorld = true);

private:
    GameObject* _owner;
    Vec2 _localPosition{};
    float _localRotation = 0.0f;
    Vec2 _localScale{1.0f, 1.0f};
};

} // namespace Brindlecove::Core
