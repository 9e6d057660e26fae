// SPDX-License-Identifier: MIT
#pragma once

#include "schema/messages/game_messages.hpp"

#include <optional>

// Every message of the lobby room, declared once (SwitchRoomsPlayer is shared
// with the game room). Lobby messages carry no side flag.
namespace Brindlecove::Schema::Messages {

// Declares the lobby's messages as plain structs whose constants and Members() lists drive both
// encoding and validation. Encode walks Members() to fill a payload, and Decode walks the same
// list to read it back, so a key or type is changed in one place for both sides. LobbyMessages
// gathers the structs, and LobbyDescriptors turns that list into the table of names, flags and
// member rules.
struct GetAllocation {
    static constexpr std::string_view Name = "GetAllocationCommand";
    static constexpr std::string_view Description =
        "Starts the game: fills missing characters, sets gameStarted and asks for a game server (with retry: "
        "preferably another than the one that just failed).";
    static constexpr MessageFlags Flags{.hostOnly = true};
    std::optional<int> retry;
    // An empty retry leaves its key out of the payload, and Decode accepts the missing key; a key
    // present with a non-integer value makes Decode fail.
    static constexpr auto Members() { return std::tuple{OptionalInt(&GetAllocation::retry, "retry", Fixed(0), Fixed(1000))}; }
};

struct SetStartingLevel {
    static constexpr std::string_view Name = "SetStartingLevelCommand";
    static constexpr std::string_view Description = "The scene the game will start at (the lobby's startingLevel).";
    static constexpr MessageFlags Flags{.hostOnly = true};
    // After Decode this view points into the payload, so the payload must outlive the message.
    std::string_view level;
    static constexpr auto Members() { return std::tuple{Enum(&SetStartingLevel::level, "level", LoadableLevelNames)}; }
};

struct SetConnectionStatusPlayer {
    static constexpr std::string_view Name = "SetConnectionStatusPlayerCommand";
    static constexpr std::string_view Description = "The sender's connectionStatus, as its game connection goes.";
    std::string_view status;
    static constexpr auto Members()
    {
        return std::tuple{Enum(&SetConnectionStatusPlayer::status, "status", ConnectionStatusNames)};
    }
};

struct ChooseCharacter {
    static constexpr std::string_view Name = "ChooseCharacterCommand";
    static constexpr std::string_view Description = "The sender's character (the empty text: none).";
    // "No character" is sent as an empty text under the key; leaving the key out makes Decode
    // return nullopt.
    std::string_view character;
    static constexpr auto Members()
    {
        return std::tuple{Enum(&ChooseCharacter::character, "character", CharacterChoiceNames)};
    }
};

struct SetReady : NoMembers {
    static constexpr std::string_view Name = "SetReadyCommand";
    static constexpr std::string_view Description = "Toggles the sender's ready.";
};

using LobbyMessages =
    MessageList<SwitchRoomsPlayer, GetAllocation, SetStartingLevel, SetConnectionStatusPlayer, ChooseCharacter, SetReady>;

// Entries follow the order of LobbyMessages, and a struct left out of that list gets no descriptor
// here.
inline constexpr auto LobbyDescriptors = DescriptorsOf(LobbyMessages{});

} // namespace Brindlecove::Schema::Messages
