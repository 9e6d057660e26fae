// SPDX-License-Identifier: MIT
#pragma once

#include "engine/core/event.hpp"
#include "engine/input/input_system.hpp"
#include "engine/input/pointer_events.hpp"
#include "engine/input/sdl_input.hpp"

#include <memory>

namespace Brindlecove::Core {
class Engine;
}

namespace Brindlecove::Input {

// The input of one engine: the input system, the pointer dispatcher and,
// unless headless, the SDL pump. Once a frame, in the engine's input hook,
// it drains SDL, runs the action timers and re-tests resting pointers, all on
// the engine's unscaled time (a paused game still reads its keys).
class InputRuntime {
public:
    struct Options {
        bool useSdl = true;  // false: tests and tools feed InputSystem and PointerDispatcher themselves
        SdlInput::Settings sdl{};
    };

    // Throws std::logic_error when another InputRuntime exists.
    explicit InputRuntime(Core::Engine& engine);
    InputRuntime(Core::Engine& engine, Options options);
    InputRuntime(const InputRuntime&) = delete;
    InputRuntime& operator=(const InputRuntime&) = delete;
    ~InputRuntime();

    // Throws std::logic_error when there is none: create one after the Engine.
    [[nodiscard]] static InputRuntime& Current();
    [[nodiscard]] static InputRuntime* TryCurrent() noexcept;

    [[nodiscard]] InputSystem& System() noexcept { return _system; }
    [[nodiscard]] PointerDispatcher& Pointers() noexcept { return _pointers; }
    [[nodiscard]] SdlInput* Sdl() noexcept { return _sdl.get(); }

    void Poll();

private:
    Core::Engine* _engine;
    InputSystem _system;
    PointerDispatcher _pointers;
    std::unique_ptr<SdlInput> _sdl;
    Core::Subscription _hook;
};

} // namespace Brindlecove::Input
