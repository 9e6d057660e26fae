// SPDX-License-Identifier: MIT
#include "server/rules/final_door.hpp"

#include "schema/game_state.hpp"
#include "schema/messages/game_messages.hpp"
#include "server/rules/level1.hpp"

#include <cassert>

namespace Brindlecove::Server::Rules {

// Lets one development message solve every puzzle in FinalDoorLockPuzzles. Each name is looked up
// across the level's modules and that module's own pre-solve is applied, in list order, so this
// code needs no knowledge of how a puzzle marks itself solved.
void ForceSolveFinalDoorLocks(Schema::Level1& level, const PuzzleData& data)
{
    for (std::string_view puzzle : FinalDoorLockPuzzles) {
        const PreSolve* preSolve = FindPreSolve(puzzle);
        // Every name above is a module's pre-solve (tests/server/rules/final_door_test.cpp).
        assert(preSolve != nullptr && "each lock puzzle has a pre-solve");
        // With NDEBUG the assert is gone; this test then skips an unknown name instead of calling
        // through null.
        if (preSolve != nullptr) preSolve->apply(level, data);
    }
}

namespace {

namespace M = Schema::Messages;

void Register(GameHandlers& h)
{
    h.On<M::ForceSolveFinalDoorLocks>([](Context& c, const M::ForceSolveFinalDoorLocks&) {
        ForceSolveFinalDoorLocks(c.state.level1(), c.data);
    });
}

} // namespace

const Module& FinalDoorModule()
{
    static const Module module{.name = "finalDoor", .registerHandlers = Register};
    return module;
}

} // namespace Brindlecove::Server::Rules
