// SPDX-License-Identifier: MIT
#pragma once

#include "server/protocol/handlers.hpp"
#include "server/protocol/message_table.hpp"
#include "server/rules/puzzle_data.hpp"
#include "server/rules/side.hpp"

#include <optional>
#include <span>
#include <string_view>

namespace Brindlecove::Schema {
class GameState;
class Level1;
} // namespace Brindlecove::Schema

namespace Brindlecove::Server::Rules {

struct Level1Progress;

// What applying one message did beyond the state.
struct Outcome {
    std::optional<Refusal> refusal; // what only the state can tell (no such platform)
    bool sceneReported = false;
    bool startingPoint = false;     // the first scene was a later save point
    bool ignored = false;           // a known message with no effect here
};

// One accepted message, for the sender's side.
struct Context {
    Schema::GameState& state;
    const PuzzleData& data;
    Side side;
    std::string_view sessionId;
    bool firstScene; // no scene was reported in this room yet
    Outcome& outcome;
};

using GameHandlers = Handlers<Context>;

// A puzzle that a later starting level counts as solved, by its name in
// content/level1/puzzles.json's startingPoints.
struct PreSolve {
    std::string_view puzzle;
    void (*apply)(Schema::Level1& level, const PuzzleData& data);
};

// One puzzle's rules as the game room runs them: every part is optional.
struct Module {
    std::string_view name;
    void (*registerHandlers)(GameHandlers& handlers) = nullptr;
    void (*init)(Schema::Level1& level, const PuzzleData& data) = nullptr;
    // Answers whether anything still moves (a speed, a pressure, a hold
    // timer): a room whose every step says no is not stepped again until a
    // message wakes it, so a step that answers false must leave the state and
    // the progress as the same step would leave them again.
    bool (*step)(Schema::Level1& level, const PuzzleData& data, Level1Progress& progress, double seconds) = nullptr;
    std::span<const PreSolve> preSolves{};
};

} // namespace Brindlecove::Server::Rules
