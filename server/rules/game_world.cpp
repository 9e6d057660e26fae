// SPDX-License-Identifier: MIT
#include "server/rules/game_world.hpp"

#include "schema/messages/game_messages.hpp"
#include "schema/game_state.hpp"

#include "schema/game_world.hpp"

namespace Brindlecove::Server::Rules {

// Records where each detective stands and counts their knocks. Both handlers take the side from
// the message's context, so a sender changes only its own location or counter. The location
// arrives as a name and is stored as that name's index, narrowed to the int8 field.
void SetPlayerLocation(Schema::GameWorld& world, Side side, int location)
{
    auto& where = world.playerLocation();
    if (IsAlly(side)) {
        where.SetLocation1(ClampInt8(location));
    } else {
        where.SetLocation2(ClampInt8(location));
    }
}

void PlayerKnocked(Schema::GameWorld& world, Side side)
{
    auto& knock = world.playerKnock();
    if (IsAlly(side)) {
        // A counter rather than a flag, so that a second knock in a row still changes the state.
        knock.SetKnockA(NextCounter(knock.knockA()));
    } else {
        knock.SetKnockB(NextCounter(knock.knockB()));
    }
}


namespace {

namespace M = Schema::Messages;

void Register(GameHandlers& h)
{
    // value_or(0) only supplies a number where IndexOf has none; it would store the first
    // location.
    h.On<M::ChangePlayerLocation>([](Context& c, const M::ChangePlayerLocation& m) {
        // The table checked the name; the index is the location's number.
        SetPlayerLocation(c.state.gameWorld(), c.side, M::IndexOf(M::PlayerStayLocationNames, m.value).value_or(0));
    });
    h.On<M::PlayerKnocked>([](Context& c, const M::PlayerKnocked&) { PlayerKnocked(c.state.gameWorld(), c.side); });
}

} // namespace

const Module& GameWorldModule()
{
    static const Module module{.name = "gameWorld", .registerHandlers = Register};
    return module;
}

} // namespace Brindlecove::Server::Rules
