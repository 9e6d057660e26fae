// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/task.hpp"
#include "game/flow/player/detective.hpp"
#include "game/flow/player/loadable_level.hpp"

namespace Brindlecove::Schema {
class LobbyState;
}

namespace Brindlecove::Matchmaker {

// Turns a lobby of two ready members into two clients in one game room, then
// loads the first scene on both. Each client decides from the shared lobby
// state: the host asks for a game server and connects first, the guest joins
// once the host reports "connected", and when both members report
// "connected" each client leaves the lobby, fades out and moves on.
// _isConnectingToServer, _isTryingToConnect and _isStartingGame keep a second
// connection, a second timer and a second start from running.
class StartGameManager final : public Core::Component {
public:
    static constexpr int _retriesPerEachNewAllocation = 2;
    // Bounds the whole connection attempt, allocation retries included.
    static constexpr int _millisecondsTimeoutDelay = 30000;
    // Pause between two connection attempts on one allocation.
    static constexpr int _millisecondsBetweenAttempts = 1000;

    StartGameManager();
    ~StartGameManager() override;

    // Stores the role and switches the component on.
    void Activate(bool isHost);
    // The host's start button.
    Core::Task<> StartGame();
    // Both members hold the same detective: the server refuses to start such
    // a game, so the start button stays off until the two differ.
    [[nodiscard]] static bool BothChoseOneDetective(const Schema::LobbyState& state);

    // Played before the first scene is loaded and awaited (scene data).
    std::function<Core::Task<>()> fadeFeedback;
    // Shown at the end of the capacity-full and time-out alerts.
    std::string supportContactAddress = "support@example.com";

    [[nodiscard]] bool IsHost() const noexcept { return _isHost; }
    [[nodiscard]] bool IsConnectingToServer() const noexcept { return _isConnectingToServer; }
    [[nodiscard]] bool IsTryingToConnect() const noexcept { return _isTryingToConnect; }
    [[nodiscard]] bool IsStartingGame() const noexcept { return _isStartingGame; }
    [[nodiscard]] int AllocationRetryCount() const noexcept { return _allocationRetryCount; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    struct AllocationInfo {
        std::string status;
        std::string ip;
        std::uint16_t port = 0;
        bool secure = false;
    };

    void SubscribeLobby();
    void UnsubscribeLobby();
    void RenewPlayerSubscriptions();
    void OnPlayersAddedOrRemoved();
    void OnReconnect();
    void OnConnectedToServer();
    void OnDisconnectedFromServer();
    void OnAllocationUpdated();
    Core::Task<> ConnectToGameServer(AllocationInfo allocation);
    Core::Task<> CheckPlayersConnectionStatus();
    [[nodiscard]] bool IsOtherPlayerUsingOldConnectionStrategy() const;
    [[nodiscard]] Detective GetCharacterChosenByThePlayer() const;
    [[nodiscard]] std::optional<AllocationInfo> CurrentAllocation() const;
    void StartConnectionTimeout();
    void OnConnectionFinalized();
    void RunStartSequence();

    bool _isStartingGame = false;
    bool _isConnectingToServer = false;
    bool _isTryingToConnect = false;
    // The running timeout; it checks this token when it fires and does
    // nothing once it was stopped.
    std::shared_ptr<bool> _tryingToConnectTimeoutHandle;
    int _allocationRetryCount = 0;
    bool _isOtherPlayerUsingOldConnectionStrategy = false;
    bool _isHost = false;

    std::function<void()> _allocOnChangeDetach;
    std::function<void()> _allocRecordDetach;
    std::function<void()> _playerOnAddDetach;
    std::function<void()> _playerOnRemoveDetach;
    std::vector<std::function<void()>> _playersOnChangeDetach;
    std::function<void()> _serverOnAddDetach;
    std::function<void()> _serverOnRemoveDetach;
    Core::Subscription _onReconnect;
    Core::Subscription _onConnect;
    Core::Subscription _onDisconnect;
};

} // namespace Brindlecove::Matchmaker
