// SPDX-License-Identifier: MIT
#include "game/network/client_settings.hpp"

#include <stdexcept>

namespace Brindlecove::Network {

namespace {

Rooms::ClientSettings& Settings() noexcept
{
    static Rooms::ClientSettings settings;
    return settings;
}

} // namespace

void TrustCertificatesFrom(std::string pemFile)
{
    Rooms::ClientSettings trial = Settings();
    trial.trustedCertificatesFile = std::move(pemFile);
    // A wss client loads the file at once: a missing or unreadable file is
    // refused here, at start, and not at the first connection.
    (void)Rooms::Client("wss://127.0.0.1", trial);
    Settings() = std::move(trial);
}

const Rooms::ClientSettings& RoomClientSettings() noexcept { return Settings(); }

std::unique_ptr<Rooms::Client> MakeRoomClient(const std::string& endpoint)
{
    return std::make_unique<Rooms::Client>(endpoint, Settings());
}

} // namespace Brindlecove::Network
