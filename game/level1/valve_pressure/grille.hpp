// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

#include "engine/core/component.hpp"

namespace Brindlecove::Core {
class GameObject;
}
namespace Brindlecove::Effects {
class EffectSequence;
}

namespace Brindlecove::Level1::ValvePressure {

// The grille over a side's wall safe: it lifts once the local side's valve
// is solved (solvedA for Ally, solvedB for OldDog), but not while the
// valve's close-up is still open, so the player sees it go when they step
// back. Restored from the room's state after a reconnect or a scene load.
class Grille final : public Core::Component {
public:
    Core::GameObject* _bars = nullptr;
    Effects::EffectSequence* _liftFeedback = nullptr;
    // True while the lift must wait (the close-up is open); unset: never.
    std::function<bool()> _holdWhile;

    [[nodiscard]] bool Lifted() const noexcept { return _lifted; }

protected:
    void Update(float deltaTime) override;

private:
    bool _lifted = false;
};

} // namespace Brindlecove::Level1::ValvePressure
