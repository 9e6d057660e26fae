// SPDX-License-Identifier: MIT
#include "schema/level1_boards.hpp"

#include "rooms/records/record_of_impl.hpp"

// Instantiates the RecordOf base of the nine board records once, using the definitions from
// record_of_impl.hpp. The matching extern lines in the header keep includers from repeating this
// work, so a record missing here would leave undefined symbols.
template class Brindlecove::Rooms::RecordOf<Brindlecove::Schema::CatMouseArrow>;
template class Brindlecove::Rooms::RecordOf<Brindlecove::Schema::CatMouseCursor>;
template class Brindlecove::Rooms::RecordOf<Brindlecove::Schema::CatMouse>;
template class Brindlecove::Rooms::RecordOf<Brindlecove::Schema::UVLight>;
template class Brindlecove::Rooms::RecordOf<Brindlecove::Schema::FinalDeviceArm>;
template class Brindlecove::Rooms::RecordOf<Brindlecove::Schema::FinalDevice>;
template class Brindlecove::Rooms::RecordOf<Brindlecove::Schema::Brick>;
template class Brindlecove::Rooms::RecordOf<Brindlecove::Schema::Grid>;
template class Brindlecove::Rooms::RecordOf<Brindlecove::Schema::Slider>;
