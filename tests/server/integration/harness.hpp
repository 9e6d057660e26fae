// SPDX-License-Identifier: MIT
#pragma once

#include "rooms/client/client.hpp"
#include "schema/game_state.hpp"
#include "schema/lobby_state.hpp"
#include "server/core/log.hpp"
#include "server/core/metrics.hpp"
#include "server/host/server_host.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <thread>

namespace Brindlecove::Server::Testing {

using namespace std::chrono_literals;

// Pumps the client side until pred holds. The bound only stops a broken
// test from hanging; nothing is asserted about time.
template <class Pred>
bool PumpUntil(Pred pred, std::chrono::milliseconds bound = 10s)
{
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!pred()) {
        Rooms::Pump();
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

inline Rooms::SyncRootFactory LobbyTree()
{
    return [] { return std::make_unique<Schema::LobbyState>(); };
}
inline Rooms::SyncRootFactory GameTree()
{
    return [] { return std::make_unique<Schema::GameState>(); };
}

// Waits for one create/join/reconnect to finish.
template <class Start>
Rooms::JoinResult Await(Start start)
{
    std::optional<Rooms::JoinResult> result;
    start([&](Rooms::JoinResult r) { result = std::move(r); });
    if (!PumpUntil([&] { return result.has_value(); })) {
        ADD_FAILURE() << "no answer to the request";
        return {};
    }
    return std::move(*result);
}

// A room handle with what its events reported.
struct Joined {
    std::shared_ptr<Rooms::Room> room;
    std::optional<int> leftCode;
    std::vector<int> errors;
    std::vector<Rooms::Subscription> subscriptions;

    explicit Joined(std::shared_ptr<Rooms::Room> r) : room(std::move(r))
    {
        subscriptions.push_back(room->OnLeave([this](int code) { leftCode = code; }));
        subscriptions.push_back(room->OnError([this](int code, const std::string&) { errors.push_back(code); }));
    }
    Schema::LobbyState& Lobby() { return *room->StateAs<Schema::LobbyState>(); }
    Schema::GameState& Game() { return *room->StateAs<Schema::GameState>(); }
    bool WaitForState() { return PumpUntil([&] { return room->HasState(); }); }
};

inline ServerSettings LoopbackSettings(Role role)
{
    ServerSettings s;
    s.role = role;
    s.port = 0;
    s.gamePort = 0;
    s.metricsPort.reset();
    s.logLevel = LogLevel::Off;
    return s;
}

// For member initialisers: clients need the port of a started host.
inline ServerHost& Started(ServerHost& host)
{
    host.Start();
    return host;
}

inline std::shared_ptr<Logger> QuietLog() { return std::make_shared<Logger>(LogLevel::Off); }

inline Rooms::Options LobbyOptions(std::string name, std::optional<std::string> version = "1.0.0")
{
    Rooms::Options o{{"name", std::move(name)}, {"platform", "LinuxPlayer"}};
    if (version) o["version"] = *version;
    return o;
}

inline Rooms::Options GameOptions(const std::string& roomId, const std::string& character)
{
    return {{"roomId", roomId}, {"character", character}, {"version", "1.0.0"}, {"platform", "LinuxPlayer"}};
}

} // namespace Brindlecove::Server::Testing
