// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

#include "engine/core/fwd.hpp"

namespace Brindlecove::Input {
class InputRuntime;
}
namespace Brindlecove::Render {
class RenderSystem;
class Window;
} // namespace Brindlecove::Render

namespace Brindlecove::App {

// Hands the program's window to everything that reads it: the options
// (UI::IDisplay::Current), the SDL pump (window coordinates to output pixels,
// times the pixel density on high-DPI screens), the pointer dispatcher and
// the cursor (output pixels to world through the render pass's camera, the
// screen height) and the window's own events (a resize updates the screen
// height, closing the window quits). Undoes it all when destroyed.
class WindowWiring {
public:
    WindowWiring(Render::Window& window, Render::RenderSystem& renderSystem, Input::InputRuntime& input);
    ~WindowWiring();
    WindowWiring(const WindowWiring&) = delete;
    WindowWiring& operator=(const WindowWiring&) = delete;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

} // namespace Brindlecove::App
