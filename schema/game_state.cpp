// SPDX-License-Identifier: MIT
#include "schema/game_state.hpp"

#include "rooms/records/record_of_impl.hpp"

// Instantiates the members of both record bases once, so that including files only link to them.
template class Brindlecove::Rooms::RecordOf<Brindlecove::Schema::Level1>;
template class Brindlecove::Rooms::RecordOf<Brindlecove::Schema::GameState>;
