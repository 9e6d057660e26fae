// SPDX-License-Identifier: MIT
#include "server/rules/door_knock.hpp"

#include "schema/game_state.hpp"
#include "schema/level1_devices.hpp"
#include "schema/messages/game_messages.hpp"

namespace Brindlecove::Server::Rules {

// Stores which of the two doors are solved, as the clients report them. The report handler takes
// the side from the message's context, so a sender writes its own flag only, while the force-solve
// message and the "doorKnock" pre-solve both go through SolveBothDoors and set the pair.
void SetDoorKnockSolved(Schema::DoorKnock& door, Side side, bool value)
{
    // The value is stored either way, so a later report of false takes a solved door back.
    if (IsAlly(side)) {
        door.SetSolved1(value);
    } else {
        door.SetSolved2(value);
    }
}

void SolveBothDoors(Schema::DoorKnock& door)
{
    door.SetSolved1(true);
    door.SetSolved2(true);
}

namespace {

namespace M = Schema::Messages;

void Register(GameHandlers& h)
{
    h.On<M::SetDoorKnockSolved>([](Context& c, const M::SetDoorKnockSolved& m) {
        SetDoorKnockSolved(c.state.level1().doorKnock(), c.side, m.value);
    });
    h.On<M::ForceSolveDoor>([](Context& c, const M::ForceSolveDoor&) { SolveBothDoors(c.state.level1().doorKnock()); });
}

constexpr PreSolve PreSolves[] = {
    {"doorKnock", [](Schema::Level1& l, const PuzzleData&) { SolveBothDoors(l.doorKnock()); }},
};

} // namespace

const Module& DoorKnockModule()
{
    static const Module module{.name = "doorKnock", .registerHandlers = Register, .preSolves = PreSolves};
    return module;
}

} // namespace Brindlecove::Server::Rules
