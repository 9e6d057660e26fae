// SPDX-License-Identifier: MIT
#include "tests/rooms/records/sample_records.hpp"

#include "rooms/records/record_of_impl.hpp"

// Instantiates the record base template for the three sample classes, so including files can link
// against one definition.
template class Brindlecove::Rooms::RecordOf<Brindlecove::Rooms::Testing::Leaf>;
template class Brindlecove::Rooms::RecordOf<Brindlecove::Rooms::Testing::Branch>;
template class Brindlecove::Rooms::RecordOf<Brindlecove::Rooms::Testing::Sample>;
