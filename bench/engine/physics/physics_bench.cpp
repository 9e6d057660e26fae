// SPDX-License-Identifier: MIT
// One 0.02 s step of a settling pile: the water puzzle pours up to 100 drops
// onto platforms, the crane swings a rope of hinged segments.
#include "engine/physics/physics_world.hpp"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace Brindlecove::Physics;

void BM_StepPile(benchmark::State& state) {
    PhysicsWorld world;
    BodyDef floorDef;
    floorDef.type = BodyType::Static;
    const BodyId floor = world.CreateBody(floorDef);
    ColliderDef floorShape;
    floorShape.size = {40.0f, 1.0f};
    (void)world.CreateCollider(floor, floorShape);
    const int count = static_cast<int>(state.range(0));
    std::vector<BodyId> drops;
    for (int i = 0; i < count; ++i) {
        BodyDef def;
        def.position = {static_cast<float>(i % 20) * 0.3f - 3.0f, 1.0f + static_cast<float>(i / 20) * 0.3f};
        const BodyId body = world.CreateBody(def);
        ColliderDef drop;
        drop.shape = ShapeKind::Circle;
        drop.radius = 0.12f;
        (void)world.CreateCollider(body, drop);
        drops.push_back(body);
    }
    // Let the pile settle into resting contacts first, then keep it awake as
    // a pour does: a sleeping pile would cost next to nothing.
    for (int i = 0; i < 100; ++i) world.Step();
    for (auto _ : state) {
        for (BodyId drop : drops) world.WakeUp(drop);
        world.Step();
        benchmark::DoNotOptimize(world.TakeEvents());
    }
    state.counters["bodies"] = static_cast<double>(count);
}
BENCHMARK(BM_StepPile)->Arg(100)->Arg(300)->Unit(benchmark::kMicrosecond);

void BM_StepRope(benchmark::State& state) {
    PhysicsWorld world;
    BodyId previous;
    const int segments = static_cast<int>(state.range(0));
    for (int i = 0; i < segments; ++i) {
        BodyDef def;
        def.position = {0.0f, -0.5f * static_cast<float>(i)};
        def.linearDrag = 0.5f;
        const BodyId body = world.CreateBody(def);
        ColliderDef shape;
        shape.size = {0.1f, 0.5f};
        (void)world.CreateCollider(body, shape);
        HingeJointDef hinge;
        hinge.body = body;
        hinge.connectedBody = previous;
        hinge.anchor = {0.0f, 0.25f};
        hinge.connectedAnchor = previous.IsNull() ? Vec2{0.0f, 0.25f} : Vec2{0.0f, -0.25f};
        hinge.useLimits = true;
        hinge.lowerAngle = -20.0f;
        hinge.upperAngle = 20.0f;
        (void)world.CreateHingeJoint(hinge);
        previous = body;
    }
    int step = 0;
    for (auto _ : state) {
        // The hook swings the rope back and forth, so it never sleeps.
        world.ApplyForceToCenter(previous, {(step++ / 50) % 2 == 0 ? 4.0f : -4.0f, 0.0f});
        world.Step();
    }
    state.counters["segments"] = static_cast<double>(segments);
}
BENCHMARK(BM_StepRope)->Arg(20)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
