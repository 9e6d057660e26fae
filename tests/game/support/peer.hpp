// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <string>

#include "rooms/client/client.hpp"
#include "schema/game_state.hpp"
#include "schema/lobby_state.hpp"

namespace Brindlecove::TestSupport {

// The other member of a lobby on the raw room client: it speaks the lobby
// and game-room messages as a client of this game would, one step per call.
struct Peer {
    Peer(const std::string& lobbyEndpoint, const std::string& gameEndpoint)
        : client(lobbyEndpoint), gameClient(gameEndpoint)
    {
    }

    void CreateLobby(Rooms::Options options)
    {
        client.Create("lobby", std::move(options), [] { return std::make_unique<Schema::LobbyState>(); },
                      [this](Rooms::JoinResult r) { lobby = r.room; });
    }
    void JoinLobby(const std::string& code, Rooms::Options options)
    {
        client.JoinById(code, std::move(options), [] { return std::make_unique<Schema::LobbyState>(); },
                        [this](Rooms::JoinResult r) { lobby = r.room; });
    }
    void CreateGame(const std::string& code)
    {
        gameClient.Create("game", {{"roomId", code}, {"character", "OldDog"}},
                          [] { return std::make_unique<Schema::GameState>(); },
                          [this](Rooms::JoinResult r) { game = r.room; });
    }
    void JoinGame(const std::string& code)
    {
        gameClient.JoinById(code, {{"character", "Ally"}}, [] { return std::make_unique<Schema::GameState>(); },
                            [this](Rooms::JoinResult r) { game = r.room; });
    }
    Schema::LobbyState& State() { return *lobby->StateAs<Schema::LobbyState>(); }
    // connectionStatus of the host's (or the guest's) lobby entry.
    [[nodiscard]] std::string StatusOf(bool host)
    {
        if (!lobby)
            return {};
        for (auto [key, member] : State().players())
            if (member.host() == host)
                return member.connectionStatus().value_or("");
        return {};
    }

    Rooms::Client client;
    Rooms::Client gameClient;
    std::shared_ptr<Rooms::Room> lobby;
    std::shared_ptr<Rooms::Room> game;
};

} // namespace Brindlecove::TestSupport
