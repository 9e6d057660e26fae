// SPDX-License-Identifier: MIT
// The water platforms' pour with 300 drops over the platforms, on one core:
// the cost of one frame at 60 frames a second (the engine's tick with its
// fixed physics steps, the drops' triggers and forces) and of one physics
// step alone; and the main room's whole water frame, the pipes of one room
// filling from empty under the same 300 drops. The level's budget for the
// water wall, pipes included, is 2 ms of update a frame.
#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/physics/collider2d.hpp"
#include "engine/physics/physics2d.hpp"
#include "game/level1/water_network/water_sim.hpp"
#include "game/level1/water_platforms/manager.hpp"
#include "game/level1/water_platforms/particles_pool.hpp"
#include "game/level1/water_platforms/rig.hpp"
#include "game/level1/water_platforms/settings_so.hpp"
#include "schema/level1_data/puzzle_data.hpp"

#include <benchmark/benchmark.h>

#include <memory>
#include <tuple>

namespace {

using namespace Brindlecove;
namespace WP = Level1::Water::Physics;

constexpr int kDrops = 300;

// The rig of the scene with a pool of 300 drops, one poured each physics
// step and kept 30 s. The finish and the respawn areas are switched off and
// solid walls laid instead, so all 300 stay: a pile of resting contacts
// under a stream falling over the platforms, the heaviest case.
struct Pour {
    Core::ManualClock clock;
    Core::Engine engine{clock};
    WP::Rig rig;

    explicit Pour(bool answerLayout)
    {
        WP::SettingsSO settings = WP::SettingsSO::FromData(Schema::Data::DefaultPuzzleData().waterPhysics);
        settings._maxParticlesInPool = kDrops;
        settings._spawningSpeed = 0.02f;
        settings._particleLifeTime = 30.0f;
        const WP::RigLayout layout = answerLayout ? WP::AnswerLayout(WP::RigLayout{}) : WP::RigLayout{};
        rig = WP::BuildRig(engine.CreateObject("Wall"), layout, settings, false, {}, {});
        for (const char* area : {"Finish", "RespawnFloor", "RespawnLeft", "RespawnRight"})
            rig.root->FindChild(area)->SetActive(false);
        const Core::Vec2 b = layout.bounds;
        for (const auto& [name, at, size] : {std::tuple{"Floor", Core::Vec2{0, -b.y / 2}, Core::Vec2{b.x, 0.2f}},
                                             std::tuple{"Left", Core::Vec2{-b.x / 2, 0}, Core::Vec2{0.2f, b.y}},
                                             std::tuple{"Right", Core::Vec2{b.x / 2, 0}, Core::Vec2{0.2f, b.y}}}) {
            auto& wall = rig.root->CreateChild(name);
            wall.GetTransform().SetLocalPosition(at);
            wall.AddComponent<Physics::BoxCollider2D>().size = size;
        }
        rig.root->SetActive(true);
        Frame();
        rig.manager->StartPour();
        for (int i = 0; i < 3000 && rig.pool->InFlight() < kDrops; ++i) Frame();
        for (int i = 0; i < 60; ++i) Frame();  // a second more for the last ones to land
    }
    void Frame()
    {
        clock.Advance(1.0 / 60.0);
        engine.Tick();
    }
};

void Report(benchmark::State& state, const Pour& pour)
{
    state.counters["drops_in_flight"] = pour.rig.pool->InFlight();
    state.counters["bodies"] = static_cast<double>(Physics::Physics2D::Current().World().BodyCount());
}

void BM_WaterPlatformsFrame(benchmark::State& state)
{
    Pour pour(state.range(0) != 0);
    for (auto _ : state) pour.Frame();
    Report(state, pour);
}
BENCHMARK(BM_WaterPlatformsFrame)->Arg(0)->Arg(1)->ArgName("answerLayout")->Unit(benchmark::kMillisecond);

void BM_WaterPlatformsPhysicsStep(benchmark::State& state)
{
    Pour pour(state.range(0) != 0);
    auto& physics = Physics::Physics2D::Current();
    for (auto _ : state) physics.Step(0.02f);
    Report(state, pour);
}
BENCHMARK(BM_WaterPlatformsPhysicsStep)->Arg(0)->Arg(1)->ArgName("answerLayout")->Unit(benchmark::kMillisecond);

// The whole water wall of one room (Ally's: 1, OldDog's: 0) at 60 frames a
// second: the engine's tick with the 300 drops on the start layout (the
// dearer one), and the room's network with both sources and every portal
// running. The pipes start again from empty every 2 s, so each measured frame
// has fronts moving through them, never a network already full.
void BM_WaterWallFrame(benchmark::State& state)
{
    namespace WN = Level1::WaterNetwork;
    Pour pour(false);
    const auto& network = Schema::Data::DefaultWaterNetwork();
    const bool ally = state.range(0) != 0;
    const WN::SharedInputs inputs{.rotations = network.solution,
                                  .portalsA = {"ColorA", "ColorA", "ColorB", "ColorB"},
                                  .portalsB = {"ColorA", "ColorA", "ColorB", "ColorB"},
                                  .solvedA = true,
                                  .solvedB = true};
    auto water = std::make_unique<WN::RoomWater>(network, ally);
    water->SetInputs(inputs);
    WN::FixedSteps steps;
    int frames = 0;
    std::size_t filled = 0;
    for (auto _ : state) {
        if (++frames % 120 == 0) {
            state.PauseTiming();
            filled = 0;
            for (const auto& pipe : water->Pipes()) filled += pipe.IsFilled() ? 1 : 0;
            water = std::make_unique<WN::RoomWater>(network, ally);
            water->SetInputs(inputs);
            steps = {};
            state.ResumeTiming();
        }
        pour.Frame();
        for (int n = steps.Advance(1.0 / 60, water->Steps()); n > 0; --n) water->Advance();
        benchmark::DoNotOptimize(water->Pipes().data());
    }
    Report(state, pour);
    state.counters["pipes"] = static_cast<double>(water->Pipes().size());
    state.counters["pipes_filled_in_2s"] = static_cast<double>(filled);
}
BENCHMARK(BM_WaterWallFrame)->Arg(1)->Arg(0)->ArgName("allysRoom")->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
