// SPDX-License-Identifier: MIT
#pragma once

#include "server/rules/puzzle_data.hpp"

#include "rooms/server/room_logic.hpp"
#include "server/core/live_rooms.hpp"
#include "server/protocol/message_table.hpp"
#include "server/protocol/refusals.hpp"
#include "server/rules/level1.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Brindlecove::Schema {
class GameState;
}

namespace Brindlecove::Server {

class Logger;
struct ServerMetrics;
class ExpectedRooms;

// What every game room of one game server shares.
struct GameServices {
    Logger& log;
    ServerMetrics& metrics;
    LiveRooms& rooms;
    ExpectedRooms& expected;
    const Rules::PuzzleData& data;
    MessageTable messages;
    bool allowAnyRoomId = false;
    double seatReservationSeconds = 120;
    std::uint32_t maxRefused = 50;
    std::function<void(const std::string& roomId)> released; // the slot is free again
    // The rules' handlers; nullptr: the first level's (Rules::Level1Handlers()).
    const Rules::GameHandlers* handlers = nullptr;
};

inline constexpr std::size_t MaxGamePlayers = 2;

// A room of type "game": the authoritative state of one pair's level.
class GameRoom final : public Rooms::RoomLogic, public ClosableRoom {
public:
    explicit GameRoom(GameServices& services);
    ~GameRoom() override;

    [[nodiscard]] Rooms::SyncRoot& State() override;
    void OnCreate(const Rooms::Options& options) override;
    Rooms::JoinDecision OnJoin(Rooms::RoomClient& client, const Rooms::Options& options) override;
    void OnLeave(Rooms::RoomClient& client, bool consented) override;
    void OnMessage(Rooms::RoomClient& client, std::string_view name, const Rooms::Payload& payload) override;
    void OnDispose() override;
    [[nodiscard]] bool OnRestore(const Rooms::RoomImage& image, std::string& refusal) override;
    [[nodiscard]] std::string SeatRole(const Rooms::RoomClient& client) const override;
    void CloseAll(std::uint16_t code, std::string_view reason) override;
    [[nodiscard]] const std::string& Id() const noexcept override { return _roomId; }
    [[nodiscard]] std::vector<std::uint8_t> EncodeState() const override;
    // The rules that run with time, at the patch tick while anything moves.
    bool OnStep(double seconds) override;

private:
    void Apply(Rules::Side side, const std::string& sessionId, std::string_view name, const Rooms::Payload& payload);
    void RemovePlayer(const std::string& sessionId);
    // A handler or a step threw: what it changed before is not trusted.
    void Fault(std::string_view where, std::string_view what);

    GameServices& _services;
    std::unique_ptr<Schema::GameState> _state;
    RefusalTracker _refusals;
    Rules::Level1Progress _progress;
    std::string _roomId;
    bool _allocated = false;
    bool _fromExpectation = false;
    bool _everJoined = false;
    bool _sceneReported = false;
    bool _disposed = false;
};

} // namespace Brindlecove::Server
