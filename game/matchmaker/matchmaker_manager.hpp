// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/event.hpp"
#include "engine/core/single_instance.hpp"
#include "engine/core/task.hpp"
#include "game/flow/player/detective.hpp"
#include "rooms/client/subscription.hpp"
#include "rooms/protocol/payload.hpp"

namespace Brindlecove::Rooms {
class Client;
class Room;
} // namespace Brindlecove::Rooms

namespace Brindlecove::Schema {
class LobbyState;
}

namespace Brindlecove::Matchmaker {

enum class MatchmakerOperation : int { Join = 0, Create = 1 };

// The local server this client played on has stopped (the client on this
// machine that ran it was closed) and no new one could be started here.
class LocalServerUnavailable final : public std::runtime_error {
public:
    LocalServerUnavailable() : std::runtime_error("The local server has stopped and none could be started") {}
};

// The lobby client of the menu scene: connects to the first matchmaker
// endpoint that answers, creates or joins the lobby room and reconnects by
// itself when the transport drops (no disconnect notification; OnReconnect
// once the new lobby is in place), for as long as the server keeps the seat;
// the overlay's Cancel leaves for the main menu meanwhile. A close the server
// meant and a reconnection that gave up log, show the main menu and an alert
// saying what happened.
class MatchmakerManager final : public Core::SingleInstance<MatchmakerManager> {
public:
    static constexpr std::string_view LobbyRoomName = "lobby";
    // The server keeps a dropped member's seat 120 s (BRINDLECOVE_SEAT_RESERVATION_SECONDS):
    // attempts 10 s apart, none started past the window, so 12 at most.
    static constexpr double SeatWindowSeconds = 120.0;
    static constexpr int _millisecondsRetryDelay = 10000;
    static constexpr int _maxReconnectionAttemptsOnDisconnect =
        static_cast<int>(SeatWindowSeconds * 1000) / _millisecondsRetryDelay;
    // The embedded server of this machine, when no other is configured.
    static constexpr std::string_view DefaultEndpoint = "ws://127.0.0.1:2567";

    MatchmakerManager();
    ~MatchmakerManager() override;

    [[nodiscard]] static Rooms::Room* Lobby() noexcept;
    [[nodiscard]] static Schema::LobbyState* State() noexcept;
    [[nodiscard]] static bool IsInLobby() noexcept;
    [[nodiscard]] static Core::Event<>& OnReconnect() noexcept;

    Core::Task<> CreateLobby(Detective defaultFirstPlayer);
    Core::Task<> JoinLobby(std::string accessCode);
    // Tries every endpoint in order; fails at once with MatchmakingError 4212
    // for a code that names no lobby, else with "Failed to connect to the matchmaker".
    Core::Task<> CreateOrJoinLobby(MatchmakerOperation operation, Rooms::Options options,
                                   std::optional<std::string> accessCode);
    static Core::Task<> Leave();

    // Comma-separated endpoint lists from the command line and the
    // preferences; the first one given wins, else the embedded default.
    [[nodiscard]] static std::vector<std::string> EndpointsFromSettings(std::optional<std::string> commandLine,
                                                                        std::optional<std::string> preference);

    std::vector<std::string> ProductionMatchmakerEndpoints{std::string(DefaultEndpoint)};
    // Runs before each create or join when the endpoint is this machine's
    // local server: true once one answers (the program starts its own when
    // the client that ran the old one has quit). False fails the operation
    // with LocalServerUnavailable. Empty: no check.
    std::function<bool()> ensureLocalServer;
    // Shows the main menu after a lobby reconnection gave up (the menu controller).
    std::function<void()> _mainMenuHandler;

protected:
    void OnInstanceDestroy() override;

private:
    // One endpoint's attempt: a new client for it, then the create or join.
    Core::Task<std::shared_ptr<Rooms::Room>> Connect(const std::string& endpoint, MatchmakerOperation operation,
                                                     const Rooms::Options& options,
                                                     const std::optional<std::string>& accessCode);
    void RegisterLobbyEvents();
    void UnregisterLobbyEvents();
    void OnLobbyError(int code, const std::string& message);
    void OnLobbyJoin();
    void OnLobbyLeave(int code);
    void OnOpen();
    void OnClose(int code);
    Core::Task<> RunLobbyLeave(int code);
    void LeaveForMainMenu(std::string_view alertText);

    std::unique_ptr<Rooms::Client> _client;
    std::vector<Rooms::Subscription> _lobbyEvents;
    Rooms::Subscription _transportClosed;
};

} // namespace Brindlecove::Matchmaker
