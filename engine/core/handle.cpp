// SPDX-License-Identifier: MIT
#include "engine/core/handle.hpp"

#include <vector>

namespace Brindlecove::Core {
namespace {

// Generation 0 is never handed out, so a default Handle is never alive.
struct SlotTable {
    // Holds one entry from the start, so the first slot handed out is 1 and slot 0 can mean "no
    // target".
    std::vector<std::uint32_t> generations{0};
    std::vector<std::uint32_t> freeSlots;
};

SlotTable& Table() {
    static SlotTable table;
    return table;
}

} // namespace

Tracked::Tracked() noexcept {
    SlotTable& table = Table();
    if (!table.freeSlots.empty()) {
        _slot = table.freeSlots.back();
        table.freeSlots.pop_back();
    } else {
        _slot = static_cast<std::uint32_t>(table.generations.size());
        table.generations.push_back(0);
    }
    _generation = ++table.generations[_slot];
    if (_generation == 0) {
        _generation = table.generations[_slot] = 1;
    }
}

Tracked::~Tracked() {
    SlotTable& table = Table();
    // Bumped at death and again on reuse: a first owner has generation 1, its death makes it 2,
    // the next owner gets 3. A handle that stored 1 therefore matches neither the freed slot nor
    // its new owner.
    ++table.generations[_slot];
    table.freeSlots.push_back(_slot);
}

bool Tracked::IsAlive(std::uint32_t slot, std::uint32_t generation) noexcept {
    const SlotTable& table = Table();
    return slot != 0 && slot < table.generations.size() && table.generations[slot] == generation;
}

} // namespace Brindlecove::Core
