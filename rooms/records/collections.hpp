// SPDX-License-Identifier: MIT
#pragma once

#include "rooms/records/record.hpp"

#include <cassert>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Brindlecove::Rooms {

namespace Detail {
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
};
} // namespace Detail

// Storage of a `map` field: records keyed by text, kept in insertion order
// (a replaced entry keeps its place). Handlers run only while a patch is
// applied on the client. A replaced entry is reported as removed (the old
// record, alive until the patch's handlers have run) and then added;
// "changed" means one of the entry's own fields changed, once per entry per
// patch, and is not reported for an entry new in that patch.
class MapBase {
public:
    MapBase(const MapBase&) = delete;
    MapBase& operator=(const MapBase&) = delete;

    [[nodiscard]] std::size_t Count() const noexcept { return _entries.size(); }
    [[nodiscard]] bool Contains(std::string_view key) const noexcept { return _index.find(key) != _index.end(); }
    // In insertion order; nullptr past the end.
    [[nodiscard]] const std::string* KeyAt(std::size_t position) const noexcept {
        return position < _entries.size() ? &_entries[position].key : nullptr;
    }

    // Server side: removes the entry; false when there was none.
    bool Remove(std::string_view key);
    // Server side: removes every entry.
    void Clear();

protected:
    using Factory = std::unique_ptr<Record> (*)();
    using EntryHandler = std::function<void(const std::string& key, Record& entry)>;
    explicit MapBase(Factory make) : _make(make) {}
    ~MapBase();

    [[nodiscard]] Record* FindRecord(std::string_view key) const noexcept;
    [[nodiscard]] Record& RecordAt(std::size_t position) const noexcept { return *_entries[position].record; }
    Record& Put(std::string key, std::unique_ptr<Record> entry);
    UnsubscribeAction SubscribeAdd(EntryHandler handler, bool includeExisting);
    UnsubscribeAction SubscribeRemove(EntryHandler handler);
    UnsubscribeAction SubscribeChange(EntryHandler handler);
    [[nodiscard]] std::unique_ptr<Record> MakeEntry() const { return _make(); }

private:
    friend struct Detail::Access;
    struct Entry {
        std::string key;
        std::unique_ptr<Record> record;
    };
    UnsubscribeAction Subscribe(ChangeEvent<const std::string&, Record&>& event, EntryHandler handler);

    Factory _make;
    std::vector<Entry> _entries;
    std::unordered_map<std::string, std::size_t, Detail::TextHash, std::equal_to<>> _index;
    ChangeEvent<const std::string&, Record&> _added, _removed, _changed;
    std::shared_ptr<int> _alive;
    Record* _owner = nullptr;
    std::uint8_t _field = 0;
};

template <class R>
class MapOf final : public MapBase {
public:
    using Handler = std::function<void(const std::string& key, R& entry)>;

    MapOf() : MapBase(&Make) {}

    [[nodiscard]] R* Find(std::string_view key) const noexcept { return static_cast<R*>(FindRecord(key)); }
    [[nodiscard]] R* operator[](std::string_view key) const noexcept { return Find(key); }

    // `includeExisting` also reports, at once and in order, every entry present now.
    UnsubscribeAction OnAdd(Handler handler, bool includeExisting = false) {
        return SubscribeAdd(Wrap(std::move(handler)), includeExisting);
    }
    UnsubscribeAction OnRemove(Handler handler) { return SubscribeRemove(Wrap(std::move(handler))); }
    UnsubscribeAction OnChange(Handler handler) { return SubscribeChange(Wrap(std::move(handler))); }

    // Server side: puts a fresh entry under `key` (replacing any) and returns it.
    R& Emplace(std::string key) { return static_cast<R&>(Put(std::move(key), Make())); }
    // Server side: puts `entry` under `key` (replacing any) and returns it.
    R& Set(std::string key, std::unique_ptr<R> entry) {
        assert(entry);
        return static_cast<R&>(Put(std::move(key), std::move(entry)));
    }

    class Iterator {
    public:
        Iterator(const MapOf& map, std::size_t position) noexcept : _map(&map), _position(position) {}
        std::pair<const std::string&, R&> operator*() const noexcept {
            return {*_map->KeyAt(_position), static_cast<R&>(_map->RecordAt(_position))};
        }
        Iterator& operator++() noexcept {
            ++_position;
            return *this;
        }
        bool operator==(const Iterator& other) const noexcept { return _position == other._position; }

    private:
        const MapOf* _map;
        std::size_t _position;
    };
    [[nodiscard]] Iterator begin() const noexcept { return {*this, 0}; }
    [[nodiscard]] Iterator end() const noexcept { return {*this, Count()}; }

private:
    static std::unique_ptr<Record> Make() { return std::make_unique<R>(); }
    static EntryHandler Wrap(Handler handler) {
        return [h = std::move(handler)](const std::string& key, Record& entry) { h(key, static_cast<R&>(entry)); };
    }
};

// Storage of an `array` field of records, indexed from 0. Handlers as for
// MapBase, with the index in place of the key; truncation reports the
// removed items from the lowest index up.
class ArrayBase {
public:
    ArrayBase(const ArrayBase&) = delete;
    ArrayBase& operator=(const ArrayBase&) = delete;

    [[nodiscard]] std::size_t Count() const noexcept { return _items.size(); }

    // Server side: keeps the first `count` items.
    void Truncate(std::size_t count);
    void Clear() { Truncate(0); }

protected:
    using Factory = std::unique_ptr<Record> (*)();
    using ItemHandler = std::function<void(std::size_t index, Record& item)>;
    explicit ArrayBase(Factory make) : _make(make) {}
    ~ArrayBase();

    [[nodiscard]] Record* RecordAt(std::size_t index) const noexcept {
        return index < _items.size() ? _items[index].get() : nullptr;
    }
    // `index` may equal Count() to append.
    Record& Put(std::size_t index, std::unique_ptr<Record> item);
    UnsubscribeAction SubscribeAdd(ItemHandler handler, bool includeExisting);
    UnsubscribeAction SubscribeRemove(ItemHandler handler);
    UnsubscribeAction SubscribeChange(ItemHandler handler);
    [[nodiscard]] std::unique_ptr<Record> MakeItem() const { return _make(); }

private:
    friend struct Detail::Access;
    UnsubscribeAction Subscribe(ChangeEvent<std::size_t, Record&>& event, ItemHandler handler);

    Factory _make;
    std::vector<std::unique_ptr<Record>> _items;
    ChangeEvent<std::size_t, Record&> _added, _removed, _changed;
    std::shared_ptr<int> _alive;
    Record* _owner = nullptr;
    std::uint8_t _field = 0;
};

template <class R>
class ArrayOf final : public ArrayBase {
public:
    using Handler = std::function<void(std::size_t index, R& item)>;

    ArrayOf() : ArrayBase(&Make) {}

    // nullptr past the end.
    [[nodiscard]] R* At(std::size_t index) const noexcept { return static_cast<R*>(RecordAt(index)); }
    [[nodiscard]] R& operator[](std::size_t index) const noexcept {
        assert(index < Count());
        return *At(index);
    }

    UnsubscribeAction OnAdd(Handler handler, bool includeExisting = false) {
        return SubscribeAdd(Wrap(std::move(handler)), includeExisting);
    }
    UnsubscribeAction OnRemove(Handler handler) { return SubscribeRemove(Wrap(std::move(handler))); }
    UnsubscribeAction OnChange(Handler handler) { return SubscribeChange(Wrap(std::move(handler))); }

    // Server side: appends a fresh item and returns it.
    R& Push() { return static_cast<R&>(Put(Count(), Make())); }
    // Server side: puts `item` at `index` (at most Count(), which appends).
    R& Set(std::size_t index, std::unique_ptr<R> item) {
        assert(item);
        return static_cast<R&>(Put(index, std::move(item)));
    }

    class Iterator {
    public:
        Iterator(const ArrayOf& array, std::size_t index) noexcept : _array(&array), _index(index) {}
        R& operator*() const noexcept { return (*_array)[_index]; }
        Iterator& operator++() noexcept {
            ++_index;
            return *this;
        }
        bool operator==(const Iterator& other) const noexcept { return _index == other._index; }

    private:
        const ArrayOf* _array;
        std::size_t _index;
    };
    [[nodiscard]] Iterator begin() const noexcept { return {*this, 0}; }
    [[nodiscard]] Iterator end() const noexcept { return {*this, Count()}; }

private:
    static std::unique_ptr<Record> Make() { return std::make_unique<R>(); }
    static ItemHandler Wrap(Handler handler) {
        return [h = std::move(handler)](std::size_t index, Record& item) { h(index, static_cast<R&>(item)); };
    }
};

// Storage of an `array` field of texts (never absent), indexed from 0. A
// replaced item is reported as changed.
class StringArray final {
public:
    using Handler = std::function<void(std::size_t index, const std::string& item)>;

    StringArray() = default;
    StringArray(const StringArray&) = delete;
    StringArray& operator=(const StringArray&) = delete;
    ~StringArray();

    [[nodiscard]] std::size_t Count() const noexcept { return _items.size(); }
    // nullptr past the end.
    [[nodiscard]] const std::string* At(std::size_t index) const noexcept {
        return index < _items.size() ? &_items[index] : nullptr;
    }
    [[nodiscard]] const std::string& operator[](std::size_t index) const noexcept {
        assert(index < _items.size());
        return _items[index];
    }
    [[nodiscard]] auto begin() const noexcept { return _items.begin(); }
    [[nodiscard]] auto end() const noexcept { return _items.end(); }

    UnsubscribeAction OnAdd(Handler handler, bool includeExisting = false);
    UnsubscribeAction OnRemove(Handler handler);
    UnsubscribeAction OnChange(Handler handler);

    // Server side: appends; throws std::length_error past kMaxTextBytes.
    void Push(std::string item) { Set(Count(), std::move(item)); }
    // Server side: `index` may equal Count() to append.
    void Set(std::size_t index, std::string item);
    void Truncate(std::size_t count);
    void Clear() { Truncate(0); }

private:
    friend struct Detail::Access;
    UnsubscribeAction Subscribe(ChangeEvent<std::size_t, const std::string&>& event, Handler handler);

    std::vector<std::string> _items;
    ChangeEvent<std::size_t, const std::string&> _added, _removed, _changed;
    std::shared_ptr<int> _alive;
    Record* _owner = nullptr;
    std::uint8_t _field = 0;
};

} // namespace Brindlecove::Rooms
