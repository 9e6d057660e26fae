// SPDX-License-Identifier: MIT
#include "schema/level1_boards.hpp"

#include "rooms/records/record_of_impl.hpp"

template class Brindlecove::Rooms::RecordOf<Brindlecove::Network::CatMouseArrow>;
template class Brindlecove::Rooms::RecordOf<Brindlecove::Network::CatMouseCursor>;
template class Brindlecove::Rooms::RecordOf<Brindlecove::Network::CatMouse>;
template class Brindlecove::Rooms::RecordOf<Brindlecove::Network::UVLight>;
template class Brindlecove::Rooms::RecordOf<Brindlecove::Network::FinalDeviceArm>;
template class Brindlecove::Rooms::RecordOf<Brindlecove::Network::FinalDevice>;
template class Brindlecove::Rooms::RecordOf<Brindlecove::Network::Brick>;
template class Brindlecove::Rooms::RecordOf<Brindlecove::Network::Grid>;
template class Brindlecove::Rooms::RecordOf<Brindlecove::Network::Slider>;
