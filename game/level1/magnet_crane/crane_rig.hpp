// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "engine/core/math.hpp"
#include "game/level1/magnet_kit/hittable_object.hpp"

namespace Brindlecove::Core {
class GameObject;
}
namespace Brindlecove::Physics {
class Rigidbody2D;
}

namespace Brindlecove::Level1::Magnet {

class Can;
class CraneBall;
class CraneController;
class CraneMagnet;
class MagneticObstacle;
class RopeJoint;

// Where the hall's things stand, in the rig's own units (its root is the
// hall's centre). The shipped hall: 24 units wide, wider than the 19.2 of the
// screen, so OldDog's camera runs with the hook.
struct CraneLayout {
    struct Box {
        std::string name;
        Core::Vec2 at;
        Core::Vec2 size;
        HittableObjectType type = HittableObjectType::Wall;
    };
    float halfWidth = 12.0f;
    float floorY = -3.4f;
    float ceilingY = 3.3f;
    // Rope above this is inside the housing.
    float hideLine = 2.5f;
    // The hook stays inside these (its body's centre).
    Core::Vec2 topLeft{-10.9f, 1.9f};
    Core::Vec2 bottomRight{10.9f, -3.0f};
    Core::Vec2 hookStart{-7.0f, 1.2f};
    Core::Vec2 hookSize{0.9f, 0.3f};
    // 24 segments of 0.3: 7.2 units, so the rope's top stays in the housing
    // with the hook at its lowest (2.5 + 0.3 above -3.0 needs 5.8).
    int ropeSegments = 24;
    float segmentLength = 0.3f;
    float segmentSwing = 20.0f;   // hinge limits either way, degrees
    float ballRadius = 0.32f;
    Core::Vec2 ballStart{3.0f, -3.08f};
    std::vector<Core::Vec2> cans{{-4.6f, -3.18f}, {-0.6f, -3.18f}, {6.2f, -3.18f}, {8.4f, -3.18f}};
    Core::Vec2 canSize{0.3f, 0.44f};
    std::vector<Box> obstacles{{"Duck", {3.0f, -2.5f}, {0.7f, 0.5f}, HittableObjectType::Duck},
                               {"Bear", {-2.4f, -3.0f}, {0.6f, 0.8f}, HittableObjectType::Bear},
                               {"Cup", {5.0f, -3.2f}, {0.4f, 0.4f}, HittableObjectType::Cup}};
    // Static walls and pipes besides the floor and the two sides.
    std::vector<Box> walls{{"CagePipeLeft", {2.2f, -2.8f}, {0.2f, 1.2f}, HittableObjectType::Pipe},
                           {"CagePipeRight", {3.8f, -2.8f}, {0.2f, 1.2f}, HittableObjectType::Pipe},
                           {"BinWall", {-9.3f, -2.8f}, {0.2f, 1.2f}, HittableObjectType::Wall},
                           {"ChuteWall", {9.7f, -2.6f}, {0.2f, 1.6f}, HittableObjectType::Wall},
                           {"Shelf", {-6.4f, -1.2f}, {2.0f, 0.2f}, HittableObjectType::Platform}};
    // Sensors: the ball's finish in the chute on the right, the cans' bin on the left.
    Box finish{"FinishZone", {10.85f, -2.9f}, {2.1f, 0.8f}};
    Box recycle{"RecycleZone", {-10.6f, -2.9f}, {2.4f, 0.8f}};
};

// The physical hall, without art: what the scene dresses, and what the
// determinism check and the benchmark run headless.
struct CraneRig {
    Core::GameObject* root = nullptr;
    CraneController* controller = nullptr;
    Physics::Rigidbody2D* hook = nullptr;
    CraneMagnet* magnet = nullptr;
    CraneBall* ball = nullptr;
    Core::GameObject* craneBase = nullptr;
    std::vector<RopeJoint*> rope;
    std::vector<Can*> cans;
    std::vector<MagneticObstacle*> obstacles;
    std::vector<Core::GameObject*> walls;  // floor and sides first
    Core::GameObject* finish = nullptr;
    Core::GameObject* recycle = nullptr;
};

// Lays the hall out under `parent` (a child "CraneHall"); the objects wake
// with their parent. Needs the engine's Physics2D (PhysicsHost::Ensure).
CraneRig BuildCraneRig(Core::GameObject& parent, const CraneLayout& layout = {});

} // namespace Brindlecove::Level1::Magnet
