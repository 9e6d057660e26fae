// SPDX-License-Identifier: MIT
// The water platforms' pour with 300 drops over the platforms, on one core:
// the cost of one frame at 60 frames a second (the engine's tick with its
// fixed physics steps, the drops' triggers and forces) and of one physics
// step alone. The level's budget for the water wall, pipes included, is
// 2 ms a frame.
#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/physics/collider2d.hpp"
#include "engine/physics/physics2d.hpp"
#include "game/level1/water_platforms/manager.hpp"
#include "game/level1/water_platforms/particles_pool.hpp"
#include "game/level1/water_platforms/rig.hpp"
#include "game/level1/water_platforms/settings_so.hpp"
#include "schema/level1_data/puzzle_data.hpp"

#include <benchmark/benchmark.h>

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

} // namespace

BENCHMARK_MAIN();
