// SPDX-License-Identifier: MIT
#include "engine/render/window.hpp"

#include <SDL.h>

#include <algorithm>
#include <stdexcept>

namespace Brindlecove::Render {

// Wraps one SDL window: opening it, switching between windowed and desktop fullscreen, and
// reporting its sizes, density and display modes. The constructor starts the video subsystem
// before creating the window. If creation fails it must stop the subsystem itself, because the
// destructor does not run for an object whose constructor threw, and it copies SDL's error text
// first, before another SDL call can replace it.
Window::Window(const WindowSettings& settings) : _mode(settings.mode) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    throw std::runtime_error(std::string("Window: SDL video did not start (is DISPLAY set?): ") + SDL_GetError());
  }
  Uint32 flags = SDL_WINDOW_SHOWN;
  if (settings.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (settings.highDpi) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
  if (settings.mode == DisplayMode::FullscreenWindow) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  _window = SDL_CreateWindow(settings.title.c_str(), settings.x.value_or(SDL_WINDOWPOS_CENTERED),
                             settings.y.value_or(SDL_WINDOWPOS_CENTERED),
                             settings.width, settings.height, flags);
  if (!_window) {
    const std::string reason = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    throw std::runtime_error("Window: cannot open a window: " + reason);
  }
}

Window::~Window() {
  // The window goes first, while the video subsystem it belongs to is still running.
  SDL_DestroyWindow(_window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Window::SetDisplayMode(DisplayMode mode) {
  SDL_SetWindowFullscreen(_window, mode == DisplayMode::FullscreenWindow ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  _mode = mode;
}

void Window::SetResolution(int width, int height) {
  if (width <= 0 || height <= 0) throw std::invalid_argument("Window::SetResolution: width and height must be positive");
  SDL_SetWindowSize(_window, width, height);
}

void Window::SetTitle(const std::string& title) { SDL_SetWindowTitle(_window, title.c_str()); }

std::vector<Resolution> Window::AvailableResolutions() const {
  std::vector<Resolution> result;
  // SDL reports a negative index on failure; display 0 is used then.
  const int display = std::max(SDL_GetWindowDisplayIndex(_window), 0);
  const int count = SDL_GetNumDisplayModes(display);
  for (int i = 0; i < count; ++i) {
    SDL_DisplayMode mode{};
    if (SDL_GetDisplayMode(display, i, &mode) != 0) continue;
    // SDL lists a mode per refresh rate and pixel format, so one size can appear several times.
    // 1920x1080 at 60 and at 144 becomes a single entry with 144.
    auto same = std::find_if(result.begin(), result.end(),
                             [&](const Resolution& r) { return r.width == mode.w && r.height == mode.h; });
    if (same == result.end()) {
      result.push_back({mode.w, mode.h, mode.refresh_rate});
    } else {
      same->refreshRate = std::max(same->refreshRate, mode.refresh_rate);
    }
  }
  // With no usable mode listed, the desktop's current mode is offered; if that query fails too,
  // the result is empty.
  if (result.empty()) {
    SDL_DisplayMode desktop{};
    if (SDL_GetDesktopDisplayMode(display, &desktop) == 0) result.push_back({desktop.w, desktop.h, desktop.refresh_rate});
  }
  std::sort(result.begin(), result.end(), [](const Resolution& a, const Resolution& b) {
    // Ordered by pixel count, so sizes with equal area come out in no particular order.
    return a.width * a.height > b.width * b.height;
  });
  return result;
}

Size Window::GetSize() const noexcept {
  Size s;
  SDL_GetWindowSize(_window, &s.width, &s.height);
  return s;
}

Size Window::DrawableSize() const noexcept {
  Size s;
  SDL_GetWindowSizeInPixels(_window, &s.width, &s.height);
  return s;
}

float Window::PixelDensity() const noexcept {
  const Size logical = GetSize();
  const Size pixels = DrawableSize();
  // A drawable 2560 wide in a window 1280 wide gives 2; a zero width gives 1 instead of dividing
  // by zero.
  return logical.width > 0 ? static_cast<float>(pixels.width) / static_cast<float>(logical.width) : 1.0f;
}

float Window::DisplayDpi() const noexcept {
  float ddpi = 0.0f;
  const int display = std::max(SDL_GetWindowDisplayIndex(_window), 0);
  if (SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) != 0 || ddpi <= 0.0f) return 96.0f;
  return ddpi;
}

std::uint32_t Window::Id() const noexcept { return SDL_GetWindowID(_window); }

}  // namespace Brindlecove::Render
