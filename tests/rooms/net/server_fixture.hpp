// SPDX-License-Identifier: MIT
#pragma once

#include "tests/rooms/net/test_room.hpp"

#include <gtest/gtest.h>

namespace Brindlecove::Rooms::Testing {

// A real room server on an ephemeral loopback port and a client of it.
class ServerFixture : public ::testing::Test {
protected:
    void StartServer(ServerSettings settings = {}, ClientSettings clientSettings = {}) {
        server = std::make_unique<RoomServer>(std::move(settings));
        RoomTypeDefinition type;
        type.name = "test";
        type.factory = [this] { return std::make_unique<TestRoom>(shared); };
        type.roomId = [](const Options& options) {
            auto it = options.find("roomId");
            return it == options.end() ? std::string{} : it->second;
        };
        type.matcher = [](std::span<const RoomSummary> rooms, const Options&) {
            for (const auto& room : rooms) {
                if (room.clients < 2) return room.roomId;
            }
            return std::string{};
        };
        server->Define(std::move(type));
        server->Start();
        client = std::make_unique<Client>(server->Endpoint(), std::move(clientSettings));
    }

    void TearDown() override {
        // Leave first, so the server has no one to wait for when it stops.
        joins.clear();
        if (server) PumpUntil([&] { return server->Metrics().connectionsLive == 0; }, std::chrono::seconds(2));
        if (server) server->Stop();
    }

    // Runs fn on the server's I/O thread, where the rooms live.
    template <class Fn>
    auto OnServer(Fn fn) {
        using R = decltype(fn());
        if constexpr (std::is_void_v<R>) {
            server->RunOnIoThread(fn);
        } else {
            std::optional<R> out;
            server->RunOnIoThread([&] { out.emplace(fn()); });
            return std::move(*out);
        }
    }

    Joining& Create(Options options = {}) {
        auto& j = *joins.emplace_back(std::make_unique<Joining>());
        client->Create("test", std::move(options), TestStateFactory(), j.Callback());
        EXPECT_TRUE(j.Wait());
        return j;
    }
    Joining& JoinById(const std::string& id, Options options = {}) {
        auto& j = *joins.emplace_back(std::make_unique<Joining>());
        client->JoinById(id, std::move(options), TestStateFactory(), j.Callback());
        EXPECT_TRUE(j.Wait());
        return j;
    }
    Joining& Reconnect(const std::string& token) {
        auto& j = *joins.emplace_back(std::make_unique<Joining>());
        client->Reconnect(token, TestStateFactory(), j.Callback());
        EXPECT_TRUE(j.Wait());
        return j;
    }

    // Both joined and holding their first state.
    std::pair<Joining*, Joining*> Pair() {
        auto& a = Create();
        auto& b = JoinById(a.RoomOrNull()->RoomId());
        EXPECT_TRUE(PumpUntil([&] { return !a.events->states.empty() && !b.events->states.empty(); }));
        return {&a, &b};
    }

    static TestState& StateOf(Joining& j) { return *j.RoomOrNull()->StateAs<TestState>(); }

    TestRoom::Shared shared; // touched on the I/O thread only (OnServer) or after Stop
    std::unique_ptr<RoomServer> server;
    std::unique_ptr<Client> client;
    std::vector<std::unique_ptr<Joining>> joins;
};

} // namespace Brindlecove::Rooms::Testing
