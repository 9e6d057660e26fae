// SPDX-License-Identifier: MIT
#pragma once

#include "rooms/client/client.hpp"

#include <memory>
#include <string>

namespace Brindlecove::Network {

// The settings every room client of this process is made with (lobby and
// game room alike). wss verifies the server against the system's trust store
// and the host name; TrustCertificatesFrom adds a PEM file of CA
// certificates, for a self-signed test server. Nothing turns verification off.
// Throws std::invalid_argument naming the file when it holds no certificate.
void TrustCertificatesFrom(std::string pemFile);
[[nodiscard]] const Rooms::ClientSettings& RoomClientSettings() noexcept;
[[nodiscard]] std::unique_ptr<Rooms::Client> MakeRoomClient(const std::string& endpoint);

} // namespace Brindlecove::Network
