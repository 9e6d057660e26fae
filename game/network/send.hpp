// SPDX-License-Identifier: MIT
#pragma once

#include "schema/messages/game_messages.hpp"

#include <string_view>
#include <type_traits>

namespace Brindlecove::Rooms {
class Payload;
}

namespace Brindlecove::Network {

namespace Detail {

template <class M, class List>
inline constexpr bool IsListed = false;
template <class M, class... Listed>
inline constexpr bool IsListed<M, Schema::Messages::MessageList<Listed...>> = (std::is_same_v<M, Listed> || ...);

// True while NetworkManager::IsInRoom.
[[nodiscard]] bool InRoom();
// The local player's detective is Ally (false without a local player).
[[nodiscard]] bool LocalIsAlly();
// Sends `payload` under `name` to the current game room; nothing outside a room.
void SendPayload(std::string_view name, const Rooms::Payload& payload);

} // namespace Detail

// Sends a message of the game room (schema/messages/game_messages.hpp) to
// the current room. Outside a room (NetworkManager::IsInRoom false) it sends
// nothing, queues nothing and reports nothing. Every side flag is filled with
// the local detective (true exactly when it is Ally), whatever the caller set.
// Sends are fire-and-forget and keep their order.
template <class Message>
    requires Detail::IsListed<Message, Schema::Messages::GameMessages>
void Send(const Message& message)
{
    if (!Detail::InRoom()) return;
    Detail::SendPayload(Message::Name, Schema::Messages::Encode(message, Detail::LocalIsAlly()));
}

} // namespace Brindlecove::Network
