// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/geometry.hpp"

struct SDL_Window;

namespace Brindlecove::Render {

enum class DisplayMode { Windowed, FullscreenWindow };

struct Resolution {
  int width = 0;
  int height = 0;
  int refreshRate = 0;
  [[nodiscard]] bool operator==(const Resolution&) const = default;
};

struct WindowSettings {
  std::string title = "Brindlecove";
  int width = 1280;
  int height = 720;
  std::optional<int> x{};  // desktop position of the top-left corner; centred when absent
  std::optional<int> y{};
  DisplayMode mode = DisplayMode::Windowed;
  bool resizable = true;
  bool highDpi = true;
};

// A desktop window. Creating one starts SDL's video subsystem (it needs a
// display: X11, Wayland, or SDL_VIDEODRIVER=dummy); destroying it stops it.
class Window {
 public:
  // Throws std::runtime_error with SDL's reason when no window can be opened.
  explicit Window(const WindowSettings& settings);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  void SetDisplayMode(DisplayMode mode);
  [[nodiscard]] DisplayMode GetDisplayMode() const noexcept { return _mode; }
  // Windowed size in screen coordinates; in fullscreen-window mode it takes effect when windowed again.
  void SetResolution(int width, int height);
  void SetTitle(const std::string& title);
  // Distinct display resolutions, largest first, each with its best refresh rate.
  [[nodiscard]] std::vector<Resolution> AvailableResolutions() const;
  [[nodiscard]] Size GetSize() const noexcept;
  // Pixels; larger than GetSize() on a high-DPI display.
  [[nodiscard]] Size DrawableSize() const noexcept;
  // Drawable pixels per window coordinate (1 on ordinary displays).
  [[nodiscard]] float PixelDensity() const noexcept;
  // Diagonal DPI the display reports, or 96 when it reports none.
  [[nodiscard]] float DisplayDpi() const noexcept;
  [[nodiscard]] std::uint32_t Id() const noexcept;
  [[nodiscard]] SDL_Window* Native() const noexcept { return _window; }

 private:
  SDL_Window* _window = nullptr;
  DisplayMode _mode = DisplayMode::Windowed;
};

}  // namespace Brindlecove::Render
