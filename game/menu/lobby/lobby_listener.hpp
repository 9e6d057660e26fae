// SPDX-License-Identifier: MIT
#pragma once

#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "rooms/client/subscription.hpp"

namespace Brindlecove::Schema {
class LobbyState;
}

namespace Brindlecove {

// Base of the menu pieces that follow the lobby: while active and in a
// lobby it hears every lobby state change and the lobby client's
// reconnection (after which it listens to the new lobby room), and it lets
// go of both when it becomes inactive. Outside a lobby it does nothing.
class LobbyListener : public Core::Component {
protected:
    void OnEnable() override;
    void OnDisable() override;

    // After subscribing on activation, in a lobby.
    virtual void OnLobbyActivated(Schema::LobbyState& state) { (void)state; }
    virtual void OnLobbyStateChange(Schema::LobbyState& state) { (void)state; }
    // After subscribing to the new lobby room.
    virtual void OnLobbyReconnect(Schema::LobbyState& state) { (void)state; }

    [[nodiscard]] static Schema::LobbyState* CurrentState() noexcept;
    // This client's session id in the lobby (empty outside one).
    [[nodiscard]] static std::string OwnSessionId();

private:
    void SubscribeState();
    Rooms::Subscription _stateChange;
    Core::Subscription _reconnect;
};

} // namespace Brindlecove
