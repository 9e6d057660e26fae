// SPDX-License-Identifier: MIT
#include "server/rules/magnet_maze.hpp"

#include "schema/game_state.hpp"
#include "schema/level1_devices.hpp"
#include "schema/messages/game_messages.hpp"

namespace Brindlecove::Server::Rules {

// Shares the maze's magnet direction and its solved flag. The direction comes in as a name, is
// turned into its index and stored as a number; solving is one-way here, as no function in it sets
// the flag back to false.
void SetMazeMagnets(Schema::MagnetMaze& maze, int direction) { maze.SetMagnetsActivated(ClampInt8(direction)); }

void SetMazeSolved(Schema::MagnetMaze& maze) { maze.SetSolved(true); }

namespace {

namespace M = Schema::Messages;

void Register(GameHandlers& h)
{
    // This sets a direction rather than toggling it, so repeating the message has no further
    // effect.
    h.On<M::SwitchMazeMagnetsActivated>([](Context& c, const M::SwitchMazeMagnetsActivated& m) {
        // The table checked the name; the index is the direction's number.
        SetMazeMagnets(c.state.level1().magnetMaze(),
                       M::IndexOf(M::BallMoveDirectionNames, m.magnetsActivated).value_or(0));
    });
    h.On<M::SetMagnetMazeSolved>(
        [](Context& c, const M::SetMagnetMazeSolved&) { SetMazeSolved(c.state.level1().magnetMaze()); });
}

// Goes by the name a starting point or the final door's list uses, and leaves the magnets'
// direction alone.
constexpr PreSolve PreSolves[] = {
    {"magnetMaze", [](Schema::Level1& l, const PuzzleData&) { l.magnetMaze().SetSolved(true); }},
};

} // namespace

const Module& MagnetMazeModule()
{
    static const Module module{.name = "magnetMaze", .registerHandlers = Register, .preSolves = PreSolves};
    return module;
}

} // namespace Brindlecove::Server::Rules
