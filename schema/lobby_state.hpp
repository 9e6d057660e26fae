// SPDX-License-Identifier: MIT
#pragma once

#include "rooms/records/sync_tree.hpp"

#include <cstdint>
#include <memory>
#include <tuple>
#include <utility>

namespace Brindlecove::Schema {

// The class `LobbyPlayer` of the lobby: one lobby member.
class LobbyPlayer final : public Rooms::RecordOf<LobbyPlayer> {
private:
    // Lets the base reach the private Fields() table. Friendship is not inherited, so it is
    // granted for this exact RecordOf type.
    friend Rooms::RecordOf<LobbyPlayer>;
    // Six of the eight rows are text and the other two are bool, so the compiler catches few
    // mix-ups. Compare name, storage and event in each row when changing one. New rows go at the
    // end, so that the places of the existing ones stay the same for older clients.
    static constexpr auto Fields() {
        return std::tuple{
            Rooms::Field{"host", &LobbyPlayer::_host, &LobbyPlayer::hostChange},
            Rooms::Field{"sessionId", &LobbyPlayer::_sessionId, &LobbyPlayer::sessionIdChange},
            Rooms::Field{"name", &LobbyPlayer::_name, &LobbyPlayer::nameChange},
            Rooms::Field{"character", &LobbyPlayer::_character, &LobbyPlayer::characterChange},
            Rooms::Field{"connectionStatus", &LobbyPlayer::_connectionStatus, &LobbyPlayer::connectionStatusChange},
            Rooms::Field{"gameVersion", &LobbyPlayer::_gameVersion, &LobbyPlayer::gameVersionChange},
            Rooms::Field{"gamePlatform", &LobbyPlayer::_gamePlatform, &LobbyPlayer::gamePlatformChange},
            Rooms::Field{"ready", &LobbyPlayer::_ready, &LobbyPlayer::readyChange},
        };
    }

    // Belongs to this member alone. Nothing here ensures that a lobby has exactly one host, so a
    // search through the players should cope with none or several.
    bool _host = false;
    Rooms::Text _sessionId;
    Rooms::Text _name;
    Rooms::Text _character;
    // Free text and not an enum, so the writer and the readers have to agree on the exact spelling
    // of each status.
    Rooms::Text _connectionStatus;
    Rooms::Text _gameVersion;
    Rooms::Text _gamePlatform;
    bool _ready = false;

public:
    [[nodiscard]] bool host() const noexcept { return Get<&LobbyPlayer::_host>(); }
    // Returns a reference into the record. Copy the text if it must outlive the record or a later
    // change.
    [[nodiscard]] const Rooms::Text& sessionId() const noexcept { return Get<&LobbyPlayer::_sessionId>(); }
    [[nodiscard]] const Rooms::Text& name() const noexcept { return Get<&LobbyPlayer::_name>(); }
    [[nodiscard]] const Rooms::Text& character() const noexcept { return Get<&LobbyPlayer::_character>(); }
    [[nodiscard]] const Rooms::Text& connectionStatus() const noexcept { return Get<&LobbyPlayer::_connectionStatus>(); }
    [[nodiscard]] const Rooms::Text& gameVersion() const noexcept { return Get<&LobbyPlayer::_gameVersion>(); }
    [[nodiscard]] const Rooms::Text& gamePlatform() const noexcept { return Get<&LobbyPlayer::_gamePlatform>(); }
    [[nodiscard]] bool ready() const noexcept { return Get<&LobbyPlayer::_ready>(); }

    Rooms::UnsubscribeAction OnHostChange(Rooms::ChangeHandler<bool> handler, bool immediate = true) {
        return Subscribe<&LobbyPlayer::_host>(std::move(handler), immediate);
    }
    // The handler type is ChangeHandler over Text and not over a reference to Text, although the
    // getter returns a reference.
    Rooms::UnsubscribeAction OnSessionIdChange(Rooms::ChangeHandler<Rooms::Text> handler, bool immediate = true) {
        return Subscribe<&LobbyPlayer::_sessionId>(std::move(handler), immediate);
    }
    Rooms::UnsubscribeAction OnNameChange(Rooms::ChangeHandler<Rooms::Text> handler, bool immediate = true) {
        return Subscribe<&LobbyPlayer::_name>(std::move(handler), immediate);
    }
    Rooms::UnsubscribeAction OnCharacterChange(Rooms::ChangeHandler<Rooms::Text> handler, bool immediate = true) {
        return Subscribe<&LobbyPlayer::_character>(std::move(handler), immediate);
    }
    Rooms::UnsubscribeAction OnConnectionStatusChange(Rooms::ChangeHandler<Rooms::Text> handler, bool immediate = true) {
        return Subscribe<&LobbyPlayer::_connectionStatus>(std::move(handler), immediate);
    }
    Rooms::UnsubscribeAction OnGameVersionChange(Rooms::ChangeHandler<Rooms::Text> handler, bool immediate = true) {
        return Subscribe<&LobbyPlayer::_gameVersion>(std::move(handler), immediate);
    }
    Rooms::UnsubscribeAction OnGamePlatformChange(Rooms::ChangeHandler<Rooms::Text> handler, bool immediate = true) {
        return Subscribe<&LobbyPlayer::_gamePlatform>(std::move(handler), immediate);
    }
    // Concerns one member. To learn that everybody is ready, a listener needs this subscription on
    // each player and then a check of them all.
    Rooms::UnsubscribeAction OnReadyChange(Rooms::ChangeHandler<bool> handler, bool immediate = true) {
        return Subscribe<&LobbyPlayer::_ready>(std::move(handler), immediate);
    }

    // Public like the getters, while the values they report stay private and change through the
    // setters or patches.
    Rooms::FieldEvent<bool> hostChange;
    Rooms::FieldEvent<Rooms::Text> sessionIdChange;
    Rooms::FieldEvent<Rooms::Text> nameChange;
    Rooms::FieldEvent<Rooms::Text> characterChange;
    Rooms::FieldEvent<Rooms::Text> connectionStatusChange;
    Rooms::FieldEvent<Rooms::Text> gameVersionChange;
    Rooms::FieldEvent<Rooms::Text> gamePlatformChange;
    Rooms::FieldEvent<bool> readyChange;

    // Server side only: a client's tree changes through patches alone.
    void SetHost(bool value) { Set<&LobbyPlayer::_host>(value); }
    // Takes the text by value and moves it on: a temporary is moved all the way, and a named
    // string is copied once at the call.
    void SetSessionId(Rooms::Text value) { Set<&LobbyPlayer::_sessionId>(std::move(value)); }
    void SetName(Rooms::Text value) { Set<&LobbyPlayer::_name>(std::move(value)); }
    void SetCharacter(Rooms::Text value) { Set<&LobbyPlayer::_character>(std::move(value)); }
    void SetConnectionStatus(Rooms::Text value) { Set<&LobbyPlayer::_connectionStatus>(std::move(value)); }
    void SetGameVersion(Rooms::Text value) { Set<&LobbyPlayer::_gameVersion>(std::move(value)); }
    void SetGamePlatform(Rooms::Text value) { Set<&LobbyPlayer::_gamePlatform>(std::move(value)); }
    // Changes only this flag. Picking another character through SetCharacter does not reset it, so
    // the caller does that if the rules of the lobby ask for it.
    void SetReady(bool value) { Set<&LobbyPlayer::_ready>(value); }
};

// The game server allocated for a lobby.
class Allocation final : public Rooms::RecordOf<Allocation> {
private:
    friend Rooms::RecordOf<Allocation>;
    static constexpr auto Fields() {
        return std::tuple{
            Rooms::Field{"updatedAt", &Allocation::_updatedAt, &Allocation::updatedAtChange},
            Rooms::Field{"status", &Allocation::_status, &Allocation::statusChange},
            Rooms::Field{"ip", &Allocation::_ip, &Allocation::ipChange},
            Rooms::Field{"port", &Allocation::_port, &Allocation::portChange},
            // Last on purpose: false travels in no operation, so a plain server's
            // bytes are what clients from before the field decode.
            Rooms::Field{"secure", &Allocation::_secure, &Allocation::secureChange},
        };
    }

    // Text, not a time type, so comparing two of them by order works only if their format sorts
    // that way.
    Rooms::Text _updatedAt;
    Rooms::Text _status;
    Rooms::Text _ip;
    // Zero until a port is set. The range is 0 to 65535; an int of 70000 would arrive as 4464.
    std::uint16_t _port = 0;
    // This has to start as false: since false is not sent, a receiver knows it only from this
    // initializer.
    bool _secure = false; // the game server speaks wss

public:
    [[nodiscard]] const Rooms::Text& updatedAt() const noexcept { return Get<&Allocation::_updatedAt>(); }
    [[nodiscard]] const Rooms::Text& status() const noexcept { return Get<&Allocation::_status>(); }
    // Gives the address without its port. A full endpoint also needs port(), and secure() to
    // choose between ws and wss.
    [[nodiscard]] const Rooms::Text& ip() const noexcept { return Get<&Allocation::_ip>(); }
    [[nodiscard]] std::uint16_t port() const noexcept { return Get<&Allocation::_port>(); }
    [[nodiscard]] bool secure() const noexcept { return Get<&Allocation::_secure>(); }

    Rooms::UnsubscribeAction OnUpdatedAtChange(Rooms::ChangeHandler<Rooms::Text> handler, bool immediate = true) {
        return Subscribe<&Allocation::_updatedAt>(std::move(handler), immediate);
    }
    Rooms::UnsubscribeAction OnStatusChange(Rooms::ChangeHandler<Rooms::Text> handler, bool immediate = true) {
        return Subscribe<&Allocation::_status>(std::move(handler), immediate);
    }
    // The address and the port have separate events. A listener that connects should gather ip,
    // port and secure through the getters and not rely on this one value.
    Rooms::UnsubscribeAction OnIpChange(Rooms::ChangeHandler<Rooms::Text> handler, bool immediate = true) {
        return Subscribe<&Allocation::_ip>(std::move(handler), immediate);
    }
    Rooms::UnsubscribeAction OnPortChange(Rooms::ChangeHandler<std::uint16_t> handler, bool immediate = true) {
        return Subscribe<&Allocation::_port>(std::move(handler), immediate);
    }
    Rooms::UnsubscribeAction OnSecureChange(Rooms::ChangeHandler<bool> handler, bool immediate = true) {
        return Subscribe<&Allocation::_secure>(std::move(handler), immediate);
    }

    Rooms::FieldEvent<Rooms::Text> updatedAtChange;
    Rooms::FieldEvent<Rooms::Text> statusChange;
    Rooms::FieldEvent<Rooms::Text> ipChange;
    Rooms::FieldEvent<std::uint16_t> portChange;
    Rooms::FieldEvent<bool> secureChange;

    // Server side only: a client's tree changes through patches alone.
    void SetUpdatedAt(Rooms::Text value) { Set<&Allocation::_updatedAt>(std::move(value)); }
    // Does not refresh _updatedAt; the caller sets that too if the time should follow the status.
    void SetStatus(Rooms::Text value) { Set<&Allocation::_status>(std::move(value)); }
    void SetIp(Rooms::Text value) { Set<&Allocation::_ip>(std::move(value)); }
    void SetPort(std::uint16_t value) { Set<&Allocation::_port>(value); }
    void SetSecure(bool value) { Set<&Allocation::_secure>(value); }
};

// Root of the lobby tree, kept by the matchmaker for one lobby.
class LobbyState final : public Rooms::RootOf<LobbyState> {
private:
    // Names RecordOf although the class derives from RootOf: the friend must be the class whose
    // code reads Fields(), and friendship given to one base does not reach another.
    friend Rooms::RecordOf<LobbyState>;
    // Three kinds of row meet here: plain values, a map held in place, and a Ref to a single child
    // record.
    static constexpr auto Fields() {
        return std::tuple{
            Rooms::Field{"gameStarted", &LobbyState::_gameStarted, &LobbyState::gameStartedChange},
            Rooms::Field{"players", &LobbyState::_players, &LobbyState::playersChange},
            Rooms::Field{"allocation", &LobbyState::_allocation, &LobbyState::allocationChange},
            Rooms::Field{"startingLevel", &LobbyState::_startingLevel, &LobbyState::startingLevelChange},
        };
    }

    bool _gameStarted = false;
    // Part of the root itself and without a setter, so members join and leave through the
    // reference from players().
    Rooms::MapOf<LobbyPlayer> _players;
    // Unlike the map above, this child can be replaced as a whole, through SetAllocation.
    Rooms::Ref<Allocation> _allocation;
    Rooms::Text _startingLevel;

public:
    [[nodiscard]] bool gameStarted() const noexcept { return Get<&LobbyState::_gameStarted>(); }
    [[nodiscard]] Rooms::MapOf<LobbyPlayer>& players() const noexcept { return Child<&LobbyState::_players>(); }
    // Returns a reference, which cannot express that there is no allocation. It is mutable even on
    // a const root, so single fields of the child can be set through it.
    [[nodiscard]] Allocation& allocation() const noexcept { return Child<&LobbyState::_allocation>(); }
    [[nodiscard]] const Rooms::Text& startingLevel() const noexcept { return Get<&LobbyState::_startingLevel>(); }

    Rooms::UnsubscribeAction OnGameStartedChange(Rooms::ChangeHandler<bool> handler, bool immediate = true) {
        return Subscribe<&LobbyState::_gameStarted>(std::move(handler), immediate);
    }
    // Receives the map itself. For changes to one member, such as ready, subscribe on that
    // LobbyPlayer.
    Rooms::UnsubscribeAction OnPlayersChange(Rooms::ChangeHandler<Rooms::MapOf<LobbyPlayer>*> handler, bool immediate = true) {
        return Subscribe<&LobbyState::_players>(std::move(handler), immediate);
    }
    // Delivers the child as a plain pointer, which carries no ownership: the handler must not
    // delete it. Handlers attached to fields of an earlier Allocation belong to that object and do
    // not move to a new one.
    Rooms::UnsubscribeAction OnAllocationChange(Rooms::ChangeHandler<Allocation*> handler, bool immediate = true) {
        return Subscribe<&LobbyState::_allocation>(std::move(handler), immediate);
    }
    Rooms::UnsubscribeAction OnStartingLevelChange(Rooms::ChangeHandler<Rooms::Text> handler, bool immediate = true) {
        return Subscribe<&LobbyState::_startingLevel>(std::move(handler), immediate);
    }

    Rooms::FieldEvent<bool> gameStartedChange;
    Rooms::FieldEvent<Rooms::MapOf<LobbyPlayer>*> playersChange;
    Rooms::FieldEvent<Allocation*> allocationChange;
    Rooms::FieldEvent<Rooms::Text> startingLevelChange;

    // Server side only: a client's tree changes through patches alone.
    void SetGameStarted(bool value) { Set<&LobbyState::_gameStarted>(value); }
    // Takes over ownership, so the caller's pointer is null after the std::move this needs. Use it
    // to bring in a whole new record; to change one field, call a setter on allocation(). Fetch
    // the reference again afterwards, since an old one names the previous child.
    void SetAllocation(std::unique_ptr<Allocation> value) { SetChild<&LobbyState::_allocation>(std::move(value)); }
    // Only stores the choice. It does not set gameStarted, so a caller that starts a game makes
    // both calls.
    void SetStartingLevel(Rooms::Text value) { Set<&LobbyState::_startingLevel>(std::move(value)); }
};

} // namespace Brindlecove::Schema

// The matching definitions are in lobby_state.cpp, and a record listed here but not there would
// fail at link time. For the root, it is the RecordOf base that is listed, not RootOf.
extern template class Brindlecove::Rooms::RecordOf<Brindlecove::Schema::LobbyPlayer>;
extern template class Brindlecove::Rooms::RecordOf<Brindlecove::Schema::Allocation>;
extern template class Brindlecove::Rooms::RecordOf<Brindlecove::Schema::LobbyState>;
