// SPDX-License-Identifier: MIT
#include "apps/brindlecove/window_wiring.hpp"

#include "engine/input/input_runtime.hpp"
#include "engine/platform/platform.hpp"
#include "engine/render/render_system.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/window.hpp"
#include "game/interaction/pointer/cursor_controller.hpp"
#include "game/menu/options/display.hpp"
#include "game/services/logger.hpp"

#include <SDL.h>

namespace Brindlecove::App {

// Connects one window to the display settings, the pointer input and the cursor for as long as the
// object lives. The constructor installs callbacks that capture this, window events then arrive
// through OnEvent, and the destructor takes the callbacks out again. Window, render system and
// input are held by reference, so they must outlive this object.
struct WindowWiring::Impl {
    Render::Window& window;
    Render::RenderSystem& renderSystem;
    Input::InputRuntime& input;
    UI::WindowDisplay display;

    Impl(Render::Window& w, Render::RenderSystem& r, Input::InputRuntime& i)
        : window(w), renderSystem(r), input(i), display(w)
    {
        UI::IDisplay::SetCurrent(&display);
        // Without an SDL source the two window hooks are skipped, while the pointer and cursor
        // conversions below are still installed.
        if (Input::SdlInput* sdl = input.Sdl()) {
            sdl->SetWindowToScreen([this](Core::Vec2 point) { return point * window.PixelDensity(); });
            sdl->SetOtherEventHandler([this](const SDL_Event& event) { OnEvent(event); });
        }
        auto toWorld = [this](Core::Vec2 screen) { return renderSystem.ScreenToWorld(screen); };
        input.Pointers().SetScreenToWorld(toWorld);
        CursorController::SetDefaultScreenToWorld(toWorld);
        // OnEvent refreshes the height only when the size changes, so the first value has to be
        // set here.
        UpdateScreenHeight();
    }

    ~Impl()
    {
        // The callbacks point into this Impl, so they are replaced by empty ones before it goes
        // away.
        if (Input::SdlInput* sdl = input.Sdl()) {
            sdl->SetOtherEventHandler({});
            sdl->SetWindowToScreen({});
        }
        input.Pointers().SetScreenToWorld({});
        CursorController::SetDefaultScreenToWorld({});
        // Another display may have become current in the meantime; that one is left in place.
        if (UI::IDisplay::Current() == &display)
            UI::IDisplay::SetCurrent(nullptr);
    }

    void UpdateScreenHeight()
    {
        input.Pointers().SetScreenHeight(static_cast<float>(renderSystem.GetRenderer().OutputSize().height));
    }

    void OnEvent(const SDL_Event& event)
    {
        if (event.type == SDL_QUIT) {
            Platform::Quit();
            return;
        }
        // SDL_QUIT is handled before this test because it belongs to no window, whereas window
        // events of other windows are dropped here.
        if (event.type != SDL_WINDOWEVENT || event.window.windowID != window.Id())
            return;
        switch (event.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            UpdateScreenHeight();
            break;
        case SDL_WINDOWEVENT_CLOSE:
            Logger::Info("Window closed");
            Platform::Quit();
            break;
        default:
            break;
        }
    }
};

WindowWiring::WindowWiring(Render::Window& window, Render::RenderSystem& renderSystem, Input::InputRuntime& input)
    : _impl(std::make_unique<Impl>(window, renderSystem, input))
{
}

// Defaulted here because deleting the Impl needs its full definition, which the header does not
// have.
WindowWiring::~WindowWiring() = default;

} // namespace Brindlecove::App
