// SPDX-License-Identifier: MIT
// Runs the shipped crane run headless, as a client program would simulate
// it, and prints the physics hash after every second of game time (one line
// "<second> <hash hex>"). With --trace, also where the hook, ball and loads are;
// with --warmup, the hall first stands still for that many steps.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/core/game_object.hpp"
#include "engine/physics/rigidbody2d.hpp"
#include "game/level1/magnet_crane/crane_ball.hpp"
#include "game/level1/magnet_crane/crane_magnet.hpp"
#include "game/level1/magnet_crane/crane_scenario.hpp"
#include "game/level1/magnet_crane/magnetic_obstacle.hpp"
#include "game/level1/magnet_crane/rope_joint.hpp"

using namespace Brindlecove::Level1::Magnet;

namespace {

void Trace(const CraneScenario& s)
{
    const CraneRig& r = s.Rig();
    const auto h = r.hook->GetTransform().Position();
    const auto b = r.ball->GetTransform().Position();
    int hidden = 0;
    for (const RopeJoint* j : r.rope) hidden += j->IsHidden() ? 1 : 0;
    std::printf("  step %5d hook (%6.2f %6.2f) hidden %2d held %zu ball (%6.2f %6.2f)%s cans %d |", s.Steps(), h.x, h.y,
                hidden, r.magnet->HeldCount(), b.x, b.y, r.ball->Finished() ? " finished" : "", s.RecycledCans());
    for (const MagneticObstacle* o : r.obstacles) {
        const auto p = o->GetTransform().Position();
        std::printf(" %s(%.2f %.2f)", o->GetGameObject().Name().c_str(), p.x, p.y);
    }
    for (const Can* c : r.cans) {
        const auto p = c->GetTransform().Position();
        std::printf(" can(%.2f %.2f)%s", p.x, p.y, c->Recycled() ? "r" : "");
    }
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv)
{
    bool trace = false;
    int steps = kDeterminismSteps;
    int warmup = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--trace") == 0) {
            trace = true;
        } else if (std::strcmp(argv[i], "--warmup") == 0 && i + 1 < argc) {
            warmup = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--all") == 0) {
            steps = ShippedCraneRun().back().step + 250;
        } else {
            std::fprintf(stderr, "usage: %s [--trace] [--all] [--warmup STEPS]\n", argv[0]);
            return 2;
        }
    }
    CraneScenario scenario;
    auto run = ShippedCraneRun();
    for (auto& cue : run) cue.step += warmup;
    steps += warmup;
    const int every = std::getenv("CRANE_EVERY") ? std::atoi(std::getenv("CRANE_EVERY")) : 50;
    for (int step = every; step <= steps; step += every) {
        scenario.RunTo(step, run);
        std::printf("%d %016llx\n", step / every, static_cast<unsigned long long>(scenario.Hash()));
        if (trace) Trace(scenario);
    }
    return 0;
}
