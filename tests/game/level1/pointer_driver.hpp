// SPDX-License-Identifier: MIT
#pragma once

#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/core/math.hpp"
#include "engine/input/input_runtime.hpp"

namespace Brindlecove::Level1::Testing {

// The mouse of a test, in world units of the 1920x1080 reference frame (100
// pixels per unit, origin at the centre, y up), fed to the engine's real
// pointer dispatcher as a player's would be.
class PointerDriver {
public:
    explicit PointerDriver(Core::Engine& engine)
        : _engine(engine), _input(engine, Input::InputRuntime::Options{.useSdl = false})
    {
        _input.Pointers().SetScreenToWorld(
            [](Core::Vec2 s) { return Core::Vec2{(s.x - 960.0f) / 100.0f, (540.0f - s.y) / 100.0f}; });
    }
    static Core::Vec2 Screen(Core::Vec2 world) { return {world.x * 100.0f + 960.0f, 540.0f - world.y * 100.0f}; }
    static Core::Vec2 OnCircle(Core::Vec2 centre, float radius, float degrees)
    {
        const float r = degrees * 0.017453292519943295f;
        return {centre.x + radius * std::cos(r), centre.y + radius * std::sin(r)};
    }

    void Move(Core::Vec2 world) { _input.Pointers().PointerMove(Input::kMousePointerId, Screen(world), _engine.Time()); }
    void Down(Core::Vec2 world)
    {
        Move(world);
        _input.Pointers().PointerDown(Input::kMousePointerId, Screen(world), Input::PointerButton::Left, _engine.Time());
    }
    void Up(Core::Vec2 world) { _input.Pointers().PointerUp(Input::kMousePointerId, Screen(world), Input::PointerButton::Left, _engine.Time()); }
    void Key(Input::Key key, bool down) { _input.System().SetKey(key, down, _engine.Time()); }
    // A straight drag in `steps` moves.
    void Drag(Core::Vec2 from, Core::Vec2 to, int steps = 10)
    {
        Down(from);
        for (int i = 1; i <= steps; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(steps);
            Move({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
        }
        Up(to);
    }

private:
    Core::Engine& _engine;
    Input::InputRuntime _input;
};

} // namespace Brindlecove::Level1::Testing
