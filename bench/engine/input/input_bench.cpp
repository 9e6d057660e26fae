// SPDX-License-Identifier: MIT
// Cost of one key change through seven maps that share keys, and of one
// pointer move over a screen full of targets.
#include "engine/input/input_action_asset.hpp"
#include "engine/input/input_system.hpp"
#include "engine/input/pointer_events.hpp"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Brindlecove::Input;

// Feeds made-up events with made-up time stamps to the input code, so neither a device nor a real
// clock takes part. The first benchmark binds the four arrow keys in each of seven maps and
// toggles one key, so each change concerns one action per map. The second sweeps a pointer over
// boxes held by a dispatcher. Setup stays outside both timed loops.
void BM_KeyThroughSharedMaps(benchmark::State& state) {
    InputSystem system;
    InputActionAsset asset(system, "Bench");
    const char* keys[] = {"<Keyboard>/upArrow", "<Keyboard>/downArrow", "<Keyboard>/leftArrow", "<Keyboard>/rightArrow"};
    for (int m = 0; m < 7; ++m) {
        InputActionMap& map = asset.AddActionMap("Map" + std::to_string(m));
        for (int a = 0; a < 4; ++a) {
            // Only action 0 gets the Tap interaction, and it is bound to the up arrow, the one key
            // the loop toggles.
            InputAction& action = map.AddAction("Action" + std::to_string(a), InputActionType::Button, {}, "Button",
                                                a == 0 ? "Tap" : "");
            InputBinding binding;
            binding.path = keys[a];
            binding.action = action.name();
            action.AddBinding(binding);
        }
    }
    asset.Enable();
    double t = 0.0;
    bool down = false;
    for (auto _ : state) {
        down = !down;
        // One iteration is a single change, so a press and its release take two iterations, 10 ms
        // apart in input time.
        system.SetKey(Key::UpArrow, down, t += 0.01);
    }
    asset.Disable();
}
BENCHMARK(BM_KeyThroughSharedMaps);

class Box final : public IPointerTarget {
public:
    Box(float x, float y, int order) : _x(x), _y(y), _order(order) {}
    PointerLayer GetPointerLayer() const noexcept override { return PointerLayer::World; }
    int GetPointerSortingOrder() const noexcept override { return _order; }
    // Lower edges count as inside and upper edges as outside: a box at x 37 is hit at 37 and
    // missed at 137.
    bool HitTest(Vector2 s, Vector2) const noexcept override {
        return s.x >= _x && s.x < _x + 100.0f && s.y >= _y && s.y < _y + 100.0f;
    }

private:
    float _x, _y;
    int _order;
};

void BM_PointerMoveOverTargets(benchmark::State& state) {
    PointerDispatcher dispatcher;
    std::vector<std::unique_ptr<Box>> boxes;
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        // The remainders scatter the boxes the same way in every run: box 50 lands at x 30 and y
        // 690 with order 1.
        boxes.push_back(std::make_unique<Box>(static_cast<float>(i * 37 % 1820), static_cast<float>(i * 53 % 980), i % 7));
        dispatcher.Add(*boxes.back());
    }
    float x = 0.0f;
    double t = 0.0;
    for (auto _ : state) {
        // Moves 3 units at a time along y 500 and starts again at 0 after passing 1900, the last
        // position being 1902.
        x = x > 1900.0f ? 0.0f : x + 3.0f;
        dispatcher.PointerMove(kMousePointerId, {x, 500.0f}, t += 0.016);
    }
    state.counters["targets"] = static_cast<double>(count);
}
BENCHMARK(BM_PointerMoveOverTargets)->Arg(300);

} // namespace

BENCHMARK_MAIN();
