// SPDX-License-Identifier: MIT
#pragma once

#include "server/core/log.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace Brindlecove::Server {

enum class Role { Matchmaker, Game, All };

[[nodiscard]] std::string_view RoleName(Role role) noexcept;

// Everything a server process can be told. Defaults suit local play: one
// process on loopback running both roles.
struct ServerSettings {
    Role role = Role::All;
    std::string listenAddress = "127.0.0.1";
    std::uint16_t port = 2567;                   // 0 picks a free port
    // Role all: the game rooms' own port. A game room's id is its lobby's
    // code, and one room host keeps ids unique across its types, so the two
    // roles never share a host. Role game uses port.
    std::uint16_t gamePort = 2568;
    std::optional<std::uint16_t> metricsPort = 2569; // nullopt: no HTTP endpoint
    std::string tlsCertificateFile;              // both set: wss instead of ws
    std::string tlsKeyFile;
    double patchRateHz = 20.0;                   // 50 ms between patches
    // Longer than the clients' ten attempts 5 s apart (50 s), with room for a
    // phone that drops its network for a minute.
    double seatReservationSeconds = 120.0;
    double rateLimitMessagesPerSecond = 60.0;    // a held joystick sends ~10/s
    double rateLimitBurst = 120.0;
    // Failed joins per source address before it is blocked, and their refill:
    // a player who mistypes a code is not held up, a guesser gets ~1,450
    // answers a day. Raise them for many players behind one NAT.
    double failedJoinBurst = 10.0;
    double failedJoinsPerMinute = 1.0;
    std::uint32_t maxRefusedBeforeClose = 50;    // malformed/foreign messages per client
    LogLevel logLevel = LogLevel::Info;
    // The log file's folder; empty: the per-user state folder. The file is
    // brindlecove-server-<role>.log, so the two roles' processes on one
    // machine keep a log (and a crash marker) each.
    std::string logDirectory;
    bool logToFile = true;                       // false: stderr only
    // With which game servers register with a matchmaker over the network.
    // Never logged. Empty: remote registration is refused (in-process roles
    // need none).
    std::string registrationSecret;
    // Development only: a game server creates a room for any id, not just
    // the ids the matchmaker allocated to it.
    bool allowAnyRoomId = false;
    // What the matchmaker hands out as this game server's address; defaults
    // to the listen address.
    std::string publicAddress;
    std::uint32_t gameCapacity = 10000;          // game rooms per game server
    // role=game in its own process: the matchmaker's HTTP endpoint.
    std::string matchmakerUrl;
    // Game rooms survive a restart: each one's state and seats are kept in
    // <dataDirectory>/game-rooms-<game port>/ and restored at start (empty
    // folder: the per-user data folder). Off here, so the client's embedded
    // server and the tests keep rooms in memory; the program's settings
    // (ParseSettings) turn it on unless --no-snapshots.
    bool snapshots = false;
    std::string dataDirectory;

    [[nodiscard]] bool UsesTls() const noexcept
    {
        return !tlsCertificateFile.empty() && !tlsKeyFile.empty();
    }
    [[nodiscard]] std::string AdvertisedAddress() const
    {
        return publicAddress.empty() ? listenAddress : publicAddress;
    }
};

struct SettingsResult {
    std::optional<ServerSettings> settings; // empty when help was asked or on error
    bool helpRequested = false;
    std::string error;                      // names the flag or variable and the fix
};

using EnvironmentLookup = std::function<std::optional<std::string>(std::string_view name)>;

// Environment first, then flags (flags win). args excludes the program name.
[[nodiscard]] SettingsResult ParseSettings(std::span<const std::string_view> args,
                                           const EnvironmentLookup& environment);
[[nodiscard]] EnvironmentLookup ProcessEnvironment();
[[nodiscard]] std::string HelpText(std::string_view programName);

} // namespace Brindlecove::Server
