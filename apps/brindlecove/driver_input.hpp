// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

#include "engine/core/math.hpp"

namespace Brindlecove::Core {
class Engine;
}
namespace Brindlecove::Input {
class InputRuntime;
}
namespace Brindlecove::TestDriver {
class TestDriver;
}

namespace Brindlecove::App {

// Fills the driver's "key" and "pointer" hooks with the engine's input:
// keys go to the input system, clicks and drags to the pointer dispatcher at
// the screen position of a world point (worldToScreen; identity when headless).
void AttachDriverInput(TestDriver::TestDriver& driver, Core::Engine& engine, Input::InputRuntime& input,
                       std::function<Core::Vec2(Core::Vec2)> worldToScreen);

} // namespace Brindlecove::App
