// SPDX-License-Identifier: MIT
// One fixed step of the magnet puzzles' physics on one core: the crane hall
// (hook, 24-segment rope, ball, four cans, three toys, walls) driven back and
// forth, beside a maze-sized ball world (a ball pushed sideways through 36
// floors, walls and pipes). The budget is 1 ms a step; the figure printed is
// the whole engine tick of one step (components' fixed updates, the
// physics step, the contacts' dispatch), so the physics alone costs less.
#include <benchmark/benchmark.h>

#include <optional>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/physics/collider2d.hpp"
#include "engine/physics/rigidbody2d.hpp"
#include "game/level1/magnet_crane/crane_controller.hpp"
#include "game/level1/magnet_crane/crane_scenario.hpp"

namespace {

using namespace Brindlecove;
using Level1::Magnet::CraneCue;
using Level1::Magnet::CraneScenario;
using Level1::Magnet::Direction;
using Level1::Magnet::ShippedCraneRun;

// Where the maze world stands: far enough that nothing of it meets the hall.
constexpr float kMazeX = 100.0f;

// The maze: 6 rows of 4 floors with gaps, 6 side walls, 6 pipes; a ball of
// radius 0.3 pushed by a side magnet that changes sides every 2 s.
class MazeWorld {
public:
    explicit MazeWorld(Core::Engine& engine)
    {
        auto& root = engine.CreateObject("Maze", false);
        int n = 0;
        const auto box = [&](float x, float y, float w, float h) {
            auto& o = root.CreateChild("Piece" + std::to_string(n++));
            o.GetTransform().SetLocalPosition({kMazeX + x, y});
            o.AddComponent<Physics::BoxCollider2D>().size = {w, h};
        };
        for (int row = 0; row < 6; ++row)
            for (int i = 0; i < 4; ++i)
                box(-4.5f + i * 2.8f + (row % 2 == 0 ? 0.0f : 1.0f), 3.0f - row * 1.3f, 2.0f, 0.2f);
        for (int i = 0; i < 6; ++i) box(i < 3 ? -6.0f : 6.0f, 2.6f - (i % 3) * 2.6f, 0.2f, 2.6f);
        for (int i = 0; i < 6; ++i) box(-3.0f + i * 1.2f, -5.2f + (i % 2) * 0.3f, 0.8f, 0.3f);
        auto& ball = root.CreateChild("Ball");
        ball.GetTransform().SetLocalPosition({kMazeX - 4.0f, 3.6f});
        _ball = &ball.AddComponent<Physics::Rigidbody2D>();
        ball.AddComponent<Physics::CircleCollider2D>().radius = 0.3f;
        root.SetActive(true);
    }
    void Push(int step)
    {
        if (_ball->HasBody()) _ball->AddForce({(step / 100) % 2 == 0 ? 3.0f : -3.0f, 0.0f});
    }

private:
    Physics::Rigidbody2D* _ball = nullptr;
};

void BM_MagnetPuzzlesFixedStep(benchmark::State& state)
{
    CraneScenario scenario;
    const bool withMaze = state.range(0) != 0;
    std::optional<MazeWorld> maze;
    if (withMaze) maze.emplace(scenario.GetEngine());
    // Into the walkthrough until the ball hangs on the magnet, then back and forth.
    scenario.RunTo(800, ShippedCraneRun());
    int step = 0;
    for (auto _ : state) {
        if (step % 100 == 0)
            scenario.Rig().controller->OnDirectionChange((step / 100) % 2 == 0 ? Core::Vec2{1, 0} : Core::Vec2{-1, 0});
        if (maze) maze->Push(step);
        scenario.Step();
        ++step;
    }
    state.counters["steps"] = static_cast<double>(step);
}
// 0: the crane hall alone; 1: with the maze world beside it.
BENCHMARK(BM_MagnetPuzzlesFixedStep)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
