// SPDX-License-Identifier: MIT
#pragma once

#include "rooms/client/client.hpp"
#include "rooms/client/endpoint.hpp"

#include <functional>
#include <memory>

namespace Brindlecove::Rooms::Detail {

class RoomSession;

// Between the public client and its one Beast file (ws_client.cpp).
[[nodiscard]] std::shared_ptr<ClientImpl> MakeClientImpl(std::string endpoint, ParsedEndpoint parsed, ClientSettings settings);
[[nodiscard]] const std::string& EndpointOf(const ClientImpl& client) noexcept;
// Opens a socket for the session; every outcome reaches it from a later Pump().
void Connect(const std::shared_ptr<ClientImpl>& client, const std::shared_ptr<RoomSession>& session);
[[nodiscard]] std::size_t PollClientIo();

} // namespace Brindlecove::Rooms::Detail
