// SPDX-License-Identifier: MIT
#include "server/game/game_messages.hpp"

#include "rooms/protocol/payload.hpp"
#include "schema/game_state.hpp"
#include "server/rules/level1.hpp"

namespace Brindlecove::Server {

// Runs one checked message through a handler table and returns what came of it; this overload
// supplies the level 1 handlers, the other takes the table from its caller.
GameMessageOutcome ApplyGameMessage(Schema::GameState& state, const Rules::PuzzleData& data, Rules::Side side,
                                    std::string_view sessionId, std::string_view name, const Rooms::Payload& payload,
                                    bool firstScene)
{
    return ApplyGameMessage(Rules::Level1Handlers(), state, data, side, sessionId, name, payload, firstScene);
}

// Nothing is caught here: a handler's exception reaches GameRoom::OnMessage, which ends the room
// because the state may be half changed.
GameMessageOutcome ApplyGameMessage(const Rules::GameHandlers& handlers, Schema::GameState& state,
                                    const Rules::PuzzleData& data, Rules::Side side, std::string_view sessionId,
                                    std::string_view name, const Rooms::Payload& payload, bool firstScene)
{
    GameMessageOutcome outcome;
    Rules::Context context{state, data, side, sessionId, firstScene, outcome};
    // A name the table knows but no module registered changes nothing, as
    // the ones registered as ignored.
    if (handlers.Dispatch(context, name, payload) != Rules::GameHandlers::Result::Handled) {
        // Not an error for the sender: GameRoom::Apply only writes a debug line for it.
        outcome.ignored = true;
    }
    return outcome;
}

} // namespace Brindlecove::Server
