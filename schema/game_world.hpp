// SPDX-License-Identifier: MIT
#pragma once

#include "rooms/records/record_of.hpp"

#include <cstdint>
#include <memory>
#include <tuple>
#include <utility>

namespace Brindlecove::Schema {

// The class `GamePlayer` of the game room; not the local player.
class GamePlayer final : public Rooms::RecordOf<GamePlayer> {
private:
    // Lets the base read the private Fields() and, through it, the private storage below.
    friend Rooms::RecordOf<GamePlayer>;
    // Tuple order decides the field numbers, from host first to gamePlatform last, so a new field
    // belongs at the end if the existing numbers are to stay. Each entry must pair a field with
    // its own event: six of the seven are texts, so the types alone would not reveal a mix-up
    // among them.
    static constexpr auto Fields() {
        return std::tuple{
            Rooms::Field{"host", &GamePlayer::_host, &GamePlayer::hostChange},
            Rooms::Field{"sessionId", &GamePlayer::_sessionId, &GamePlayer::sessionIdChange},
            Rooms::Field{"name", &GamePlayer::_name, &GamePlayer::nameChange},
            Rooms::Field{"character", &GamePlayer::_character, &GamePlayer::characterChange},
            Rooms::Field{"level", &GamePlayer::_level, &GamePlayer::levelChange},
            Rooms::Field{"gameVersion", &GamePlayer::_gameVersion, &GamePlayer::gameVersionChange},
            Rooms::Field{"gamePlatform", &GamePlayer::_gamePlatform, &GamePlayer::gamePlatformChange},
        };
    }

    // The initializer does two jobs: a bool without one would start indeterminate, and false is
    // the wire default. With `= true`, the catalog's Walk would throw "GamePlayer.host starts away
    // from its wire default", because a player who never changed it would look the same as one
    // whose value was left out.
    bool _host = false;
    // The texts need no initializer, since Text has its own default state. Giving one a starting
    // value breaks the same rule as for _host.
    Rooms::Text _sessionId;
    Rooms::Text _name;
    Rooms::Text _character;
    Rooms::Text _level;
    Rooms::Text _gameVersion;
    Rooms::Text _gamePlatform;

public:
    // Returned by value, so the result stays as it was read when the field changes later. The text
    // getters below return references instead.
    [[nodiscard]] bool host() const noexcept { return Get<&GamePlayer::_host>(); }
    [[nodiscard]] const Rooms::Text& sessionId() const noexcept { return Get<&GamePlayer::_sessionId>(); }
    [[nodiscard]] const Rooms::Text& name() const noexcept { return Get<&GamePlayer::_name>(); }
    [[nodiscard]] const Rooms::Text& character() const noexcept { return Get<&GamePlayer::_character>(); }
    // A player's own level text, held apart from the `level` of GameState; setting one does not
    // set the other.
    [[nodiscard]] const Rooms::Text& level() const noexcept { return Get<&GamePlayer::_level>(); }
    [[nodiscard]] const Rooms::Text& gameVersion() const noexcept { return Get<&GamePlayer::_gameVersion>(); }
    [[nodiscard]] const Rooms::Text& gamePlatform() const noexcept { return Get<&GamePlayer::_gamePlatform>(); }

    // For a bool the handler gets the value itself. Pass false for `immediate` to override the
    // default of true.
    Rooms::UnsubscribeAction OnHostChange(Rooms::ChangeHandler<bool> handler, bool immediate = true) {
        return Subscribe<&GamePlayer::_host>(std::move(handler), immediate);
    }
    // The text subscriptions share one signature, so the compiler accepts a wrong member pointer
    // in any of them. When copying one, check that the pointer matches the method's name.
    Rooms::UnsubscribeAction OnSessionIdChange(Rooms::ChangeHandler<Rooms::Text> handler, bool immediate = true) {
        return Subscribe<&GamePlayer::_sessionId>(std::move(handler), immediate);
    }
    Rooms::UnsubscribeAction OnNameChange(Rooms::ChangeHandler<Rooms::Text> handler, bool immediate = true) {
        return Subscribe<&GamePlayer::_name>(std::move(handler), immediate);
    }
    Rooms::UnsubscribeAction OnCharacterChange(Rooms::ChangeHandler<Rooms::Text> handler, bool immediate = true) {
        return Subscribe<&GamePlayer::_character>(std::move(handler), immediate);
    }
    Rooms::UnsubscribeAction OnLevelChange(Rooms::ChangeHandler<Rooms::Text> handler, bool immediate = true) {
        return Subscribe<&GamePlayer::_level>(std::move(handler), immediate);
    }
    Rooms::UnsubscribeAction OnGameVersionChange(Rooms::ChangeHandler<Rooms::Text> handler, bool immediate = true) {
        return Subscribe<&GamePlayer::_gameVersion>(std::move(handler), immediate);
    }
    Rooms::UnsubscribeAction OnGamePlatformChange(Rooms::ChangeHandler<Rooms::Text> handler, bool immediate = true) {
        return Subscribe<&GamePlayer::_gamePlatform>(std::move(handler), immediate);
    }

    // One event per field, so a listener can follow a single value of one player. Each belongs to
    // this record object, and a player under another key has a separate set.
    Rooms::FieldEvent<bool> hostChange;
    Rooms::FieldEvent<Rooms::Text> sessionIdChange;
    Rooms::FieldEvent<Rooms::Text> nameChange;
    Rooms::FieldEvent<Rooms::Text> characterChange;
    Rooms::FieldEvent<Rooms::Text> levelChange;
    Rooms::FieldEvent<Rooms::Text> gameVersionChange;
    Rooms::FieldEvent<Rooms::Text> gamePlatformChange;

    // Server side only: a client's tree changes through patches alone.
    void SetHost(bool value) { Set<&GamePlayer::_host>(value); }
    // Takes the text by value and moves it on, so a caller that is done with its string can move
    // it in and avoid a copy.
    void SetSessionId(Rooms::Text value) { Set<&GamePlayer::_sessionId>(std::move(value)); }
    void SetName(Rooms::Text value) { Set<&GamePlayer::_name>(std::move(value)); }
    void SetCharacter(Rooms::Text value) { Set<&GamePlayer::_character>(std::move(value)); }
    void SetLevel(Rooms::Text value) { Set<&GamePlayer::_level>(std::move(value)); }
    void SetGameVersion(Rooms::Text value) { Set<&GamePlayer::_gameVersion>(std::move(value)); }
    void SetGamePlatform(Rooms::Text value) { Set<&GamePlayer::_gamePlatform>(std::move(value)); }
};

// Where each player stands (values of `PlayerStayLocation`).
class PlayerLocation final : public Rooms::RecordOf<PlayerLocation> {
private:
    // Needed for the same reason in each record class: friendship is granted class by class and is
    // never passed on.
    friend Rooms::RecordOf<PlayerLocation>;
    // The two fields have the same type, so only the order here tells them apart by number.
    // Swapping the entries would exchange the two players' places for a reader that still uses the
    // old numbers.
    static constexpr auto Fields() {
        return std::tuple{
            Rooms::Field{"location1", &PlayerLocation::_location1, &PlayerLocation::location1Change},
            Rooms::Field{"location2", &PlayerLocation::_location2, &PlayerLocation::location2Change},
        };
    }

    // Zero is the wire default, so a full state leaves the field out and the reader's fresh record
    // supplies the same 0. Starting at 1 would make Walk throw "PlayerLocation.location1 starts
    // away from its wire default".
    std::int8_t _location1 = 0;
    std::int8_t _location2 = 0;

public:
    // A raw number, not the enum. Cast it to int before writing it to a stream, since iostreams
    // print std::int8_t as a character.
    [[nodiscard]] std::int8_t location1() const noexcept { return Get<&PlayerLocation::_location1>(); }
    [[nodiscard]] std::int8_t location2() const noexcept { return Get<&PlayerLocation::_location2>(); }

    // One handler can serve both locations only if it is told which one it watches, since the
    // payload is just the new value.
    Rooms::UnsubscribeAction OnLocation1Change(Rooms::ChangeHandler<std::int8_t> handler, bool immediate = true) {
        return Subscribe<&PlayerLocation::_location1>(std::move(handler), immediate);
    }
    Rooms::UnsubscribeAction OnLocation2Change(Rooms::ChangeHandler<std::int8_t> handler, bool immediate = true) {
        return Subscribe<&PlayerLocation::_location2>(std::move(handler), immediate);
    }

    Rooms::FieldEvent<std::int8_t> location1Change;
    Rooms::FieldEvent<std::int8_t> location2Change;

    // Server side only: a client's tree changes through patches alone.
    void SetLocation1(std::int8_t value) { Set<&PlayerLocation::_location1>(value); }
    // Takes any value from -128 to 127; nothing in this method checks that it is a known location,
    // so the caller has to pass a valid one.
    void SetLocation2(std::int8_t value) { Set<&PlayerLocation::_location2>(value); }
};

// Counts of sounds each player made; the other side plays one per rise.
class PlayerKnock final : public Rooms::RecordOf<PlayerKnock> {
private:
    // Gives RecordOf<PlayerKnock> access to the tuple and to the two counters.
    friend Rooms::RecordOf<PlayerKnock>;
    // The names follow the A and B of the storage, and knockA takes the lower number.
    static constexpr auto Fields() {
        return std::tuple{
            Rooms::Field{"knockA", &PlayerKnock::_knockA, &PlayerKnock::knockAChange},
            Rooms::Field{"knockB", &PlayerKnock::_knockB, &PlayerKnock::knockBChange},
        };
    }

    // Starts at 0, so the first sound raises it to 1 and a listener can tell it from the start
    // state. These are running counts and not flags: going from 3 to 4 means one new sound, while
    // setting 3 again is no rise.
    std::int8_t _knockA = 0;
    std::int8_t _knockB = 0;

public:
    [[nodiscard]] std::int8_t knockA() const noexcept { return Get<&PlayerKnock::_knockA>(); }
    [[nodiscard]] std::int8_t knockB() const noexcept { return Get<&PlayerKnock::_knockB>(); }

    // The handler receives the count itself. To find how many sounds are new, a listener compares
    // it with the last count it saw: 5 after 3 means two.
    Rooms::UnsubscribeAction OnKnockAChange(Rooms::ChangeHandler<std::int8_t> handler, bool immediate = true) {
        return Subscribe<&PlayerKnock::_knockA>(std::move(handler), immediate);
    }
    Rooms::UnsubscribeAction OnKnockBChange(Rooms::ChangeHandler<std::int8_t> handler, bool immediate = true) {
        return Subscribe<&PlayerKnock::_knockB>(std::move(handler), immediate);
    }

    Rooms::FieldEvent<std::int8_t> knockAChange;
    Rooms::FieldEvent<std::int8_t> knockBChange;

    // Server side only: a client's tree changes through patches alone.
    void SetKnockA(std::int8_t value) { Set<&PlayerKnock::_knockA>(value); }
    // Stores the count it is given and does not add to it, so the caller passes the new total, for
    // instance knockB() + 1. The range ends at 127, and 127 + 1 arrives as -128, which is not a
    // rise.
    void SetKnockB(std::int8_t value) { Set<&PlayerKnock::_knockB>(value); }
};

// Where the two players stand and the sounds they make.
class GameWorld final : public Rooms::RecordOf<GameWorld> {
private:
    // Opens the private Ref fields to the base, which reaches the child records through them.
    friend Rooms::RecordOf<GameWorld>;
    // Both entries are child records. Under the root they get the paths "gameWorld.playerLocation"
    // and "gameWorld.playerKnock".
    static constexpr auto Fields() {
        return std::tuple{
            Rooms::Field{"playerLocation", &GameWorld::_playerLocation, &GameWorld::playerLocationChange},
            Rooms::Field{"playerKnock", &GameWorld::_playerKnock, &GameWorld::playerKnockChange},
        };
    }

    // Walk adds each Ref's refOffset to the id of this record, so the children have fixed ids as
    // long as GameWorld itself has one.
    Rooms::Ref<PlayerLocation> _playerLocation;
    Rooms::Ref<PlayerKnock> _playerKnock;

public:
    // Hands out a mutable record even from a const GameWorld. Single values are changed there, for
    // example with playerLocation().SetLocation1(2), without replacing the child.
    [[nodiscard]] PlayerLocation& playerLocation() const noexcept { return Child<&GameWorld::_playerLocation>(); }
    [[nodiscard]] PlayerKnock& playerKnock() const noexcept { return Child<&GameWorld::_playerKnock>(); }

    // Follows the child record held in this field. For the moves of one player, subscribe on
    // playerLocation() itself.
    Rooms::UnsubscribeAction OnPlayerLocationChange(Rooms::ChangeHandler<PlayerLocation*> handler, bool immediate = true) {
        return Subscribe<&GameWorld::_playerLocation>(std::move(handler), immediate);
    }
    Rooms::UnsubscribeAction OnPlayerKnockChange(Rooms::ChangeHandler<PlayerKnock*> handler, bool immediate = true) {
        return Subscribe<&GameWorld::_playerKnock>(std::move(handler), immediate);
    }

    // The payload points to a record owned by the tree, so a handler must not delete it.
    Rooms::FieldEvent<PlayerLocation*> playerLocationChange;
    Rooms::FieldEvent<PlayerKnock*> playerKnockChange;

    // Server side only: a client's tree changes through patches alone.
    void SetPlayerLocation(std::unique_ptr<PlayerLocation> value) { SetChild<&GameWorld::_playerLocation>(std::move(value)); }
    // Takes ownership of a complete new record. Its counters come with it, so a fresh PlayerKnock
    // starts both counts at 0 again.
    void SetPlayerKnock(std::unique_ptr<PlayerKnock> value) { SetChild<&GameWorld::_playerKnock>(std::move(value)); }
};

} // namespace Brindlecove::Schema

// One line for each record class above, each with a partner in schema/game_world.cpp. A new record
// class needs both lines if it is to follow the same pattern.
extern template class Brindlecove::Rooms::RecordOf<Brindlecove::Schema::GamePlayer>;
extern template class Brindlecove::Rooms::RecordOf<Brindlecove::Schema::PlayerLocation>;
extern template class Brindlecove::Rooms::RecordOf<Brindlecove::Schema::PlayerKnock>;
extern template class Brindlecove::Rooms::RecordOf<Brindlecove::Schema::GameWorld>;
