// SPDX-License-Identifier: MIT
#pragma once

#include "engine/core/component.hpp"

namespace Brindlecove::Effects {
class EffectSequence;
}

namespace Brindlecove::Level1::Magnet {

// A switchable magnet: the crane's head, the maze's side magnets. Only the
// switch lives here; what an active magnet does to bodies is its owner's
// (the crane magnet grabs, the maze pushes its ball).
class Magnet : public Core::Component {
public:
    Effects::EffectSequence* _activateMagnetFeedback = nullptr;
    Effects::EffectSequence* _deactivateMagnetFeedback = nullptr;

    [[nodiscard]] bool Activated() const noexcept { return _activated; }
    // A change plays the activate or deactivate effect; the same value again does nothing.
    virtual void ChangeActive(bool active);

private:
    bool _activated = false;
};

} // namespace Brindlecove::Level1::Magnet
