// SPDX-License-Identifier: MIT
#include "server/rules/game_world.hpp"

#include "schema/game_world.hpp"

namespace Brindlecove::Server::Rules {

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
        knock.SetKnockA(NextCounter(knock.knockA()));
    } else {
        knock.SetKnockB(NextCounter(knock.knockB()));
    }
}

} // namespace Brindlecove::Server::Rules
