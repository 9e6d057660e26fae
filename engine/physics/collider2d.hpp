// SPDX-License-Identifier: MIT
#pragma once

#include "engine/core/component.hpp"
#include "engine/physics/physics_types.hpp"

#include <cstdint>
#include <vector>

namespace Brindlecove::Physics {

class Rigidbody2D;

// Base of the 2D colliders. A collider joins the nearest active Rigidbody2D
// on its object or above it; without one it gets a static body of its own
// that follows its transform. Its shape is given in the object's local space
// and follows the transform's scale. Contact notifications carry the
// object's tag.
class Collider2D : public Core::Component {
public:
    bool isTrigger = false;
    Vec2 offset{};
    float density = 1.0f;
    float friction = 0.4f;
    float bounciness = 0.0f;
    // Two colliders meet only when each one's category is in the other's
    // mask: props of one wall stay apart from a rig that shares the space.
    std::uint16_t categoryBits = 0x0001;
    std::uint16_t maskBits = 0xFFFF;

    [[nodiscard]] bool HasShape() const noexcept;
    [[nodiscard]] ColliderId Id() const noexcept { return _collider; }
    // The body this collider belongs to, or null for one with its own static body.
    [[nodiscard]] Rigidbody2D* attachedRigidbody() const noexcept;
    // The first Rigidbody2D on this object or above, active or not.
    [[nodiscard]] Rigidbody2D* FindRigidbody() const noexcept;
    [[nodiscard]] bool CompareTag(std::string_view tag) const noexcept;
    void SetTrigger(bool trigger);
    // Whether the world point is inside the shape.
    [[nodiscard]] bool OverlapPoint(Vec2 worldPoint) const;

    // Rebuilds the shape (settings changed, or its body came or went).
    void Rebuild();
    // Called by Physics2D each step for a collider with its own static body.
    void SyncToPhysics();

protected:
    // The shape in the object's local space, offset included.
    [[nodiscard]] virtual ColliderDef LocalShape() const = 0;

    void OnEnable() override;
    void OnDisable() override;
    void OnValidate() override;

private:
    void Build();
    void Tear();

    ColliderId _collider;
    BodyId _ownBody;                      // set when no Rigidbody2D carries it
    Core::Handle<Rigidbody2D> _rigidbody; // set when one does
    std::uint64_t _key = 0;
    Vec2 _writtenPosition{};
    float _writtenRotation = 0.0f;
};

class BoxCollider2D final : public Collider2D {
public:
    Vec2 size{1.0f, 1.0f};

protected:
    [[nodiscard]] ColliderDef LocalShape() const override;
};

class CircleCollider2D final : public Collider2D {
public:
    float radius = 0.5f;

protected:
    [[nodiscard]] ColliderDef LocalShape() const override;
};

// Convex, 3 to 8 points; larger or concave outlines are several colliders.
class PolygonCollider2D final : public Collider2D {
public:
    std::vector<Vec2> points;

protected:
    [[nodiscard]] ColliderDef LocalShape() const override;
};

// A line strip (walls, floors) that only blocks, never fills.
class EdgeCollider2D final : public Collider2D {
public:
    std::vector<Vec2> points;

protected:
    [[nodiscard]] ColliderDef LocalShape() const override;
};

} // namespace Brindlecove::Physics
