// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "game/level1/magnet_crane/crane_rig.hpp"
#include "game/level1/magnet_crane/direction.hpp"

namespace Brindlecove::Core {
class Engine;
}

namespace Brindlecove::Level1::Magnet {

// One change of the shared state in a scripted run, at a physics step.
struct CraneCue {
    int step = 0;
    Direction direction = Direction::None;
    std::optional<bool> magnet;  // the magnet switched to this, or left alone
};

// The shipped run: picks the ball out of its cage, sets it down in the
// finish chute, and carries three cans to the bin, in about 60 s of steps.
[[nodiscard]] const std::vector<CraneCue>& ShippedCraneRun();
// Its first 20 s (1000 steps), the run the determinism check hashes.
inline constexpr int kDeterminismSteps = 1000;

// The crane hall with no room and no screen: an engine of its own on a
// manual clock, the physics world, the rig, and the state's part played by
// the script (direction and magnet straight into the controller). One step
// is one engine tick of exactly one fixed step.
class CraneScenario {
public:
    explicit CraneScenario(const CraneLayout& layout = {});
    ~CraneScenario();
    CraneScenario(const CraneScenario&) = delete;
    CraneScenario& operator=(const CraneScenario&) = delete;

    // Runs the cues due up to `step` (exclusive) and the steps before it.
    void RunTo(int step, const std::vector<CraneCue>& cues);
    void Step();
    [[nodiscard]] int Steps() const noexcept { return _steps; }
    // FNV-1a of every body's pose and velocity (PhysicsWorld::StateHash).
    [[nodiscard]] std::uint64_t Hash() const;
    [[nodiscard]] const CraneRig& Rig() const noexcept { return _rig; }
    [[nodiscard]] int RecycledCans() const;
    // The scenario's own engine (to lay more of a world beside the hall).
    [[nodiscard]] Core::Engine& GetEngine() noexcept;

private:
    struct World;
    std::unique_ptr<World> _world;
    CraneRig _rig;
    int _steps = 0;
    std::size_t _nextCue = 0;
};

} // namespace Brindlecove::Level1::Magnet
