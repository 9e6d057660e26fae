// SPDX-License-Identifier: MIT
#include "game/level1/magnet_crane/crane_scenario.hpp"

#include <algorithm>

#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/physics/physics2d.hpp"
#include "game/level1/magnet_crane/crane_controller.hpp"
#include "game/level1/magnet_crane/magnetic_obstacle.hpp"

namespace Brindlecove::Level1::Magnet {

// The order of the members is needed: the engine is built on the clock and the physics on the
// engine, and they are destroyed in reverse. Keeping the struct here lets the header do with a
// forward declaration.
struct CraneScenario::World {
    Core::ManualClock clock;
    Core::Engine engine{clock};
    Physics::Physics2D physics{engine};
};

// The world is made in the initialiser list because the rig's parent comes from its engine. The
// hall is switched on last, when the rig is fully wired.
CraneScenario::CraneScenario(const CraneLayout& layout) : _world(std::make_unique<World>())
{
    auto& parent = _world->engine.CreateObject("MagnetWall");
    _rig = BuildCraneRig(parent, layout);
    _rig.root->SetActive(true);
}

// Defaulted here, where World is complete; in the header the unique_ptr could not delete it.
CraneScenario::~CraneScenario() = default;

void CraneScenario::Step()
{
    // Time moves before the tick, so the tick finds exactly one fixed step to run.
    _world->clock.Advance(Physics::kFixedStep);
    _world->engine.Tick();
    ++_steps;
}

// Cues must be sorted by step, since the inner loop stops at the first one not yet due. A cue
// fires before the physics step of its number: RunTo(20) runs steps 0 to 19 and leaves a cue at 20
// for the next call. The position in the list is kept between calls, so pass the same list each
// time.
void CraneScenario::RunTo(int step, const std::vector<CraneCue>& cues)
{
    while (_steps < step) {
        while (_nextCue < cues.size() && cues[_nextCue].step <= _steps) {
            const CraneCue& cue = cues[_nextCue++];
            // The direction is applied for every cue, so a magnet cue, which carries None, also
            // rests the stick.
            _rig.controller->OnDirectionChange(VectorOf(cue.direction));
            if (cue.magnet) _rig.controller->OnMagnetActivated(*cue.magnet);
        }
        Step();
    }
}

Core::Engine& CraneScenario::GetEngine() noexcept { return _world->engine; }

std::uint64_t CraneScenario::Hash() const { return _world->physics.World().StateHash(); }

// Counts by the can's own flag; a recycled can is deactivated but stays in the rig's list.
int CraneScenario::RecycledCans() const
{
    return static_cast<int>(std::count_if(_rig.cans.begin(), _rig.cans.end(), [](const Can* c) { return c->Recycled(); }));
}

namespace {

// Cues by moves: each one runs the stick one way for `units` of hook travel
// (2 units per second), then rests it for a quarter second.
class RunWriter {
public:
    // Switches the magnet at the current step and leaves 10 steps before the next cue.
    RunWriter& Magnet(bool on)
    {
        _cues.push_back({_step, Direction::None, on});
        _step += 10;
        return *this;
    }
    RunWriter& Move(Direction d, float units)
    {
        _cues.push_back({_step, d, std::nullopt});
        // The cast truncates, so adding 0.5 rounds to the nearest step: 3.4 units / 0.04 = 85
        // steps, even if the division lands just below.
        _step += static_cast<int>(units / kUnitsPerStep + 0.5f);
        _cues.push_back({_step, Direction::None, std::nullopt});
        _step += 12;
        return *this;
    }
    RunWriter& Wait(int steps)
    {
        _step += steps;
        return *this;
    }
    [[nodiscard]] std::vector<CraneCue> Cues() const { return _cues; }

private:
    static constexpr float kUnitsPerStep = 0.04f;
    std::vector<CraneCue> _cues;
    int _step = 10;
};

} // namespace

const std::vector<CraneCue>& ShippedCraneRun()
{
    using D = Direction;
    // Built once, on the first call, and shared after that. The chain only adds up steps: the
    // magnet goes on at 10, the first move runs from 20 to 20 + 250 = 270, and the next starts at
    // 282. Changing one length therefore shifts all the later cues.
    static const std::vector<CraneCue> run = RunWriter()
        .Magnet(true)
        // The duck sits on the ball in its cage: take it off and drop it aside.
        .Move(D::Right, 10.0f).Move(D::Down, 3.4f).Move(D::Up, 2.5f).Move(D::Left, 1.6f)
        .Magnet(false).Wait(40).Move(D::Up, 0.5f).Magnet(true)
        // The ball, over the chute wall and down into the finish.
        .Move(D::Right, 1.6f).Move(D::Down, 3.6f).Move(D::Up, 3.4f).Move(D::Right, 7.8f).Move(D::Down, 2.8f)
        .Move(D::Up, 2.8f)
        // Three cans into the bin.
        .Move(D::Left, 11.4f).Move(D::Down, 4.0f).Move(D::Up, 2.0f).Move(D::Left, 10.0f).Move(D::Down, 1.2f)
        .Move(D::Up, 1.2f).Move(D::Right, 6.0f).Move(D::Down, 2.6f).Move(D::Up, 2.0f).Move(D::Left, 6.0f)
        .Move(D::Down, 1.2f).Move(D::Up, 1.2f).Move(D::Right, 16.8f).Move(D::Down, 2.6f).Move(D::Up, 2.0f)
        .Move(D::Left, 16.8f).Move(D::Down, 1.2f).Move(D::Up, 1.2f)
        .Cues();
    return run;
}

} // namespace Brindlecove::Level1::Magnet
