// SPDX-License-Identifier: MIT
#pragma once

#include "rooms/server/room_logic.hpp"
#include "server/core/live_rooms.hpp"
#include "schema/messages/names.hpp"
#include "server/protocol/handlers.hpp"
#include "server/protocol/message_table.hpp"
#include "server/protocol/refusals.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Brindlecove::Schema {
class LobbyState;
class LobbyPlayer;
} // namespace Brindlecove::Schema

namespace Brindlecove::Server {

class Logger;
struct ServerMetrics;
class InvitationCodeDirectory;
class GameServerAllocator;

// What every lobby of one matchmaker shares.
struct LobbyServices {
    Logger& log;
    ServerMetrics& metrics;
    LiveRooms& rooms;
    InvitationCodeDirectory& codes;
    GameServerAllocator& allocator;
    std::string nodeId;          // owner name in the code directory
    MessageTable messages;
    double seatReservationSeconds = 120;
    std::uint32_t maxRefused = 50;
    std::function<std::string()> isoNow; // "2026-12-23T07:15:00Z"
};

inline constexpr std::size_t MaxLobbyMembers = 2;

// A room of type "lobby": two players meet by its six-character id, choose
// their detectives and ask for a game server.
class LobbyRoom final : public Rooms::RoomLogic, public ClosableRoom {
public:
    explicit LobbyRoom(LobbyServices& services);
    ~LobbyRoom() override;

    [[nodiscard]] Rooms::SyncRoot& State() override;
    void OnCreate(const Rooms::Options& options) override;
    Rooms::JoinDecision OnJoin(Rooms::RoomClient& client, const Rooms::Options& options) override;
    void OnLeave(Rooms::RoomClient& client, bool consented) override;
    void OnMessage(Rooms::RoomClient& client, std::string_view name, const Rooms::Payload& payload) override;
    void OnDispose() override;
    void CloseAll(std::uint16_t code, std::string_view reason) override;
    [[nodiscard]] const std::string& Id() const noexcept override { return _roomId; }
    [[nodiscard]] std::vector<std::uint8_t> EncodeState() const override;

    // The room id generator of the type: a fresh code claimed in the directory.
    [[nodiscard]] static std::string ClaimNewCode(LobbyServices& services);

private:
    struct MessageContext;
    // Each lobby message's handler, registered by its message type.
    [[nodiscard]] static const Handlers<MessageContext>& LobbyHandlers();
    void Apply(Rooms::RoomClient& client, std::string_view name, const Rooms::Payload& payload);
    // Refused when both members play one detective.
    [[nodiscard]] std::optional<Refusal> Allocate(bool retry);
    [[nodiscard]] bool PartnerHolds(const Schema::LobbyPlayer& member, std::string_view character) const;
    void RemoveMember(const std::string& sessionId);

    LobbyServices& _services;
    std::unique_ptr<Schema::LobbyState> _state;
    RefusalTracker _refusals;
    std::string _roomId;
    std::string _hostSessionId;
    std::string _defaultFirstPlayer{Schema::Messages::DetectiveNames[0]};
    std::string _lastServerId;
    bool _disposed = false;
};

} // namespace Brindlecove::Server
