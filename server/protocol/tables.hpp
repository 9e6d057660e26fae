// SPDX-License-Identifier: MIT
#pragma once

#include "server/rules/puzzle_data.hpp"

#include "server/protocol/message_table.hpp"

namespace Brindlecove::Server {

// Longest display name, version or platform text a lobby keeps.
inline constexpr std::size_t MaxOptionText = 64;
// Scene names are short identifiers ("Level1", "Cutscene2").
inline constexpr std::size_t MaxSceneName = 64;

// Every message a game room accepts, with ranges from the level's data.
// development: the force-solve messages (no screen sends them) are accepted.
[[nodiscard]] MessageTable GameMessageTable(const Rules::PuzzleData& data, bool development);
[[nodiscard]] MessageTable LobbyMessageTable();

} // namespace Brindlecove::Server
