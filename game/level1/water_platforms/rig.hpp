// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/math.hpp"

namespace Brindlecove::Core {
class GameObject;
}

namespace Brindlecove::Level1::Water::Physics {

class Manager;
class MovingPlatform;
class ParticlesPool;
struct SettingsSO;

// The pour's physical layout, in the rig's own space (world units, 100
// reference pixels each, y up). The scene, its tests and the benchmark
// build the same rig from it.
struct RigLayout {
    struct Platform {
        std::string index;
        Core::Vec2 at;           // the middle of its travel
        float angle = 0.0f;      // degrees counter-clockwise at the start
        Core::Vec2 start{0.5f, 0.5f};  // where on its travel it starts (fractions)
        Core::Vec2 size{1.6f, 0.14f};
        Core::Vec2 travel{0.6f, 0.35f};  // half the travel on each axis
    };
    Core::Vec2 spout{-2.6f, 2.4f};
    // At the start the platforms tilt down to the left and the lower two
    // stand too far right: the drops fall off the first one to the floor.
    // The answer: all three tilted down to the right (past the 11 degrees
    // the drops' friction holds), the lower two slid left to catch the trickle.
    std::vector<Platform> platforms{{"p1", {-2.2f, 1.2f}, 12.0f},
                                    {"p2", {-0.3f, 0.0f}, 14.0f},
                                    {"p3", {1.2f, -1.2f}, 10.0f}};
    Core::Vec2 finishAt{1.75f, -2.35f}, finishSize{0.9f, 0.4f};
    // A drop that misses the middle platform is thrown back up to the right.
    Core::Vec2 forceFieldAt{-1.6f, -1.9f}, forceFieldSize{0.8f, 0.7f};
    float forceFieldAngle = -35.0f;  // its up, where it pushes
    float forceFieldForce = 1.8f;    // newtons on a 0.1 kg drop: 18 units/s², about twice gravity
    Core::Vec2 pourVelocity{0.0f, -1.2f};  // drops leave the spout falling, so they do not stack in it
    Core::Vec2 bounds{6.4f, 5.4f};   // respawn strips just outside
    float dropRadius = 0.07f;
    float dropMass = 0.1f;
};

// `layout` with its platforms set to the data's answer (waterPhysics.answer
// in puzzles.json): the layout the tests and the benchmark pour on.
[[nodiscard]] RigLayout AnswerLayout(RigLayout layout);

enum class RigPart : std::uint8_t { Spout, Platform, Finish, ForceField, Respawn, Drop, Rail, Knob };

// What BuildRig made, for the scene and the tests to wire and read.
struct Rig {
    Core::GameObject* root = nullptr;
    Core::GameObject* spout = nullptr;
    ParticlesPool* pool = nullptr;
    std::vector<MovingPlatform*> platforms;
    Manager* manager = nullptr;
};

// Builds the rig under `parent` (inactive until the caller activates it):
// the spout, the platforms (each with two slider knobs and a rotation knob
// in a control strip at controlsAt when withKnobs), the finish, respawn and
// force-field areas, the drops' pool and the Manager with `settings`.
// `look` dresses each part (renderers); it may be empty.
Rig BuildRig(Core::GameObject& parent, const RigLayout& layout, const SettingsSO& settings, bool withKnobs,
             Core::Vec2 controlsAt, const std::function<void(Core::GameObject&, Core::Vec2, RigPart)>& look);

} // namespace Brindlecove::Level1::Water::Physics
