// SPDX-License-Identifier: MIT
#include "schema/level1_devices.hpp"

#include "rooms/records/record_of_impl.hpp"

template class Brindlecove::Rooms::RecordOf<Brindlecove::Schema::WalkieTalkie>;
template class Brindlecove::Rooms::RecordOf<Brindlecove::Schema::DoorKnock>;
template class Brindlecove::Rooms::RecordOf<Brindlecove::Schema::MagnetCrane>;
template class Brindlecove::Rooms::RecordOf<Brindlecove::Schema::MagnetMaze>;
template class Brindlecove::Rooms::RecordOf<Brindlecove::Schema::WaterValve>;
template class Brindlecove::Rooms::RecordOf<Brindlecove::Schema::WaterPhysicsPlatform>;
template class Brindlecove::Rooms::RecordOf<Brindlecove::Schema::WaterPhysics>;
template class Brindlecove::Rooms::RecordOf<Brindlecove::Schema::Valve>;
template class Brindlecove::Rooms::RecordOf<Brindlecove::Schema::PipesAndValves>;
