// SPDX-License-Identifier: MIT
#include "rooms/records/tree.hpp"

#include <limits>

namespace Brindlecove::Rooms::Detail {

Tree::Tree(Record& root) : _root(root) {
    std::uint32_t next = 0;
    Layout(root, nullptr, 0, next, false);
    _nextId = next;
    Entries(root, false);
}

Tree::~Tree() = default;

bool Tree::IdsFree(std::uint32_t base, std::uint32_t count) const noexcept {
    if (count == 0 || base > std::numeric_limits<std::uint32_t>::max() - (count - 1)) return false;
    for (std::uint32_t i = 0; i < count; ++i)
        if (_index.contains(base + i)) return false;
    return true;
}

bool Tree::IsFresh(const Record& record) const noexcept {
    return Access::FreshTick(const_cast<Record&>(record)) == _tick;
}

void Tree::Register(Record& record, Record* parent, std::uint8_t field, std::uint32_t id, bool fresh) {
    Access::Link(record, this, parent, field);
    Access::Id(record) = id;
    _index[id] = &record;
    _highWater = std::max(_highWater, id);
    if (fresh) Access::FreshTick(record) = _tick;
}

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

void Tree::Entries(Record& record, bool fresh) {
    const std::size_t count = record.Info().types.size();
    for (std::size_t i = 0; i < count; ++i) {
        const auto f = static_cast<std::uint8_t>(i);
        const FieldSlot slot = Access::Slot(record, i);
        auto attach = [&](Record& child) {
            Layout(child, &record, f, _nextId, fresh);
            Entries(child, fresh);
        };
        if (auto* ref = std::get_if<RefBase*>(&slot)) {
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

void Tree::AttachAt(Record& record, Record& parent, std::uint8_t field, std::uint32_t base) {
    std::uint32_t next = base;
    Layout(record, &parent, field, next, false);
}

void Tree::Detach(Record& record) noexcept {
    _index.erase(Access::Id(record));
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

namespace {
void Relink(Tree& tree, Record& record, Record* parent, std::uint8_t field,
            std::unordered_map<std::uint32_t, Record*>& index) {
    Access::Link(record, &tree, parent, field);
    Access::Stamp(record) = 0;
    Access::FreshTick(record) = 0;
    index[Access::Id(record)] = &record;
    const std::size_t count = record.Info().types.size();
    for (std::size_t i = 0; i < count; ++i) {
        const auto f = static_cast<std::uint8_t>(i);
        const FieldSlot slot = Access::Slot(record, i);
        if (auto* ref = std::get_if<RefBase*>(&slot)) {
            Relink(tree, *Access::Child(**ref), &record, f, index);
        } else if (auto* map = std::get_if<MapBase*>(&slot)) {
            Access::Link(**map, &record, f);
            for (auto& entry : Access::Entries(**map)) Relink(tree, *entry.record, &record, f, index);
        } else if (auto* array = std::get_if<ArrayBase*>(&slot)) {
            Access::Link(**array, &record, f);
            for (auto& item : Access::Items(**array)) Relink(tree, *item, &record, f, index);
        } else if (auto* texts = std::get_if<StringArray*>(&slot)) {
            Access::Link(**texts, &record, f);
        }
    }
}
} // namespace

void Tree::Reattach(Record& record, Record& parent, std::uint8_t field) { Relink(*this, record, &parent, field, _index); }

void Tree::Reindex() {
    _index.clear();
    Relink(*this, _root, nullptr, 0, _index);
}

} // namespace Brindlecove::Rooms::Detail
