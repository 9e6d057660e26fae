// SPDX-License-Identifier: MIT
#pragma once

#include "server/rules/module.hpp"
#include "server/rules/puzzle_data.hpp"
#include "server/rules/side.hpp"

#include <string_view>

namespace Brindlecove::Schema {
class GameState;
}
namespace Brindlecove::Rooms {
class Payload;
}

namespace Brindlecove::Server {

using GameMessageOutcome = Rules::Outcome;

// Applies one message that the game table accepted, for the sender's side,
// through the handler its rules module registered. Never called with an
// unchecked payload: the table guarantees every member it reads is present,
// of its type and in range.
[[nodiscard]] GameMessageOutcome ApplyGameMessage(Schema::GameState& state, const Rules::PuzzleData& data,
                                                  Rules::Side side, std::string_view sessionId,
                                                  std::string_view name, const Rooms::Payload& payload,
                                                  bool firstScene);
// The same through other handlers (a test's own module).
[[nodiscard]] GameMessageOutcome ApplyGameMessage(const Rules::GameHandlers& handlers, Schema::GameState& state,
                                                  const Rules::PuzzleData& data, Rules::Side side,
                                                  std::string_view sessionId, std::string_view name,
                                                  const Rooms::Payload& payload, bool firstScene);

} // namespace Brindlecove::Server
