// SPDX-License-Identifier: MIT
#pragma once

#include "engine/input/input_controls.hpp"

#include <cstdint>
#include <functional>
#include <memory>

union SDL_Event;

namespace Brindlecove::Input {

class InputSystem;
class PointerDispatcher;

// Turns SDL's events into control changes of the InputSystem (keyboard,
// mouse, touch, game controllers and plain joysticks) and pointer events of
// the PointerDispatcher. Pads are opened as SDL reports them.
class SdlInput {
public:
    struct Settings {
        // Touch positions are fractions of the window; without a window
        // (headless runs) they are taken as fractions of this size.
        Vector2 fallbackWindowSize{1920.0f, 1080.0f};
        // Stick travel ignored around the centre (0.125 of full scale: worn
        // sticks rest up to about 10 % off centre).
        float stickDeadZone = 0.125f;
    };

    // Starts SDL's events, joystick and game-controller subsystems (reference
    // counted by SDL); throws std::runtime_error when SDL refuses.
    SdlInput(InputSystem& system, PointerDispatcher* pointers, Settings settings);
    SdlInput(InputSystem& system, PointerDispatcher* pointers = nullptr);
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;
    ~SdlInput();

    // Drains SDL's queue: input events are handled, every other event goes
    // to the other-event handler (window, quit ...). Once a frame.
    void Pump(double now);
    // Returns true when the event was an input event and was handled.
    bool HandleEvent(const SDL_Event& event, double now);

    void SetOtherEventHandler(std::function<void(const SDL_Event&)> handler);
    // Window pixels to the screen pixels pointer targets use (letterboxing).
    void SetWindowToScreen(std::function<Vector2(Vector2)> mapping);
    [[nodiscard]] bool QuitRequested() const noexcept;
    [[nodiscard]] int OpenGamepadCount() const noexcept;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

} // namespace Brindlecove::Input
