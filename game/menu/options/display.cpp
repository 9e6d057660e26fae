// SPDX-License-Identifier: MIT
#include "game/menu/options/display.hpp"

#include <algorithm>

#include <SDL.h>

namespace Brindlecove::UI {
namespace {

IDisplay*& CurrentDisplay() noexcept
{
    static IDisplay* display = nullptr;
    return display;
}

} // namespace

IDisplay* IDisplay::Current() noexcept { return CurrentDisplay(); }

void IDisplay::SetCurrent(IDisplay* display) noexcept { CurrentDisplay() = display; }

EngineDisplayMode WindowDisplay::CurrentMode() const
{
    return _window.GetDisplayMode() == Render::DisplayMode::FullscreenWindow ? EngineDisplayMode::FullScreenWindow
                                                                              : EngineDisplayMode::Windowed;
}

Render::Resolution WindowDisplay::CurrentResolution() const
{
    const int display = std::max(SDL_GetWindowDisplayIndex(_window.Native()), 0);
    SDL_DisplayMode mode{};
    if (SDL_GetCurrentDisplayMode(display, &mode) != 0) {
        const Render::Size size = _window.GetSize();
        return {size.width, size.height, 0};
    }
    return {mode.w, mode.h, mode.refresh_rate};
}

Render::Size WindowDisplay::WindowSize() const { return _window.GetSize(); }

std::vector<Render::Resolution> WindowDisplay::Resolutions() const { return _window.AvailableResolutions(); }

void WindowDisplay::SetScreen(int width, int height, EngineDisplayMode mode)
{
    const bool fullScreen = mode == EngineDisplayMode::FullScreenWindow || mode == EngineDisplayMode::ExclusiveFullScreen;
    // A full-screen window always covers the display: the chosen size only
    // matters to the window.
    if (!fullScreen && width > 0 && height > 0)
        _window.SetResolution(width, height);
    _window.SetDisplayMode(fullScreen ? Render::DisplayMode::FullscreenWindow : Render::DisplayMode::Windowed);
}

} // namespace Brindlecove::UI
