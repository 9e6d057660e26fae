// SPDX-License-Identifier: MIT
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"

namespace {

using namespace Brindlecove::Core;

class Spinner final : public Component {
public:
    float angle = 0.0f;

protected:
    void Update(float deltaTime) override { angle += 90.0f * deltaTime; }
};

class Pulser final : public Component {
public:
    long beats = 0;

protected:
    void Start() override { StartSequence(Beat(*this)); }

private:
    // Wakes every frame: the worst case for the sequence phase.
    static Sequence Beat(Pulser& self) {
        for (;;) {
            co_await WaitFrames{1};
            ++self.beats;
        }
    }
};

// The frame loop with `components` updating components spread over 100
// parents and `sequences` sequences resumed every frame.
void BM_FrameLoop(benchmark::State& state) {
    const int components = static_cast<int>(state.range(0));
    const int sequences = static_cast<int>(state.range(1));
    ManualClock clock;
    auto engine = std::make_unique<Engine>(clock);
    std::vector<GameObject*> parents;
    for (int i = 0; i < 100; ++i) parents.push_back(&engine->CreateObject("Group" + std::to_string(i)));
    for (int i = 0; i < components; ++i) {
        parents[i % parents.size()]->CreateChild("Spinner").AddComponent<Spinner>();
    }
    for (int i = 0; i < sequences; ++i) engine->CreateObject("Pulser").AddComponent<Pulser>();
    clock.Advance(1.0 / 60.0);
    engine->Tick(); // Start everything before measuring

    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) {
        clock.Advance(1.0 / 60.0);
        engine->Tick();
    }
    const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - begin;
    // Target: under 0.5 ms a frame on one core for 10,000 components and 1,000 sequences.
    state.counters["ms_per_frame"] = spent.count() / static_cast<double>(state.iterations());
    state.counters["updating"] = static_cast<double>(engine->UpdatingComponentCount());
    state.counters["sequences"] = static_cast<double>(engine->RunningSequenceCount());
}
BENCHMARK(BM_FrameLoop)->Args({10000, 1000})->Args({1000, 100})->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
