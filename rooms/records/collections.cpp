// SPDX-License-Identifier: MIT
#include "rooms/records/collections.hpp"

#include "rooms/records/record_of.hpp"
#include "rooms/records/tree.hpp"

#include <stdexcept>

namespace Brindlecove::Rooms {

namespace {

// The tree that logs a collection's changes: none while its owner is not in
// a tracking tree, or when the owner is new this round (its whole content
// travels with the operation that added it).
Detail::Tree* LoggingTree(Record* owner) noexcept {
    if (!owner) return nullptr;
    Detail::Tree* tree = Detail::Access::TreeOf(*owner);
    // Null here only means there is nothing to log; callers still carry out the change itself.
    if (!tree || !tree->Tracking() || tree->IsFresh(*owner)) return nullptr;
    return tree;
}

// Unlike LoggingTree, this also answers for a tree that is not tracking and for a fresh owner,
// because records must be attached and detached there too.
Detail::Tree* TreeOf(Record* owner) noexcept { return owner ? Detail::Access::TreeOf(*owner) : nullptr; }

// Registers a handler and builds the action that removes it. The alive pointer is made on the
// first subscription and shared by the collection's events; only its lifetime matters, not the int
// in it. The event must belong to the same object as alive, or the check in the action would prove
// nothing about the event.
template <class Event, class Handler>
UnsubscribeAction SubscribeTo(std::shared_ptr<int>& alive, Event& event, Handler handler, std::uint64_t* tokenOut = nullptr) {
    if (!alive) alive = std::make_shared<int>(0);
    const std::uint64_t token = event.Add(std::move(handler));
    if (tokenOut) *tokenOut = token;
    // The event is captured by reference and touched only after the weak pointer locks, so an
    // action that outlives its collection does nothing.
    return [weak = std::weak_ptr<int>(alive), &event, token] {
        if (weak.lock()) event.Remove(token);
    };
}

// Map keys and string array items pass through the same CheckValue as a Text.
void CheckKey(std::string_view key) {
    Detail::CheckValue(Text(std::string(key)));
}

} // namespace

// ---- MapBase

MapBase::~MapBase() = default;

// The index gives a position in _entries. The map keeps ownership; the pointer survives growth of
// the vector, since each record has its own allocation, but not the replacement or removal of its
// entry.
Record* MapBase::FindRecord(std::string_view key) const noexcept {
    auto it = _index.find(key);
    return it == _index.end() ? nullptr : _entries[it->second].record.get();
}

// Replacing a key keeps its position and a new key goes to the end. Both checks run before
// anything changes, so a rejected call leaves the map as it was.
Record& MapBase::Put(std::string key, std::unique_ptr<Record> entry) {
    if (!entry) throw std::invalid_argument("map entries are records; pass a new record");
    CheckKey(key);
    Detail::Tree* tree = TreeOf(_owner);
    Record* placed = nullptr;
    if (auto it = _index.find(key); it != _index.end()) {
        auto& slot = _entries[it->second].record;
        // Must come before the assignment below, which destroys the old record.
        if (tree) tree->Detach(*slot);
        slot = std::move(entry);
        placed = slot.get();
    } else {
        // The size before the push is the new entry's position: with three entries, the key maps
        // to 3. The key is copied here and in the next line because the log entry needs it later.
        _index.emplace(key, _entries.size());
        _entries.push_back({key, std::move(entry)});
        placed = _entries.back().record.get();
    }
    if (tree) {
        // Checked before attaching: the owner may have been new this round.
        Detail::Tree* log = LoggingTree(_owner);
        tree->AttachNew(*placed, *_owner, _field);
        if (log)
            log->Log({Detail::LogEntry::Kind::MapPut, _field, _owner->RecordId(), placed->RecordId(), 0, 0,
                      std::move(key)});
    }
    return *placed;
}

// An absent key returns false and logs nothing.
bool MapBase::Remove(std::string_view key) {
    auto it = _index.find(key);
    if (it == _index.end()) return false;
    const std::size_t position = it->second;
    // Detach needs the record alive, so it runs before the erase that destroys it.
    if (Detail::Tree* tree = TreeOf(_owner)) tree->Detach(*_entries[position].record);
    if (Detail::Tree* log = LoggingTree(_owner))
        log->Log({Detail::LogEntry::Kind::MapRemove, _field, _owner->RecordId(), 0, 0, 0, std::string(key)});
    _index.erase(it);
    _entries.erase(_entries.begin() + static_cast<std::ptrdiff_t>(position));
    // Entries behind the gap move down by one, so their positions are rewritten. Removing position
    // 1 of four turns 2 and 3 into 1 and 2; without this, lookups would return the wrong record.
    for (std::size_t i = position; i < _entries.size(); ++i) _index[_entries[i].key] = i;
    return true;
}

// Taking entries from the back leaves Remove nothing to renumber. Each entry gets its own
// MapRemove in the log.
void MapBase::Clear() {
    while (!_entries.empty()) Remove(std::string(_entries.back().key));
}

// Put, Remove and Clear do not invoke these events themselves; they only update the map and the
// log.
UnsubscribeAction MapBase::Subscribe(ChangeEvent<const std::string&, Record&>& event, EntryHandler handler) {
    return SubscribeTo(_alive, event, std::move(handler));
}

UnsubscribeAction MapBase::SubscribeAdd(EntryHandler handler, bool includeExisting) {
    std::uint64_t token = 0;
    UnsubscribeAction action = SubscribeTo(_alive, _added, std::move(handler), &token);
    // InvokeOne replays the present entries to the new handler alone, so handlers registered
    // earlier do not see them again. The replay ends before the caller receives the action.
    if (includeExisting)
        for (std::size_t i = 0; i < _entries.size(); ++i) _added.InvokeOne(token, _entries[i].key, *_entries[i].record);
    return action;
}
UnsubscribeAction MapBase::SubscribeRemove(EntryHandler handler) { return Subscribe(_removed, std::move(handler)); }
UnsubscribeAction MapBase::SubscribeChange(EntryHandler handler) { return Subscribe(_changed, std::move(handler)); }

// ---- ArrayBase

ArrayBase::~ArrayBase() = default;

// An index equal to the count appends and a lower one replaces. With three items, 3 is accepted
// and 4 throws, so the array has no gaps.
Record& ArrayBase::Put(std::size_t index, std::unique_ptr<Record> item) {
    if (!item) throw std::invalid_argument("array items are records; pass a new record");
    if (index > _items.size()) throw std::out_of_range("array index past the end; items are added at Count()");
    Detail::Tree* tree = TreeOf(_owner);
    if (index == _items.size()) {
        _items.push_back(std::move(item));
    } else {
        // The old record is detached while it still exists; the assignment destroys it.
        if (tree) tree->Detach(*_items[index]);
        _items[index] = std::move(item);
    }
    Record& placed = *_items[index];
    if (tree) {
        // Asked before AttachNew for the same reason as in MapBase::Put.
        Detail::Tree* log = LoggingTree(_owner);
        tree->AttachNew(placed, *_owner, _field);
        if (log)
            log->Log({Detail::LogEntry::Kind::ArrayPut, _field, _owner->RecordId(), placed.RecordId(),
                      static_cast<std::uint32_t>(index)});
    }
    return placed;
}

// Only shortens; a count at or above the size does nothing. Truncate(2) on five items detaches
// items 2, 3 and 4.
void ArrayBase::Truncate(std::size_t count) {
    if (count >= _items.size()) return;
    if (Detail::Tree* tree = TreeOf(_owner))
        for (std::size_t i = count; i < _items.size(); ++i) tree->Detach(*_items[i]);
    // One entry holding the new count covers the whole tail, however many items go.
    if (Detail::Tree* log = LoggingTree(_owner))
        log->Log({Detail::LogEntry::Kind::ArrayTruncate, _field, _owner->RecordId(), 0, static_cast<std::uint32_t>(count)});
    // Destroys the dropped records, so the detaching above has to be finished by now.
    _items.resize(count);
}

UnsubscribeAction ArrayBase::Subscribe(ChangeEvent<std::size_t, Record&>& event, ItemHandler handler) {
    return SubscribeTo(_alive, event, std::move(handler));
}
UnsubscribeAction ArrayBase::SubscribeAdd(ItemHandler handler, bool includeExisting) {
    std::uint64_t token = 0;
    UnsubscribeAction action = SubscribeTo(_alive, _added, std::move(handler), &token);
    if (includeExisting)
        for (std::size_t i = 0; i < _items.size(); ++i) _added.InvokeOne(token, i, *_items[i]);
    return action;
}
UnsubscribeAction ArrayBase::SubscribeRemove(ItemHandler handler) { return Subscribe(_removed, std::move(handler)); }
UnsubscribeAction ArrayBase::SubscribeChange(ItemHandler handler) { return Subscribe(_changed, std::move(handler)); }

// ---- StringArray

StringArray::~StringArray() = default;

// Items are plain strings, so there is nothing to attach or detach and only the log is told.
void StringArray::Set(std::size_t index, std::string item) {
    if (index > _items.size()) throw std::out_of_range("array index past the end; items are added at Count()");
    CheckKey(item);
    // Writing an equal string adds no log entry. The bounds test comes first because an index
    // equal to the count has no item to compare.
    if (index < _items.size() && _items[index] == item) return;
    // The entry takes a copy, as item is moved into the array afterwards.
    if (Detail::Tree* log = LoggingTree(_owner))
        log->Log({Detail::LogEntry::Kind::TextPut, _field, _owner->RecordId(), 0, static_cast<std::uint32_t>(index), 0,
                  item});
    if (index == _items.size())
        _items.push_back(std::move(item));
    else
        _items[index] = std::move(item);
}

void StringArray::Truncate(std::size_t count) {
    if (count >= _items.size()) return;
    // Logs the same kind as ArrayBase::Truncate, so EncodeLog treats both alike.
    if (Detail::Tree* log = LoggingTree(_owner))
        log->Log({Detail::LogEntry::Kind::ArrayTruncate, _field, _owner->RecordId(), 0, static_cast<std::uint32_t>(count)});
    _items.resize(count);
}

UnsubscribeAction StringArray::Subscribe(ChangeEvent<std::size_t, const std::string&>& event, Handler handler) {
    return SubscribeTo(_alive, event, std::move(handler));
}
UnsubscribeAction StringArray::OnAdd(Handler handler, bool includeExisting) {
    std::uint64_t token = 0;
    UnsubscribeAction action = SubscribeTo(_alive, _added, std::move(handler), &token);
    // As for maps and record arrays, only the new handler hears of the items already present.
    if (includeExisting)
        for (std::size_t i = 0; i < _items.size(); ++i) _added.InvokeOne(token, i, _items[i]);
    return action;
}
UnsubscribeAction StringArray::OnRemove(Handler handler) { return Subscribe(_removed, std::move(handler)); }
UnsubscribeAction StringArray::OnChange(Handler handler) { return Subscribe(_changed, std::move(handler)); }

} // namespace Brindlecove::Rooms
