// SPDX-License-Identifier: MIT
#pragma once

#include <utility>
#include <vector>

#include "engine/core/handle.hpp"
#include "engine/physics/physics2d.hpp"
#include "game/level1/magnet_kit/magnet.hpp"

namespace Brindlecove::Level1::Magnet {

class IMagnetic;

// The magnet on the crane's hook. While it is on, whatever magnetic body
// touches it is held; switching it off drops every load at once. Switching
// it on again holds nothing until a body touches it anew.
class CraneMagnet final : public Magnet, public Physics::IContactHandler {
public:
    void ChangeActive(bool active) override;
    void OnCollisionEnter2D(const Physics::Collision2D& collision) override;

    // The loads held now (those still alive).
    [[nodiscard]] std::size_t HeldCount() const noexcept;
    [[nodiscard]] bool Holds(const Core::GameObject& object) const noexcept;

protected:
    // The loads' holds go with the bodies; the switch stays as the room has
    // it, and no effect plays (they may be gone when the scene is torn down).
    void OnDisable() override;

private:
    struct Held {
        Core::Handle<Core::Component> component;  // the IMagnetic's component, to see it is still there
        IMagnetic* magnetic = nullptr;
    };
    std::vector<Held> _attachedList;
};

} // namespace Brindlecove::Level1::Magnet
