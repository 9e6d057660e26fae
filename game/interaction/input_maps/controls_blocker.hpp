// SPDX-License-Identifier: MIT
#pragma once

#include "engine/core/component.hpp"

#include <vector>

namespace Brindlecove {
namespace Input {
class InputActionMap;
}

// Handed to the cutscene fade overlays, which call it around a fade. It
// names the maps a fade could silence; in this build blocking is not
// needed, so both calls leave every map as it is.
class ControlsBlocker final : public Core::Component {
public:
    // Not owned; initially empty.
    std::vector<Input::InputActionMap*> maps;

    void BlockMap() noexcept;
    void UnblockMap() noexcept;
};

} // namespace Brindlecove
