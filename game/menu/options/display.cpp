// SPDX-License-Identifier: MIT
#include "game/menu/options/display.hpp"

#include <algorithm>

#include <SDL.h>

namespace Brindlecove::UI {
namespace {

// Gives the options menu one view of the screen, whether the application registered a display or
// only a bare SDL window exists. Lookup prefers the registered pointer held here and otherwise
// probes SDL for a window and wraps it. Both display classes reduce the four engine modes to two,
// a desktop full-screen window or a plain window, and share one helper for the display's
// resolution. The registered pointer is not owned, so whoever sets it must keep the object alive
// until it is replaced or set to null.
IDisplay*& CurrentDisplay() noexcept
{
    static IDisplay* display = nullptr;
    return display;
}

// Window ids count up from 1 in the order windows are made; the game has one.
constexpr Uint32 MaxWindowIdProbed = 64;

// Tries ids 1 to 64 in turn and returns the first live window, so a destroyed window's id is
// simply passed over. Without SDL's video subsystem there is nothing to probe and the answer is
// null.
SDL_Window* FirstSdlWindow() noexcept
{
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return nullptr;
    for (Uint32 id = 1; id <= MaxWindowIdProbed; ++id)
        if (SDL_Window* window = SDL_GetWindowFromID(id))
            return window;
    return nullptr;
}

Render::Resolution DisplayResolution(SDL_Window* window) noexcept
{
    // SDL answers a negative index on failure; clamping it to 0 falls back to the first display.
    const int display = std::max(SDL_GetWindowDisplayIndex(window), 0);
    SDL_DisplayMode mode{};
    // Without a readable display mode the window's own size stands in, with refresh rate 0 for
    // unknown.
    if (SDL_GetCurrentDisplayMode(display, &mode) != 0) {
        int w = 0, h = 0;
        SDL_GetWindowSize(window, &w, &h);
        return {w, h, 0};
    }
    return {mode.w, mode.h, mode.refresh_rate};
}

} // namespace

IDisplay* IDisplay::Current() noexcept
{
    if (CurrentDisplay() != nullptr)
        return CurrentDisplay();
    // One static object serves every fallback lookup, so the returned pointer stays valid after
    // the call and must not be deleted.
    static SdlWindowDisplay fallback(nullptr);
    SDL_Window* window = FirstSdlWindow();
    if (window == nullptr)
        return nullptr;
    // Rewrapped on each call, since the window may have been replaced since the last one; pointers
    // handed out earlier then see the new window too.
    fallback = SdlWindowDisplay(window);
    return &fallback;
}

void IDisplay::SetCurrent(IDisplay* display) noexcept { CurrentDisplay() = display; }

EngineDisplayMode WindowDisplay::CurrentMode() const
{
    return _window.GetDisplayMode() == Render::DisplayMode::FullscreenWindow ? EngineDisplayMode::FullScreenWindow
                                                                              : EngineDisplayMode::Windowed;
}

Render::Resolution WindowDisplay::CurrentResolution() const { return DisplayResolution(_window.Native()); }

Render::Size WindowDisplay::WindowSize() const { return _window.GetSize(); }

std::vector<Render::Resolution> WindowDisplay::Resolutions() const { return _window.AvailableResolutions(); }

void WindowDisplay::SetScreen(int width, int height, EngineDisplayMode mode)
{
    const bool fullScreen = mode == EngineDisplayMode::FullScreenWindow || mode == EngineDisplayMode::ExclusiveFullScreen;
    _window.SetDisplayMode(fullScreen ? Render::DisplayMode::FullscreenWindow : Render::DisplayMode::Windowed);
    // After leaving full screen: leaving restores the old windowed size. A
    // full-screen window always covers the display, so its size is not set.
    if (!fullScreen && width > 0 && height > 0)
        _window.SetResolution(width, height);
}

EngineDisplayMode SdlWindowDisplay::CurrentMode() const
{
    // SDL's desktop flag contains the plain full-screen bit, so the test also holds for an
    // exclusive full-screen window, which is reported as FullScreenWindow.
    return (SDL_GetWindowFlags(_window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0 ? EngineDisplayMode::FullScreenWindow
                                                                            : EngineDisplayMode::Windowed;
}

Render::Resolution SdlWindowDisplay::CurrentResolution() const { return DisplayResolution(_window); }

Render::Size SdlWindowDisplay::WindowSize() const
{
    int w = 0, h = 0;
    SDL_GetWindowSize(_window, &w, &h);
    return {w, h};
}

std::vector<Render::Resolution> SdlWindowDisplay::Resolutions() const
{
    // Distinct sizes in the display's order, each with its best refresh rate.
    std::vector<Render::Resolution> result;
    const int display = std::max(SDL_GetWindowDisplayIndex(_window), 0);
    // A negative count, SDL's sign of failure, skips the loop and leaves the list empty.
    const int count = SDL_GetNumDisplayModes(display);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode{};
        if (SDL_GetDisplayMode(display, i, &mode) != 0)
            continue;
        // Modes 1920x1080 at 60, 1920x1080 at 144 and 1280x720 at 60 give two entries: 1920x1080
        // at 144, then 1280x720 at 60. The first sighting of a size fixes its place.
        auto same = std::find_if(result.begin(), result.end(),
                                 [&](const Render::Resolution& r) { return r.width == mode.w && r.height == mode.h; });
        if (same == result.end())
            result.push_back({mode.w, mode.h, mode.refresh_rate});
        else
            same->refreshRate = std::max(same->refreshRate, mode.refresh_rate);
    }
    return result;
}

void SdlWindowDisplay::SetScreen(int width, int height, EngineDisplayMode mode)
{
    const bool fullScreen = mode == EngineDisplayMode::FullScreenWindow || mode == EngineDisplayMode::ExclusiveFullScreen;
    // Leave full screen before sizing, so the size lands on the normal window; a width or height
    // of 0 or less changes the mode only.
    SDL_SetWindowFullscreen(_window, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    if (!fullScreen && width > 0 && height > 0)
        SDL_SetWindowSize(_window, width, height);
}

} // namespace Brindlecove::UI
