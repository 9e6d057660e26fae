// SPDX-License-Identifier: MIT
#include "schema/level1_devices.hpp"

#include "rooms/records/record_of_impl.hpp"

template class Brindlecove::Rooms::RecordOf<Brindlecove::Network::WalkieTalkie>;
template class Brindlecove::Rooms::RecordOf<Brindlecove::Network::DoorKnock>;
template class Brindlecove::Rooms::RecordOf<Brindlecove::Network::MagnetCrane>;
template class Brindlecove::Rooms::RecordOf<Brindlecove::Network::MagnetMaze>;
template class Brindlecove::Rooms::RecordOf<Brindlecove::Network::WaterValve>;
template class Brindlecove::Rooms::RecordOf<Brindlecove::Network::WaterPhysicsPlatform>;
template class Brindlecove::Rooms::RecordOf<Brindlecove::Network::WaterPhysics>;
template class Brindlecove::Rooms::RecordOf<Brindlecove::Network::Valve>;
template class Brindlecove::Rooms::RecordOf<Brindlecove::Network::PipesAndValves>;
