// SPDX-License-Identifier: MIT
#include "schema/game_world.hpp"

#include "rooms/records/record_of_impl.hpp"

// Generates the member code of the four record bases here, as the header's extern declarations
// promise to every including file.
template class Brindlecove::Rooms::RecordOf<Brindlecove::Schema::GamePlayer>;
template class Brindlecove::Rooms::RecordOf<Brindlecove::Schema::PlayerLocation>;
template class Brindlecove::Rooms::RecordOf<Brindlecove::Schema::PlayerKnock>;
template class Brindlecove::Rooms::RecordOf<Brindlecove::Schema::GameWorld>;
