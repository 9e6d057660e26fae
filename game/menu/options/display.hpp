// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

#include "engine/render/window.hpp"

namespace Brindlecove::UI {

// Engine display modes, as the options screen numbers them.
enum class EngineDisplayMode : int { ExclusiveFullScreen = 0, FullScreenWindow = 1, MaximizedWindow = 2, Windowed = 3 };

// What the graphics options read and change of the screen.
class IDisplay {
public:
    virtual ~IDisplay() = default;
    [[nodiscard]] virtual EngineDisplayMode CurrentMode() const = 0;
    // The display's current resolution (width, height, refresh rate).
    [[nodiscard]] virtual Render::Resolution CurrentResolution() const = 0;
    // The window's current size.
    [[nodiscard]] virtual Render::Size WindowSize() const = 0;
    // Supported resolutions in the display's order.
    [[nodiscard]] virtual std::vector<Render::Resolution> Resolutions() const = 0;
    virtual void SetScreen(int width, int height, EngineDisplayMode mode) = 0;

    // The display of the running game's window: the one the application set,
    // else the process's first SDL window; null when there is no window
    // (headless runs, tools).
    [[nodiscard]] static IDisplay* Current() noexcept;
    static void SetCurrent(IDisplay* display) noexcept;
};

// The desktop window as a display: full-screen window or windowed.
class WindowDisplay final : public IDisplay {
public:
    explicit WindowDisplay(Render::Window& window) noexcept : _window(window) {}

    [[nodiscard]] EngineDisplayMode CurrentMode() const override;
    [[nodiscard]] Render::Resolution CurrentResolution() const override;
    [[nodiscard]] Render::Size WindowSize() const override;
    [[nodiscard]] std::vector<Render::Resolution> Resolutions() const override;
    // The exclusive and maximised modes are not offered; they map to the
    // full-screen window and the window.
    void SetScreen(int width, int height, EngineDisplayMode mode) override;

private:
    Render::Window& _window;
};

// The same over a bare SDL window, for a window the application did not hand over.
class SdlWindowDisplay final : public IDisplay {
public:
    explicit SdlWindowDisplay(SDL_Window* window) noexcept : _window(window) {}

    [[nodiscard]] EngineDisplayMode CurrentMode() const override;
    [[nodiscard]] Render::Resolution CurrentResolution() const override;
    [[nodiscard]] Render::Size WindowSize() const override;
    [[nodiscard]] std::vector<Render::Resolution> Resolutions() const override;
    void SetScreen(int width, int height, EngineDisplayMode mode) override;
    [[nodiscard]] SDL_Window* Native() const noexcept { return _window; }

private:
    SDL_Window* _window;
};

} // namespace Brindlecove::UI
