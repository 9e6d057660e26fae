// SPDX-License-Identifier: MIT
#pragma once
// Internal to bc_rooms_records: the wire ids of a tree and the server's
// change log. Not for use outside this folder.

#include "rooms/records/collections.hpp"
#include "rooms/records/record.hpp"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Brindlecove::Rooms::Detail {

// Holds a record's per-field watch list ("watched properties") and, by being
// alive, tells unsubscribe actions that the record still exists.
struct Registry {
    std::vector<std::string_view> watched;
};

// One server-side change, in the order it happened. Scalar changes keep only
// their position; the value is read when the log is encoded.
struct LogEntry {
    enum class Kind : std::uint8_t { Scalar, RefReplace, MapPut, MapRemove, ArrayPut, ArrayTruncate, TextPut };
    Kind kind;
    std::uint8_t field;
    std::uint32_t owner;
    std::uint32_t child = 0;      // RefReplace, MapPut, ArrayPut: the new record
    std::uint32_t index = 0;      // ArrayPut, ArrayTruncate (count), TextPut
    std::uint32_t childLayout = 0;
    std::string text{};           // MapPut, MapRemove: key; TextPut: item
};

class Tree {
public:
    // Adopts `root` and gives it and its `ref` children the ids of a fresh tree.
    explicit Tree(Record& root);
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;
    ~Tree();

    [[nodiscard]] Record* Find(std::uint32_t id) const noexcept {
        if (id < _dense.size()) return _dense[id];
        if (id < kDenseIds) return nullptr;
        auto it = _index.find(id);
        return it == _index.end() ? nullptr : it->second;
    }
    [[nodiscard]] bool IdsFree(std::uint32_t base, std::uint32_t count) const noexcept;

    // Server side: gives `record` (just placed under `parent`.`field`) and its
    // subtree new ids and marks them fresh (their content travels with the add).
    void AttachNew(Record& record, Record& parent, std::uint8_t field);
    // Client side: the same with the ids a patch named; the caller checked them.
    void AttachAt(Record& record, Record& parent, std::uint8_t field, std::uint32_t base);
    // Client side: puts back a subtree that Detach took out, with its old ids.
    void Reattach(Record& record, Record& parent, std::uint8_t field);
    // Forgets the ids of `record` and its subtree.
    void Detach(Record& record) noexcept;
    // Re-reads every id and link from the records (after a full state).
    void Reindex();

    [[nodiscard]] bool Tracking() const noexcept { return _tracking; }
    void StopTracking() noexcept {
        _tracking = false;
        _log.clear();
    }
    // Server side again after a full state: changes are logged from here on,
    // and new records take ids above every id the state held.
    void ResumeTracking() noexcept {
        _tracking = true;
        _log.clear();
        _nextId = std::max(_nextId, _highWater + 1);
    }
    [[nodiscard]] bool IsFresh(const Record& record) const noexcept;
    [[nodiscard]] std::uint32_t Tick() const noexcept { return _tick; }
    void Log(LogEntry entry) { _log.push_back(std::move(entry)); }
    // The server's most frequent entry, built in place (once per field set).
    void LogScalar(std::uint8_t field, std::uint32_t owner) {
        LogEntry& entry = _log.emplace_back();
        entry.kind = LogEntry::Kind::Scalar;
        entry.field = field;
        entry.owner = owner;
    }
    [[nodiscard]] const std::vector<LogEntry>& LogEntries() const noexcept { return _log; }
    // Starts a new round of changes: forgets the log, freshness and dirty marks.
    void NextTick() noexcept {
        _log.clear();
        ++_tick;
    }
    // Client side: a number per applied patch, to mark records touched by it.
    std::uint32_t NextApplySerial() noexcept { return ++_applySerial; }

    [[nodiscard]] Record& Root() const noexcept { return _root; }

    // The highest id this tree has ever held. Ids are never reused, so a new
    // record's ids lie above it; a patch that is undone puts it back.
    [[nodiscard]] std::uint32_t HighWater() const noexcept { return _highWater; }
    void ResetHighWater(std::uint32_t value) noexcept { _highWater = value; }
    void RaiseHighWater(std::uint32_t value) noexcept { _highWater = std::max(_highWater, value); }

private:
    void Layout(Record& record, Record* parent, std::uint8_t field, std::uint32_t& next, bool fresh);
    void Entries(Record& record, bool fresh);
    void Register(Record& record, Record* parent, std::uint8_t field, std::uint32_t id, bool fresh);

    void Relink(Record& record, Record* parent, std::uint8_t field);
    void Index(std::uint32_t id, Record* record);
    void Unindex(std::uint32_t id) noexcept;

    // Ids are handed out from 0 upwards, so most live in a flat table; the
    // bound keeps a hostile id from sizing it (64 Ki ids: 512 KiB at most).
    static constexpr std::uint32_t kDenseIds = 65536;

    Record& _root;
    std::vector<Record*> _dense;
    std::unordered_map<std::uint32_t, Record*> _index;
    std::vector<LogEntry> _log;
    std::uint32_t _nextId = 0;
    std::uint32_t _tick = 1;
    std::uint32_t _applySerial = 0;
    std::uint32_t _highWater = 0;
    bool _tracking = true;
};

// The one place that reaches into the private parts of records and collections.
struct Access {
    static FieldSlot Slot(Record& r, std::size_t i) noexcept { return r.Slot(i); }
    static void Dispatch(Record& r, std::size_t i, const FieldValue& now, const FieldValue& before) {
        r.Dispatch(i, now, before);
    }
    static bool FieldHasHandlers(const Record& r, std::size_t i) noexcept { return r.FieldHasHandlers(i); }
    static Tree* TreeOf(const Record& r) noexcept { return r._tree; }
    static Record* Parent(const Record& r) noexcept { return r._parent; }
    static std::uint8_t ParentField(const Record& r) noexcept { return r._parentField; }
    static std::uint32_t& Id(Record& r) noexcept { return r._id; }
    static std::uint32_t& Stamp(Record& r) noexcept { return r._dirtyTick; }
    static std::uint64_t& DirtyMask(Record& r) noexcept { return r._dirtyMask; }
    static std::uint32_t& FreshTick(Record& r) noexcept { return r._freshTick; }
    static void Link(Record& r, Tree* tree, Record* parent, std::uint8_t field) noexcept {
        r._tree = tree;
        r._parent = parent;
        r._parentField = field;
    }
    static bool HasListeners(const Record& r) noexcept { return r._registry != nullptr; }
    static ChangeEvent<>& AnyChange(Record& r) noexcept { return r._anyChange; }

    static std::unique_ptr<Record>& Child(RefBase& ref) noexcept { return ref._child; }
    static std::unique_ptr<Record> MakeChild(const RefBase& ref) { return ref._make(); }

    using MapEntries = std::vector<MapBase::Entry>;
    static MapEntries& Entries(MapBase& map) noexcept { return map._entries; }
    static auto& Index(MapBase& map) noexcept { return map._index; }
    static std::unique_ptr<Record> MakeEntry(const MapBase& map) { return map._make(); }
    static ChangeEvent<const std::string&, Record&>& Added(MapBase& m) noexcept { return m._added; }
    static ChangeEvent<const std::string&, Record&>& Removed(MapBase& m) noexcept { return m._removed; }
    static ChangeEvent<const std::string&, Record&>& Changed(MapBase& m) noexcept { return m._changed; }
    static void Link(MapBase& map, Record* owner, std::uint8_t field) noexcept {
        map._owner = owner;
        map._field = field;
    }

    static std::vector<std::unique_ptr<Record>>& Items(ArrayBase& array) noexcept { return array._items; }
    static std::unique_ptr<Record> MakeItem(const ArrayBase& array) { return array._make(); }
    static ChangeEvent<std::size_t, Record&>& Added(ArrayBase& a) noexcept { return a._added; }
    static ChangeEvent<std::size_t, Record&>& Removed(ArrayBase& a) noexcept { return a._removed; }
    static ChangeEvent<std::size_t, Record&>& Changed(ArrayBase& a) noexcept { return a._changed; }
    static void Link(ArrayBase& array, Record* owner, std::uint8_t field) noexcept {
        array._owner = owner;
        array._field = field;
    }

    static std::vector<std::string>& Items(StringArray& array) noexcept { return array._items; }
    static ChangeEvent<std::size_t, const std::string&>& Added(StringArray& a) noexcept { return a._added; }
    static ChangeEvent<std::size_t, const std::string&>& Removed(StringArray& a) noexcept { return a._removed; }
    static ChangeEvent<std::size_t, const std::string&>& Changed(StringArray& a) noexcept { return a._changed; }
    static void Link(StringArray& array, Record* owner, std::uint8_t field) noexcept {
        array._owner = owner;
        array._field = field;
    }
};

// Inline: the server asks once per field it sets.
inline bool Tree::IsFresh(const Record& record) const noexcept {
    return Access::FreshTick(const_cast<Record&>(record)) == _tick;
}

// Whether the records of a field's collection have "changed" listeners.
[[nodiscard]] bool ParentCollectionListens(const Record& record) noexcept;

} // namespace Brindlecove::Rooms::Detail
