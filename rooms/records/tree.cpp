// SPDX-License-Identifier: MIT
#include "rooms/records/tree.hpp"

#include <limits>

namespace Brindlecove::Rooms::Detail {

// Numbers the records of a tree, links each to its tree, parent and field, and keeps the tables
// that lead from an id back to its record. Numbering has two passes: Layout gives a record and its
// ref children one unbroken block of ids, then Entries walks the collections and gives each entry
// a block from _nextId. The root is therefore always 0, and _nextId must be moved past its block
// before Entries runs. Detach and Relink work from the ids stored in the records and assign none.
Tree::Tree(Record& root) : _root(root) {
    std::uint32_t next = 0;
    Layout(root, nullptr, 0, next, false);
    _nextId = next;
    Entries(root, false);
}

Tree::~Tree() = default;

// Whether a whole block of ids can be taken; an empty block is refused.
bool Tree::IdsFree(std::uint32_t base, std::uint32_t count) const noexcept {
    // Compares without adding, so the last id, base + count - 1, cannot wrap: base 4294967295
    // passes with count 1 and fails with count 2.
    if (count == 0 || base > std::numeric_limits<std::uint32_t>::max() - (count - 1)) return false;
    for (std::uint32_t i = 0; i < count; ++i)
        if (Find(base + i)) return false;
    return true;
}

void Tree::Index(std::uint32_t id, Record* record) {
    if (id < kDenseIds) {
        if (id >= _dense.size()) _dense.resize(std::max<std::size_t>(id + 1, _dense.size() * 2), nullptr);
        _dense[id] = record;
    } else {
        _index[id] = record;
    }
}

void Tree::Unindex(std::uint32_t id) noexcept {
    if (id < _dense.size())
        _dense[id] = nullptr;
    else
        _index.erase(id);
}

void Tree::Register(Record& record, Record* parent, std::uint8_t field, std::uint32_t id, bool fresh) {
    Access::Link(record, this, parent, field);
    // The record keeps its own id, which lets Relink rebuild the tables from the records alone.
    Access::Id(record) = id;
    Index(id, &record);
    _highWater = std::max(_highWater, id);
    // Freshness lasts until NextTick raises _tick, so no walk is needed to clear it.
    if (fresh) Access::FreshTick(record) = _tick;
}

// Takes the next id before descending, so the ids match the offsets in ClassInfo. Collections are
// only linked here: numbering their entries would break up the block, whose size is fixed by the
// class. Each ref must already hold a child.
void Tree::Layout(Record& record, Record* parent, std::uint8_t field, std::uint32_t& next, bool fresh) {
    Register(record, parent, field, next++, fresh);
    const std::size_t count = record.Info().types.size();
    for (std::size_t i = 0; i < count; ++i) {
        const auto f = static_cast<std::uint8_t>(i);
        const FieldSlot slot = Access::Slot(record, i);
        if (auto* ref = std::get_if<RefBase*>(&slot))
            Layout(*Access::Child(**ref), &record, f, next, fresh);
        else if (auto* map = std::get_if<MapBase*>(&slot))
            Access::Link(**map, &record, f);
        else if (auto* array = std::get_if<ArrayBase*>(&slot))
            Access::Link(**array, &record, f);
        else if (auto* texts = std::get_if<StringArray*>(&slot))
            Access::Link(**texts, &record, f);
    }
}

// Numbers what Layout left out. For a map holding a and b, where a contains an array of one item,
// and _nextId 5: a gets 5, the item 6 and b 7.
void Tree::Entries(Record& record, bool fresh) {
    const std::size_t count = record.Info().types.size();
    for (std::size_t i = 0; i < count; ++i) {
        const auto f = static_cast<std::uint8_t>(i);
        const FieldSlot slot = Access::Slot(record, i);
        auto attach = [&](Record& child) {
            // Layout advances _nextId through the reference, so the child's own entries start
            // behind its block.
            Layout(child, &record, f, _nextId, fresh);
            Entries(child, fresh);
        };
        if (auto* ref = std::get_if<RefBase*>(&slot)) {
            // Layout has already numbered ref children; only their collections remain.
            Entries(*Access::Child(**ref), fresh);
        } else if (auto* map = std::get_if<MapBase*>(&slot)) {
            for (auto& entry : Access::Entries(**map)) attach(*entry.record);
        } else if (auto* array = std::get_if<ArrayBase*>(&slot)) {
            for (auto& item : Access::Items(**array)) attach(*item);
        }
    }
}

void Tree::AttachNew(Record& record, Record& parent, std::uint8_t field) {
    Layout(record, &parent, field, _nextId, true);
    Entries(record, true);
}

// Counts in a local variable and leaves _nextId alone. Entries already in the record's collections
// get no ids here.
void Tree::AttachAt(Record& record, Record& parent, std::uint8_t field, std::uint32_t base) {
    std::uint32_t next = base;
    Layout(record, &parent, field, next, false);
}

void Tree::Detach(Record& record) noexcept {
    Unindex(Access::Id(record));
    // Only the links are cleared. The id stays in the record for Reattach, and _nextId is not
    // moved back, so AttachNew does not hand it out again.
    Access::Link(record, nullptr, nullptr, 0);
    const std::size_t count = record.Info().types.size();
    for (std::size_t i = 0; i < count; ++i) {
        const FieldSlot slot = Access::Slot(record, i);
        if (auto* ref = std::get_if<RefBase*>(&slot)) {
            Detach(*Access::Child(**ref));
        } else if (auto* map = std::get_if<MapBase*>(&slot)) {
            for (auto& entry : Access::Entries(**map)) Detach(*entry.record);
        } else if (auto* array = std::get_if<ArrayBase*>(&slot)) {
            for (auto& item : Access::Items(**array)) Detach(*item);
        }
    }
}

void Tree::Relink(Record& record, Record* parent, std::uint8_t field) {
    Access::Link(record, this, parent, field);
    // Ticks start at 1, so 0 makes IsFresh report false for the record.
    Access::Stamp(record) = 0;
    Access::FreshTick(record) = 0;
    Index(Access::Id(record), &record);
    const std::size_t count = record.Info().types.size();
    for (std::size_t i = 0; i < count; ++i) {
        const auto f = static_cast<std::uint8_t>(i);
        const FieldSlot slot = Access::Slot(record, i);
        if (auto* ref = std::get_if<RefBase*>(&slot)) {
            Relink(*Access::Child(**ref), &record, f);
        } else if (auto* map = std::get_if<MapBase*>(&slot)) {
            Access::Link(**map, &record, f);
            for (auto& entry : Access::Entries(**map)) Relink(*entry.record, &record, f);
        } else if (auto* array = std::get_if<ArrayBase*>(&slot)) {
            Access::Link(**array, &record, f);
            for (auto& item : Access::Items(**array)) Relink(*item, &record, f);
        } else if (auto* texts = std::get_if<StringArray*>(&slot)) {
            Access::Link(**texts, &record, f);
        }
    }
}

void Tree::Reattach(Record& record, Record& parent, std::uint8_t field) { Relink(record, &parent, field); }

// Both tables are emptied first, or ids of records that left the tree would still lead to them.
// Relink does not raise _highWater; ApplyFull does that separately.
void Tree::Reindex() {
    _dense.clear();
    _index.clear();
    Relink(_root, nullptr, 0);
}

} // namespace Brindlecove::Rooms::Detail
