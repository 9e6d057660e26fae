// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

#include "engine/core/handle.hpp"
#include "engine/testdriver/query_fields.hpp"
#include "game/network/network_manager.hpp"

namespace Brindlecove::Core {
class GameObject;
}

namespace Brindlecove::Level1::UVLight {

// The UV light of the final room. It shines while either detective holds
// their button (the room's holding1 or holding2) and the puzzle is not yet
// solved; while it shines the light's volume and every hidden mark are
// shown, in both rooms alike. Once solved it stays off for good. Nothing is
// predicted: the light waits for the room's flags.
class Manager final : public Network::NetworkBehaviour, public TestDriver::QueryFields {
public:
    // Scene settings: the beam drawn over the room, and what shows only under it.
    Core::GameObject* _volumeObject = nullptr;
    std::vector<Core::Handle<Core::GameObject>> _hiddenObjects;

    [[nodiscard]] bool LightOn() const noexcept { return _lightOn; }

    // The light's keys in the level's test-driver query (driver.cpp):
    // "uvLightOn", "uvHolding" [Ally, OldDog] and "uvSolved" of the room.
    void AddQueryFields(TestDriver::Json& level) const override;

protected:
    void OnEnableOrConnect(Schema::GameState& state) override;

private:
    void Apply(bool on);

    bool _lightOn = false;
};

} // namespace Brindlecove::Level1::UVLight
