// SPDX-License-Identifier: MIT
#include "schema/water_pipes.hpp"

#include "rooms/records/record_of_impl.hpp"

// Instantiates the record base once for both classes, which the header's extern template lines
// rely on.
template class Brindlecove::Rooms::RecordOf<Brindlecove::Schema::WaterPipesSender>;
template class Brindlecove::Rooms::RecordOf<Brindlecove::Schema::WaterPipes>;
