// SPDX-License-Identifier: MIT
#include "engine/input/input_runtime.hpp"

#include "engine/core/engine.hpp"

#include <stdexcept>

namespace Brindlecove::Input {

namespace {
// Ties input to one engine's poll hook and publishes the sole instance through this pointer.
// Current() and TryCurrent() find an instance only between the end of its construction and its
// destruction. Each Poll() takes one timestamp and pumps SDL, if present, before the action timers
// and pointers, so both see this frame's events.
InputRuntime* g_current = nullptr;
}

InputRuntime::InputRuntime(Core::Engine& engine) : InputRuntime(engine, Options{}) {}

InputRuntime::InputRuntime(Core::Engine& engine, Options options) : _engine(&engine) {
    if (g_current) throw std::logic_error("an InputRuntime already exists: the engine has one input");
    if (options.useSdl) _sdl = std::make_unique<SdlInput>(_system, &_pointers, options.sdl);
    _hook = engine.OnPollInput().Subscribe([this] { Poll(); });
    // Claimed last, so a constructor that throws earlier leaves the pointer unchanged.
    g_current = this;
}

InputRuntime::~InputRuntime() {
    if (g_current == this) g_current = nullptr;
}

InputRuntime& InputRuntime::Current() {
    if (!g_current) throw std::logic_error("no InputRuntime: create one for the engine before using input components");
    return *g_current;
}

InputRuntime* InputRuntime::TryCurrent() noexcept { return g_current; }

void InputRuntime::Poll() {
    const double now = _engine->UnscaledTime();
    if (_sdl) {
        _sdl->Pump(now);
        if (_sdl->QuitRequested()) _engine->Quit();  // the window was closed
    }
    _system.Update(now);
    _pointers.Refresh(now);
}

} // namespace Brindlecove::Input
