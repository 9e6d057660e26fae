// SPDX-License-Identifier: MIT
#include "schema/lobby_state.hpp"

#include "rooms/records/record_of_impl.hpp"

template class Brindlecove::Rooms::RecordOf<Brindlecove::Matchmaker::Player>;
template class Brindlecove::Rooms::RecordOf<Brindlecove::Matchmaker::Allocation>;
template class Brindlecove::Rooms::RecordOf<Brindlecove::Matchmaker::LobbyState>;
