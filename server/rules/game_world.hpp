// SPDX-License-Identifier: MIT
#pragma once

#include "server/rules/module.hpp"

#include "server/rules/side.hpp"

namespace Brindlecove::Schema {
class GameWorld;
}

namespace Brindlecove::Server::Rules {

// location: the PlayerStayLocation number; Ally's goes to location1.
void SetPlayerLocation(Schema::GameWorld& world, Side side, int location);
// The sender's sound counter rises by one (knockA for Ally).
void PlayerKnocked(Schema::GameWorld& world, Side side);

// Where each detective stands and their knocks; no puzzle to pre-solve.
[[nodiscard]] const Module& GameWorldModule();

} // namespace Brindlecove::Server::Rules
