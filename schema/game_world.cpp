// SPDX-License-Identifier: MIT
#include "schema/game_world.hpp"

#include "rooms/records/record_of_impl.hpp"

template class Brindlecove::Rooms::RecordOf<Brindlecove::Network::Player>;
template class Brindlecove::Rooms::RecordOf<Brindlecove::Network::PlayerLocation>;
template class Brindlecove::Rooms::RecordOf<Brindlecove::Network::PlayerKnock>;
template class Brindlecove::Rooms::RecordOf<Brindlecove::Network::GameWorld>;
