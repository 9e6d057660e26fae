// SPDX-License-Identifier: MIT
#pragma once

#include "server/protocol/message_table.hpp"
#include "server/rules/side.hpp"

#include <optional>
#include <string_view>

namespace Brindlecove::Schema {
class GameState;
}
namespace Brindlecove::Rooms {
class Payload;
}

namespace Brindlecove::Server {

namespace Rules {
struct PuzzleData;
}

struct GameMessageOutcome {
    std::optional<Refusal> refusal; // what only the state can tell (no such platform)
    bool sceneReported = false;
    bool startingPoint = false;     // the first scene was a later save point
    bool ignored = false;           // a known message with no effect here
};

// Applies one message that the game table accepted, for the sender's side.
// Never called with an unchecked payload: the table guarantees every member
// it reads is present, of its type and in range.
[[nodiscard]] GameMessageOutcome ApplyGameMessage(Schema::GameState& state, const Rules::PuzzleData& data,
                                                  Rules::Side side, std::string_view sessionId,
                                                  std::string_view name, const Rooms::Payload& payload,
                                                  bool firstScene);

} // namespace Brindlecove::Server
