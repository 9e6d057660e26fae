// SPDX-License-Identifier: MIT
#pragma once

#include "engine/core/math.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace Brindlecove::Physics {

using Vec2 = Core::Vec2;

// Box2D metres per game unit. A unit is 100 reference pixels (the camera
// shows 10.8 units of height), so props of 0.1-10 units sit in the size
// range Box2D is tuned for and the mapping is one to one.
inline constexpr float kMetresPerUnit = 1.0f;
// One physics step, seconds; the engine's fixed step.
inline constexpr float kFixedStep = 0.02f;

// Generational reference into a PhysicsWorld. A default id is null; an id
// whose object was destroyed stops being valid (PhysicsWorld::IsValid).
template <class Tag>
struct Id {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;
    [[nodiscard]] constexpr bool IsNull() const noexcept { return generation == 0; }
    [[nodiscard]] constexpr bool operator==(const Id&) const = default;
};
using BodyId = Id<struct BodyTag>;
using ColliderId = Id<struct ColliderTag>;
using JointId = Id<struct JointTag>;

enum class BodyType : std::uint8_t { Static, Kinematic, Dynamic };

// Angles are degrees, counter-clockwise, like the Transform.
struct BodyDef {
    BodyType type = BodyType::Dynamic;
    Vec2 position{};
    float angle = 0.0f;
    Vec2 linearVelocity{};
    float angularVelocity = 0.0f;  // degrees per second
    float linearDrag = 0.0f;       // per second
    float angularDrag = 0.05f;     // per second
    float gravityScale = 1.0f;
    bool fixedRotation = false;
    bool bullet = false;           // continuous collision against dynamic bodies too
    bool awake = true;
    bool enabled = true;
    std::uint64_t userId = 0;      // the owner's key, handed back in contact events
};

enum class ShapeKind : std::uint8_t { Box, Circle, Polygon, Chain };

struct ColliderDef {
    ShapeKind shape = ShapeKind::Box;
    Vec2 size{1.0f, 1.0f};     // box
    float radius = 0.5f;       // circle
    Vec2 offset{};             // box and circle centre in body space
    float angle = 0.0f;        // box rotation in body space, degrees
    std::vector<Vec2> points;  // polygon (convex, 3-8 points) or chain, body space
    bool loop = false;         // chain closes on itself
    float density = 1.0f;      // kg per square unit
    float friction = 0.4f;
    float restitution = 0.0f;
    bool isSensor = false;     // reports trigger enter/exit, never blocks
    std::string tag;
    std::uint16_t categoryBits = 0x0001;
    std::uint16_t maskBits = 0xFFFF;
    std::uint64_t userId = 0;
};

// A hinge pins `body` to `connectedBody` (or to the world when that is null)
// at one point. The hinge angle is the body's rotation relative to the
// connected body since the joint was first created; limits bound it.
struct HingeJointDef {
    BodyId body;
    BodyId connectedBody;   // null: the world
    Vec2 anchor{};          // in body space
    Vec2 connectedAnchor{}; // in connected-body space, or a world point
    bool useLimits = false;
    float lowerAngle = 0.0f;  // degrees
    float upperAngle = 0.0f;  // degrees
    bool useMotor = false;
    float motorSpeed = 0.0f;  // degrees per second
    float maxMotorTorque = 10000.0f;
    bool collideConnected = false;
    std::uint64_t userId = 0;
};

enum class ContactKind : std::uint8_t { CollisionEnter, CollisionExit, TriggerEnter, TriggerExit };

// One side's view of a contact change: each contact yields one event per collider.
struct ContactEvent {
    ContactKind kind = ContactKind::CollisionEnter;
    ColliderId self;
    ColliderId other;
    BodyId selfBody;
    BodyId otherBody;
    std::uint64_t selfUserId = 0;
    std::uint64_t otherUserId = 0;
    // Velocity of the other collider's body minus this one's at the contact,
    // before the step resolved it (zero for exits).
    Vec2 relativeVelocity{};
    Vec2 point{};   // a contact point in world space (collisions that enter)
    Vec2 normal{};  // from self towards other (collisions that enter)
};

struct WorldDef {
    Vec2 gravity{0.0f, -9.81f};  // units per second squared
    float metresPerUnit = kMetresPerUnit;
    int velocityIterations = 8;
    int positionIterations = 3;
};

} // namespace Brindlecove::Physics
