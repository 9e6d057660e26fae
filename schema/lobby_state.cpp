// SPDX-License-Identifier: MIT
#include "schema/lobby_state.hpp"

#include "rooms/records/record_of_impl.hpp"

// Compiles the three lobby record bases once, giving the header's extern declarations something to
// link against.
template class Brindlecove::Rooms::RecordOf<Brindlecove::Schema::LobbyPlayer>;
template class Brindlecove::Rooms::RecordOf<Brindlecove::Schema::Allocation>;
template class Brindlecove::Rooms::RecordOf<Brindlecove::Schema::LobbyState>;
