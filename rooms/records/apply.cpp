// SPDX-License-Identifier: MIT
#include "rooms/records/codec.hpp"

#include "rooms/records/record_of.hpp"

#include <algorithm>
#include <bit>
#include <cassert>
#include <type_traits>
#include <cmath>

namespace Brindlecove::Rooms::Detail {

// 16 bytes per undone number: the undo log is written for every operation
// of every patch, and only read when a patch is refused.
struct Applier::ScalarUndo {
    // A raw pointer is enough: a record displaced by the patch is kept alive by the structural
    // log, so it can still be written to during Undo.
    Record* record;
    std::uint8_t field;
    // The old value packed by BitsOf; Restore unpacks it by the field's wire type.
    std::uint32_t bits;
};

// Old texts have a log of their own because they own memory and do not fit in ScalarUndo's 32
// bits.
struct Applier::TextUndo {
    Record* record;
    std::uint8_t field;
    Text old;
};

// One structural change, with what is needed to reverse it. Which members are filled depends on
// kind, and Undo reads only those.
struct Applier::StructUndo {
    enum class Kind : std::uint8_t {
        Ref,
        MapInsert,
        MapReplace,
        MapErase,
        ArrayAppend,
        ArrayReplace,
        ArrayTruncate,
        TextAppend,
        TextReplace,
        TextTruncate,
    };
    Kind kind;
    Record* owner;
    std::uint8_t field;
    // Where the change took place in the collection. The truncate kinds leave it at 0, since their
    // items go back on the end.
    std::size_t position = 0;
    std::string key{}; // MapInsert, MapErase: the key; TextReplace: the old item
    // Owns the record that was taken out. Queued events hold plain pointers to it, so it has to
    // live until Dispatch is done.
    std::unique_ptr<Record> old{};
    // The dropped items in their original order, lowest index first, so Undo can push them back
    // one by one.
    std::vector<std::unique_ptr<Record>> oldItems{};
    std::vector<std::string> oldTexts{};
};

namespace {

// Writes the position of each entry from the given one onward into the key index. It only adds or
// overwrites, so the key of a removed entry has to be erased by the caller. After a is erased from
// a, b, c, a call with from = 0 sets b to 0 and c to 1.
void RebuildIndex(MapBase& map, std::size_t from) {
    auto& entries = Access::Entries(map);
    auto& index = Access::Index(map);
    for (std::size_t i = from; i < entries.size(); ++i) index[entries[i].key] = i;
}

// The reverse of BitsOf. It writes straight to storage, with no event and no new undo entry.
void Restore(Record& record, std::uint8_t field, std::uint32_t bits) noexcept {
    const ClassInfo& info = record.Info();
    switch (info.types[field]) {
    case WireType::Int8: ScalarAt<std::int8_t>(record, info, field) = static_cast<std::int8_t>(bits); break;
    case WireType::UInt16: ScalarAt<std::uint16_t>(record, info, field) = static_cast<std::uint16_t>(bits); break;
    case WireType::Float32: ScalarAt<float>(record, info, field) = std::bit_cast<float>(bits); break;
    case WireType::Boolean: ScalarAt<bool>(record, info, field) = bits != 0; break;
    default: assert(false && "number undo on a field of another type"); break;
    }
}

// Packs a number field into 32 bits without losing anything. A float keeps its bit pattern, and an
// int8 goes through uint8, so -1 is stored as 0xff and Restore casts it back to -1.
template <class T>
std::uint32_t BitsOf(T value) noexcept {
    if constexpr (std::is_same_v<T, float>)
        return std::bit_cast<std::uint32_t>(value);
    else if constexpr (std::is_same_v<T, std::int8_t>)
        return static_cast<std::uint8_t>(value);
    else
        return static_cast<std::uint32_t>(value);
}

} // namespace

// The serial marks records handled by this Applier, so old marks need no clearing between patches.
// The high-water mark is read once here, before anything is placed, and serves both to refuse used
// ids and to roll back.
Applier::Applier(Tree& tree, bool collect)
    : _tree(tree), _collect(collect), _serial(tree.NextApplySerial()), _highWaterAtStart(tree.HighWater()) {}

// Defined here because the undo structs are complete only in this file. Destroying the logs and
// the graveyard is also what finally frees the removed records.
Applier::~Applier() = default;

// Tells whether a change to this record has to be reported: events are being collected, the record
// was not placed by this patch, and either it has listeners or the collection that holds it does.
// The last answer is cached by address.
bool Applier::Interesting(const Record& record) const noexcept {
    // A patch mostly sets several fields of one record in a row; the answer
    // cannot change before Dispatch, except for a record placed by this patch.
    if (&record == _lastAsked) return _lastInteresting;
    _lastAsked = &record;
    _lastInteresting = _collect && Access::FreshTick(const_cast<Record&>(record)) != _serial &&
                       (Access::HasListeners(record) || ParentCollectionListens(record));
    return _lastInteresting;
}

// Lists the record once for the closing notifications in Dispatch. The stamp makes a repeat call
// return at once, and since MarkNew sets it too, a newly placed record does not enter the list.
void Applier::Touch(Record& record) {
    std::uint32_t& stamp = Access::Stamp(record);
    if (stamp == _serial) return;
    stamp = _serial;
    _touched.push_back(&record);
}

// Records one field change. The record is touched in any case, but an event is queued only when
// this field has handlers. Callers ask Interesting first, as this method does not.
template <class T>
void Applier::QueueField(Record& record, std::uint8_t field, const T& now, const T& before) {
    Touch(record);
    if (Access::FieldHasHandlers(record, field))
        Queue({PendingEvent::Kind::Field, &record, field, FieldValue(now), FieldValue(before)});
}

void Applier::MarkNew(Record& record) noexcept {
    // New this patch: nobody can have subscribed to it, and "changed" must not
    // be reported for an entry that was only just added.
    Access::FreshTick(record) = _serial;
    // Makes Touch return early for this record for the rest of the patch.
    Access::Stamp(record) = _serial;
    // A cached answer for this record was worked out before the mark was set, so it is dropped.
    if (&record == _lastAsked) _lastAsked = nullptr;
    // A new record comes with its reference children already built, so they are marked along with
    // it. Maps and arrays are not walked: entries put into them by later operations pass through
    // PlaceNew and are marked there.
    const std::size_t count = record.Info().types.size();
    for (std::size_t i = 0; i < count; ++i) {
        const FieldSlot slot = Access::Slot(record, i);
        if (auto* ref = std::get_if<RefBase*>(&slot)) MarkNew(*Access::Child(**ref));
    }
}

// Gives a new record the ids from base to base + layoutSize - 1 and hangs it under its owner. The
// checks all run before anything changes, so on failure the child is unattached and the caller
// only has to put back what it detached.
bool Applier::PlaceNew(Record& owner, std::uint8_t field, Record& child, std::uint32_t base) {
    // A sender never reuses an id, not even one freed earlier in the same
    // patch: a reused id could make the tree's own full state undecodable.
    const std::uint32_t size = child.Info().layoutSize;
    if (base <= _highWaterAtStart) return Fail("record id already used");
    if (!_tree.IdsFree(base, size)) return Fail("record id already in use");
    const std::uint32_t last = base + (size - 1);
    // _newBlocks maps the first id of each block placed by this patch to its last. The blocks do
    // not overlap, so checking the neighbour on each side is enough. With 10 to 12 taken, a block
    // 8 to 10 is caught by the one after it, and a block 12 to 13 by the one before it.
    auto next = _newBlocks.lower_bound(base);
    if (next != _newBlocks.end() && next->first <= last) return Fail("record id already used");
    if (next != _newBlocks.begin() && std::prev(next)->second >= base) return Fail("record id already used");
    _newBlocks.emplace(base, last);
    _tree.AttachAt(child, owner, field, base);
    MarkNew(child);
    return true;
}

// Applies a patch as a whole or not at all: the first operation that fails makes Undo roll back
// everything before it. Handlers do not run here; events are only queued until Dispatch. Empty
// input succeeds and changes nothing.
bool Applier::Apply(std::span<const std::uint8_t> bytes) {
    // A scalar operation takes at least 3 bytes; the cap keeps a large full
    // state from reserving more than it will plausibly use.
    _scalarUndo.reserve(std::min<std::size_t>(bytes.size() / 3, 16384));
    _textUndo.reserve(std::min<std::size_t>(bytes.size() / 16, 4096));
    Reader in(bytes);
    while (!in.AtEnd()) {
        if (!Op(in)) {
            Undo();
            return false;
        }
    }
    return true;
}

// Decodes one operation: a record id, a byte holding the kind and field number, then a body that
// depends on the field's type. An operation that fails must leave its own step undone, because
// Undo only knows about steps already logged.
bool Applier::Op(Reader& in) {
    std::uint32_t id = 0;
    std::uint8_t fieldByte = 0;
    if (!in.Varint(id)) return Fail("truncated or malformed record id");
    Record* record = _tree.Find(id);
    if (!record) return Fail("unknown record id");
    if (!in.Byte(fieldByte)) return Fail("truncated operation");
    const auto field = static_cast<std::uint8_t>(fieldByte & kFieldMask);
    // The kind sits in the top two bits, so it can come out as 0 to 3; the value 3 is refused
    // below.
    const auto kind = static_cast<OpKind>(fieldByte >> 6);
    // Consecutive operations mostly name one record: one virtual call for them.
    if (record != _lastRecord) {
        // Comparing addresses is enough here: records displaced by the patch stay alive in the
        // undo log, so another record cannot turn up at the same address.
        _lastRecord = record;
        _lastInfo = &record->Info();
    }
    const ClassInfo& info = *_lastInfo;
    // The field number comes from the input and indexes info.types on the following lines, so it
    // has to be checked first.
    if (field >= info.types.size()) return Fail("field number out of range");
    if (static_cast<unsigned>(kind) > 2) return Fail("unknown operation");
    // Number and text fields are told apart by wire type and take only Set. For the rest, the slot
    // variant shows which kind of container the field is.
    if (IsScalar(info.types[field])) {
        if (kind != OpKind::Set) return Fail("operation does not fit the field's type");
        return SetScalar(*record, info, field, in);
    }
    const FieldSlot slot = Access::Slot(*record, field);
    if (auto* ref = std::get_if<RefBase*>(&slot)) {
        if (kind != OpKind::Set) return Fail("operation does not fit the field's type");
        return RefOp(*record, field, **ref, in);
    }
    if (auto* map = std::get_if<MapBase*>(&slot)) {
        if (kind == OpKind::Set) return Fail("operation does not fit the field's type");
        return MapOp(*record, field, **map, kind, in);
    }
    if (auto* array = std::get_if<ArrayBase*>(&slot)) {
        if (kind == OpKind::Set) return Fail("operation does not fit the field's type");
        return ArrayOp(*record, field, **array, kind, in);
    }
    if (auto* texts = std::get_if<StringArray*>(&slot)) {
        if (kind == OpKind::Set) return Fail("operation does not fit the field's type");
        return TextsOp(*record, field, **texts, kind, in);
    }
    return Fail("unknown field type");
}

// Reads a value of the field's wire type and stores it, logging the old one. The value is read and
// checked in full before storage is touched, so a failure here leaves nothing to undo.
bool Applier::SetScalar(Record& record, const ClassInfo& info, std::uint8_t field, Reader& in) {
    auto store = [&](auto& storage, auto next) {
        // Setting a field to the value it already has produces no event, no undo entry and no
        // touch.
        if (SameValue(storage, next)) return;
        using T = std::remove_cvref_t<decltype(storage)>;
        T before = std::move(storage);
        storage = std::move(next);
        // Has to come before the undo push, which moves the old value away when it is a text.
        if (Interesting(record)) QueueField(record, field, storage, before);
        if constexpr (std::is_same_v<T, Text>)
            _textUndo.push_back({&record, field, std::move(before)});
        else
            _scalarUndo.push_back({&record, field, BitsOf(before)});
    };
    switch (info.types[field]) {
    case WireType::String: {
        // Zero stands for no text, and other tags are the length plus one: 1 is an empty text and
        // 6 is a text of length 5.
        std::uint32_t tag = 0;
        if (!in.Varint(tag)) return Fail("truncated text");
        Text& text = ScalarAt<Text>(record, info, field);
        if (tag == 0) {
            store(text, Text{});
            return true;
        }
        std::string_view chars;
        if (!in.Chars(tag - 1, chars)) return Fail("text too long, truncated or not UTF-8");
        // Most texts on the wire repeat the stored one or a state label; build
        // a string only when it differs.
        if (text && *text == chars) return true;
        // The old text moves once, into the undo log, and the new one is
        // built in place: two copies of the characters instead of four.
        _textUndo.push_back({&record, field, std::move(text)});
        text.emplace(chars);
        // Reads the old text from the log entry just pushed, so nothing else may be pushed in
        // between.
        if (Interesting(record)) QueueField(record, field, text, _textUndo.back().old);
        break;
    }
    case WireType::Int8: {
        std::uint8_t b = 0;
        if (!in.Byte(b)) return Fail("truncated int8");
        // The byte is reinterpreted as signed, so 0xff is stored as -1.
        store(ScalarAt<std::int8_t>(record, info, field), static_cast<std::int8_t>(b));
        break;
    }
    case WireType::UInt16: {
        std::uint16_t v = 0;
        if (!in.U16(v)) return Fail("truncated uint16");
        store(ScalarAt<std::uint16_t>(record, info, field), v);
        break;
    }
    case WireType::Float32: {
        float v = 0;
        if (!in.F32(v)) return Fail("truncated float32");
        // Refuses NaN and both infinities, so a float field set by a patch is finite.
        if (!std::isfinite(v)) return Fail("float32 not finite");
        store(ScalarAt<float>(record, info, field), v);
        break;
    }
    case WireType::Boolean: {
        std::uint8_t v = 0;
        if (!in.Byte(v)) return Fail("truncated boolean");
        if (v > 1) return Fail("boolean not 0 or 1");
        store(ScalarAt<bool>(record, info, field), v == 1);
        break;
    }
    default:
        return Fail("operation does not fit the field's type");
    }
    return true;
}

// Replaces the single child of a reference field with a newly built record. Once placed, the new
// child can be addressed by later operations in the same patch.
bool Applier::RefOp(Record& record, std::uint8_t field, RefBase& ref, Reader& in) {
    std::uint32_t base = 0;
    if (!in.Varint(base)) return Fail("truncated record id");
    auto& slot = Access::Child(ref);
    std::unique_ptr<Record> next = Access::MakeChild(ref);
    // The old child's ids are free once it is out: a resent replacement is fine.
    _tree.Detach(*slot);
    if (!PlaceNew(record, field, *next, base)) {
        // This step is not in the undo log yet, so the old child must be put back here before
        // returning.
        _tree.Reattach(*slot, record, field);
        return false;
    }
    std::unique_ptr<Record> old = std::move(slot);
    slot = std::move(next);
    // Both pointers stay good after the move into the log below, since moving a unique_ptr does
    // not move the record it owns.
    if (Interesting(record)) QueueField<Record*>(record, field, slot.get(), old.get());
    _structUndo.push_back({StructUndo::Kind::Ref, &record, field, 0, {}, std::move(old)});
    return true;
}

// Removes a key, or puts a new record under it. Entries live in a vector that fixes their order,
// with an index from key to position beside it, and each change has to keep the two in step.
bool Applier::MapOp(Record& record, std::uint8_t field, MapBase& map, OpKind kind, Reader& in) {
    std::string_view keyView;
    if (!in.Str(keyView)) return Fail("map key too long, truncated or not UTF-8");
    std::string key(keyView);
    auto& entries = Access::Entries(map);
    auto& index = Access::Index(map);
    const auto found = index.find(key);
    const bool listens = Interesting(record);
    if (kind == OpKind::Remove) {
        if (found == index.end()) return Fail("removal of a missing map key");
        const std::size_t position = found->second;
        // The record is moved out before its entry is erased; otherwise the erase would destroy it
        // while the event and the undo log still need it.
        std::unique_ptr<Record> old = std::move(entries[position].record);
        _tree.Detach(*old);
        index.erase(found);
        entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(position));
        // Entries after the erased one moved down by one: with four entries, removing position 1
        // turns 2 and 3 into 1 and 2.
        RebuildIndex(map, position);
        if (listens) Touch(record);
        // Removed and Added depend on the collection's own handlers. The listens flag only decides
        // whether the owning record is touched.
        if (_collect && Access::Removed(map).HasHandlers())
            Queue({PendingEvent::Kind::Removed, &record, field, {}, {}, key, 0, old.get()});
        _structUndo.push_back({StructUndo::Kind::MapErase, &record, field, position, std::move(key), std::move(old)});
        return true;
    }
    std::uint32_t base = 0;
    if (!in.Varint(base)) return Fail("truncated record id");
    std::unique_ptr<Record> next = Access::MakeEntry(map);
    Record* placed = next.get();
    // An existing key keeps its position and gets a new record, reported as Removed for the old
    // one followed by Added for the new one.
    if (found != index.end()) {
        const std::size_t position = found->second;
        auto& slot = entries[position].record;
        _tree.Detach(*slot);
        if (!PlaceNew(record, field, *next, base)) {
            _tree.Reattach(*slot, record, field);
            return false;
        }
        std::unique_ptr<Record> old = std::move(slot);
        slot = std::move(next);
        if (_collect && Access::Removed(map).HasHandlers())
            Queue({PendingEvent::Kind::Removed, &record, field, {}, {}, key, 0, old.get()});
        // The key is left empty because Undo finds a replaced entry by its position.
        _structUndo.push_back({StructUndo::Kind::MapReplace, &record, field, position, {}, std::move(old)});
    } else {
        if (!PlaceNew(record, field, *next, base)) return false;
        // Runs before the push, while the size still equals the position the new entry will get.
        index.emplace(key, entries.size());
        entries.push_back({key, std::move(next)});
        _structUndo.push_back({StructUndo::Kind::MapInsert, &record, field, entries.size() - 1, key});
    }
    if (listens) Touch(record);
    // The key is moved only now, as the index, the entry and the undo log needed it above.
    if (_collect && Access::Added(map).HasHandlers())
        Queue({PendingEvent::Kind::Added, &record, field, {}, {}, std::move(key), 0, placed});
    return true;
}

// An index comes first. Remove cuts the array down to that length; otherwise an index below the
// size replaces an item and one equal to the size appends. With 3 items, Remove at 1 drops items 1
// and 2, a put at 3 appends, and a put at 4 is refused.
bool Applier::ArrayOp(Record& record, std::uint8_t field, ArrayBase& array, OpKind kind, Reader& in) {
    auto& items = Access::Items(array);
    const bool listens = Interesting(record);
    std::uint32_t index = 0;
    if (!in.Varint(index)) return Fail("truncated array index");
    if (kind == OpKind::Remove) {
        // An index equal to the size is allowed and drops nothing, so the owner is not touched in
        // that case.
        if (index > items.size()) return Fail("array truncated past its end");
        StructUndo undo{StructUndo::Kind::ArrayTruncate, &record, field};
        // Goes upward so that oldItems keeps its order and each Removed event carries the index
        // the item had before the cut.
        for (std::size_t i = index; i < items.size(); ++i) {
            _tree.Detach(*items[i]);
            if (_collect && Access::Removed(array).HasHandlers())
                Queue({PendingEvent::Kind::Removed, &record, field, {}, {}, {}, i, items[i].get()});
            undo.oldItems.push_back(std::move(items[i]));
        }
        items.resize(index);
        if (listens && !undo.oldItems.empty()) Touch(record);
        _structUndo.push_back(std::move(undo));
        return true;
    }
    if (index > items.size()) return Fail("array index past the end");
    std::uint32_t base = 0;
    if (!in.Varint(base)) return Fail("truncated record id");
    std::unique_ptr<Record> next = Access::MakeItem(array);
    Record* placed = next.get();
    if (index < items.size()) {
        _tree.Detach(*items[index]);
        if (!PlaceNew(record, field, *next, base)) {
            // As in RefOp, the detached item is put back here because nothing has been logged for
            // this step.
            _tree.Reattach(*items[index], record, field);
            return false;
        }
        std::unique_ptr<Record> old = std::move(items[index]);
        items[index] = std::move(next);
        if (_collect && Access::Removed(array).HasHandlers())
            Queue({PendingEvent::Kind::Removed, &record, field, {}, {}, {}, index, old.get()});
        _structUndo.push_back({StructUndo::Kind::ArrayReplace, &record, field, index, {}, std::move(old)});
    } else {
        if (!PlaceNew(record, field, *next, base)) return false;
        items.push_back(std::move(next));
        _structUndo.push_back({StructUndo::Kind::ArrayAppend, &record, field, index});
    }
    if (listens) Touch(record);
    if (_collect && Access::Added(array).HasHandlers())
        Queue({PendingEvent::Kind::Added, &record, field, {}, {}, {}, index, placed});
    return true;
}

// Follows the index rules of ArrayOp, but the items are plain strings, with no ids to check or
// attach. Overwriting a text is reported as one change, not as a removal and an addition.
bool Applier::TextsOp(Record& record, std::uint8_t field, StringArray& texts, OpKind kind, Reader& in) {
    auto& items = Access::Items(texts);
    const bool listens = Interesting(record);
    std::uint32_t index = 0;
    if (!in.Varint(index)) return Fail("truncated array index");
    if (kind == OpKind::Remove) {
        if (index > items.size()) return Fail("array truncated past its end");
        StructUndo undo{StructUndo::Kind::TextTruncate, &record, field};
        for (std::size_t i = index; i < items.size(); ++i) {
            // Queued before the move below empties items[i].
            if (_collect && Access::Removed(texts).HasHandlers())
                Queue({PendingEvent::Kind::TextRemoved, &record, field, {}, {}, {}, i, nullptr, items[i]});
            undo.oldTexts.push_back(std::move(items[i]));
        }
        items.resize(index);
        if (listens && !undo.oldTexts.empty()) Touch(record);
        _structUndo.push_back(std::move(undo));
        return true;
    }
    if (index > items.size()) return Fail("array index past the end");
    std::string_view chars;
    if (!in.Str(chars)) return Fail("text too long, truncated or not UTF-8");
    if (index < items.size()) {
        // An equal text ends the operation without an event, an undo entry or a touch.
        if (items[index] == chars) return true;
        std::string old = std::move(items[index]);
        items[index] = std::string(chars);
        if (_collect && Access::Changed(texts).HasHandlers())
            Queue({PendingEvent::Kind::TextChanged, &record, field, {}, {}, {}, index, nullptr, items[index]});
        _structUndo.push_back({StructUndo::Kind::TextReplace, &record, field, index, std::move(old)});
    } else {
        items.emplace_back(chars);
        if (_collect && Access::Added(texts).HasHandlers())
            Queue({PendingEvent::Kind::TextAdded, &record, field, {}, {}, {}, index, nullptr, items[index]});
        _structUndo.push_back({StructUndo::Kind::TextAppend, &record, field, index});
    }
    if (listens) Touch(record);
    return true;
}

// Puts the tree back as it was before the patch by walking each log from newest to oldest. The
// order matters when a field was set twice: going from 5 to 7 to 9 logs 5 and then 7, so replaying
// backwards ends on 5.
void Applier::Undo() noexcept {
    // Scalars first: some belong to records that the structural undo destroys.
    // Numbers and texts are separate fields, so the two logs undo independently.
    for (auto it = _scalarUndo.rbegin(); it != _scalarUndo.rend(); ++it) Restore(*it->record, it->field, it->bits);
    for (auto it = _textUndo.rbegin(); it != _textUndo.rend(); ++it) {
        const ClassInfo& info = it->record->Info();
        ScalarAt<Text>(*it->record, info, it->field) = std::move(it->old);
    }
    using Kind = StructUndo::Kind;
    // Newest first is required here as well: stored positions, and the use of the last element for
    // inserts and appends, hold only once all later changes have been reversed.
    for (auto it = _structUndo.rbegin(); it != _structUndo.rend(); ++it) {
        StructUndo& u = *it;
        Record& owner = *u.owner;
        const FieldSlot slot = Access::Slot(owner, u.field);
        switch (u.kind) {
        case Kind::Ref: {
            auto& child = Access::Child(*std::get<RefBase*>(slot));
            _tree.Detach(*child);
            child = std::move(u.old);
            _tree.Reattach(*child, owner, u.field);
            break;
        }
        case Kind::MapInsert: {
            MapBase& map = *std::get<MapBase*>(slot);
            auto& entries = Access::Entries(map);
            // Later changes are already reversed, so the inserted entry is the last one again. Its
            // key must leave the index before pop_back destroys it.
            _tree.Detach(*entries.back().record);
            Access::Index(map).erase(entries.back().key);
            entries.pop_back();
            break;
        }
        case Kind::MapReplace: {
            auto& entry = Access::Entries(*std::get<MapBase*>(slot))[u.position].record;
            _tree.Detach(*entry);
            entry = std::move(u.old);
            _tree.Reattach(*entry, owner, u.field);
            break;
        }
        case Kind::MapErase: {
            MapBase& map = *std::get<MapBase*>(slot);
            auto& entries = Access::Entries(map);
            _tree.Reattach(*u.old, owner, u.field);
            // Goes back to its old position, not to the end, so the order of entries is restored
            // too. The rebuild then adds the erased key again and shifts those after it.
            entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(u.position), {std::move(u.key), std::move(u.old)});
            RebuildIndex(map, u.position);
            break;
        }
        case Kind::ArrayAppend: {
            auto& items = Access::Items(*std::get<ArrayBase*>(slot));
            _tree.Detach(*items.back());
            items.pop_back();
            break;
        }
        case Kind::ArrayReplace: {
            auto& item = Access::Items(*std::get<ArrayBase*>(slot))[u.position];
            _tree.Detach(*item);
            item = std::move(u.old);
            _tree.Reattach(*item, owner, u.field);
            break;
        }
        case Kind::ArrayTruncate: {
            auto& items = Access::Items(*std::get<ArrayBase*>(slot));
            // The array is back at its length right after the cut, so pushing the items in stored
            // order gives each its old index.
            for (auto& item : u.oldItems) {
                _tree.Reattach(*item, owner, u.field);
                items.push_back(std::move(item));
            }
            break;
        }
        case Kind::TextAppend:
            Access::Items(*std::get<StringArray*>(slot)).pop_back();
            break;
        case Kind::TextReplace:
            Access::Items(*std::get<StringArray*>(slot))[u.position] = std::move(u.key);
            break;
        case Kind::TextTruncate: {
            auto& items = Access::Items(*std::get<StringArray*>(slot));
            for (auto& text : u.oldTexts) items.push_back(std::move(text));
            break;
        }
        }
    }
    _scalarUndo.clear();
    _textUndo.clear();
    _structUndo.clear();
    // Events and touched pointers may name records destroyed above, so they are dropped before
    // anything could use them.
    _events.clear();
    _touched.clear();
    // The next Applier reads this mark when it is built. Left raised, it would make ids from the
    // refused patch count as used.
    _tree.ResetHighWater(_highWaterAtStart);
}

// Brings a live record to the state of a staged one of the same class while keeping the live
// objects, and so the handlers on them. References are matched by field, map entries by key and
// array items by index. Records found only in staged are moved over, which uses staged up. No undo
// log is written, so there is no way back once this has started.
void Applier::Reconcile(Record& live, Record& staged) {
    // Sets only the id held in the record. AttachAt and Reattach are not called here, neither for
    // this record nor for those moved over from staged.
    Access::Id(live) = Access::Id(staged);
    const bool listens = Interesting(live);
    const std::size_t count = live.Info().types.size();
    for (std::size_t i = 0; i < count; ++i) {
        const auto field = static_cast<std::uint8_t>(i);
        const FieldSlot slot = Access::Slot(live, i);
        const FieldSlot from = Access::Slot(staged, i);
        if (auto* ref = std::get_if<RefBase*>(&slot)) {
            // The live child itself stays in place, so no event is queued for the reference field,
            // only for what changed inside the child.
            Reconcile(*Access::Child(**ref), *Access::Child(*std::get<RefBase*>(from)));
        } else if (auto* map = std::get_if<MapBase*>(&slot)) {
            auto& liveEntries = Access::Entries(**map);
            auto& stagedEntries = Access::Entries(*std::get<MapBase*>(from));
            auto& liveIndex = Access::Index(**map);
            const bool added = _collect && Access::Added(**map).HasHandlers();
            const bool removed = _collect && Access::Removed(**map).HasHandlers();
            // Built in staged order, which becomes the live order. With live a, b and staged b, c,
            // the entry b is kept, c is moved in and a is removed.
            std::vector<Access::MapEntries::value_type> result;
            result.reserve(stagedEntries.size());
            // Held back until the removals are queued, so handlers hear of Removed before Added
            // within one map.
            std::vector<PendingEvent> newcomers;
            bool changed = false;
            for (auto& entry : stagedEntries) {
                auto it = liveIndex.find(entry.key);
                if (it != liveIndex.end() && liveEntries[it->second].record) {
                    // Moving the record out leaves a null in the live entry, and the loop over the
                    // leftovers takes that to mean it was kept.
                    auto kept = std::move(liveEntries[it->second].record);
                    Reconcile(*kept, *entry.record);
                    result.push_back({entry.key, std::move(kept)});
                } else {
                    changed = true;
                    // The pointer is taken before the record is moved into the result and stays
                    // correct afterwards.
                    if (added)
                        newcomers.push_back({PendingEvent::Kind::Added, &live, field, {}, {}, entry.key, 0, entry.record.get()});
                    result.push_back({entry.key, std::move(entry.record)});
                }
            }
            for (auto& entry : liveEntries) {
                if (!entry.record) continue;
                changed = true;
                _tree.Detach(*entry.record);
                if (removed) Queue({PendingEvent::Kind::Removed, &live, field, {}, {}, entry.key, 0, entry.record.get()});
                // The Removed event points at this record, so it is kept alive here until Dispatch
                // has run.
                _graveyard.push_back(std::move(entry.record));
            }
            liveEntries = std::move(result);
            // RebuildIndex does not drop keys, so those of removed entries have to be cleared
            // first.
            liveIndex.clear();
            RebuildIndex(**map, 0);
            for (auto& e : newcomers) Queue(std::move(e));
            // A change inside a kept entry touches that entry in its own Reconcile call. The owner
            // is touched only when entries came or went; a new order alone does not count.
            if (changed && listens) Touch(live);
        } else if (auto* array = std::get_if<ArrayBase*>(&slot)) {
            auto& liveItems = Access::Items(**array);
            auto& stagedItems = Access::Items(*std::get<ArrayBase*>(from));
            const std::size_t common = std::min(liveItems.size(), stagedItems.size());
            // Items are matched by position alone, so a reordered array shows up as changed fields
            // on records that stay where they are.
            for (std::size_t n = 0; n < common; ++n) Reconcile(*liveItems[n], *stagedItems[n]);
            bool changed = false;
            // Removes from the end, so each event carries the item's true index. Events therefore
            // run from the highest index down, the other way round from ArrayOp.
            while (liveItems.size() > stagedItems.size()) {
                changed = true;
                const std::size_t n = liveItems.size() - 1;
                _tree.Detach(*liveItems[n]);
                if (_collect && Access::Removed(**array).HasHandlers())
                    Queue({PendingEvent::Kind::Removed, &live, field, {}, {}, {}, n, liveItems[n].get()});
                _graveyard.push_back(std::move(liveItems[n]));
                liveItems.pop_back();
            }
            // Starts where the live array now ends; the loop does nothing when live was at least
            // as long as staged.
            for (std::size_t n = liveItems.size(); n < stagedItems.size(); ++n) {
                changed = true;
                liveItems.push_back(std::move(stagedItems[n]));
                if (_collect && Access::Added(**array).HasHandlers())
                    Queue({PendingEvent::Kind::Added, &live, field, {}, {}, {}, n, liveItems[n].get()});
            }
            if (changed && listens) Touch(live);
        } else if (auto* texts = std::get_if<StringArray*>(&slot)) {
            auto& liveItems = Access::Items(**texts);
            auto& stagedItems = Access::Items(*std::get<StringArray*>(from));
            bool changed = false;
            for (std::size_t n = 0; n < std::min(liveItems.size(), stagedItems.size()); ++n) {
                if (liveItems[n] == stagedItems[n]) continue;
                changed = true;
                liveItems[n] = stagedItems[n];
                if (_collect && Access::Changed(**texts).HasHandlers())
                    Queue({PendingEvent::Kind::TextChanged, &live, field, {}, {}, {}, n, nullptr, liveItems[n]});
            }
            while (liveItems.size() > stagedItems.size()) {
                changed = true;
                const std::size_t n = liveItems.size() - 1;
                // Has to be queued before pop_back destroys the text it reports.
                if (_collect && Access::Removed(**texts).HasHandlers())
                    Queue({PendingEvent::Kind::TextRemoved, &live, field, {}, {}, {}, n, nullptr, liveItems[n]});
                liveItems.pop_back();
            }
            for (std::size_t n = liveItems.size(); n < stagedItems.size(); ++n) {
                changed = true;
                liveItems.push_back(stagedItems[n]);
                if (_collect && Access::Added(**texts).HasHandlers())
                    Queue({PendingEvent::Kind::TextAdded, &live, field, {}, {}, {}, n, nullptr, liveItems[n]});
            }
            if (changed && listens) Touch(live);
        } else {
            // Copies one number or text field if it differs. Both slots must hold the same type,
            // which follows from both records being of one class.
            auto copy = [&](auto* storage, auto* source) {
                if (SameValue(*storage, *source)) return;
                auto before = std::move(*storage);
                *storage = *source;
                if (listens) QueueField(live, field, *storage, before);
            };
            if (auto* text = std::get_if<Text*>(&slot)) copy(*text, std::get<Text*>(from));
            else if (auto* i8 = std::get_if<std::int8_t*>(&slot)) copy(*i8, std::get<std::int8_t*>(from));
            else if (auto* u16 = std::get_if<std::uint16_t*>(&slot)) copy(*u16, std::get<std::uint16_t*>(from));
            else if (auto* f32 = std::get_if<float*>(&slot)) copy(*f32, std::get<float*>(from));
            else if (auto* b = std::get_if<bool*>(&slot)) copy(*b, std::get<bool*>(from));
        }
    }
}

// Runs the handlers for what Apply or Reconcile queued. The single events go first, in the order
// they happened, and then each touched record is reported once. The Applier must still exist at
// this point, since it owns the removed records the events point to.
void Applier::Dispatch() {
    using Kind = PendingEvent::Kind;
    for (std::size_t n = 0; n < _events.size(); ++n) {
        PendingEvent& e = _events[n];
        if (e.kind == Kind::Field) {
            Access::Dispatch(*e.owner, e.field, e.now, e.before);
            continue;
        }
        const FieldSlot slot = Access::Slot(*e.owner, e.field);
        if (auto* map = std::get_if<MapBase*>(&slot)) {
            auto& event = e.kind == Kind::Added ? Access::Added(**map) : Access::Removed(**map);
            // For a removal the entry is no longer in the map, but the undo log or the graveyard
            // still holds it.
            event.Invoke(e.key, *e.entry);
        } else if (auto* array = std::get_if<ArrayBase*>(&slot)) {
            auto& event = e.kind == Kind::Added ? Access::Added(**array) : Access::Removed(**array);
            event.Invoke(e.index, *e.entry);
        } else if (auto* texts = std::get_if<StringArray*>(&slot)) {
            auto& event = e.kind == Kind::TextAdded     ? Access::Added(**texts)
                          : e.kind == Kind::TextRemoved ? Access::Removed(**texts)
                                                        : Access::Changed(**texts);
            event.Invoke(e.index, e.text);
        }
    }
    // Comes after all single events, so a handler told that a record changed runs after those for
    // its fields.
    for (Record* record : _touched) {
        if (Access::TreeOf(*record) != &_tree) continue; // removed by this patch
        // A record without a parent skips this part and gets only the AnyChange call below.
        if (Record* parent = Access::Parent(*record)) {
            const FieldSlot slot = Access::Slot(*parent, Access::ParentField(*record));
            if (auto* map = std::get_if<MapBase*>(&slot); map && Access::Changed(**map).HasHandlers()) {
                // The key is not looked up from the record, so the entry is found by comparing
                // pointers across the map.
                for (auto& entry : Access::Entries(**map))
                    if (entry.record.get() == record) Access::Changed(**map).Invoke(entry.key, *record);
            } else if (auto* array = std::get_if<ArrayBase*>(&slot); array && Access::Changed(**array).HasHandlers()) {
                auto& items = Access::Items(**array);
                for (std::size_t i = 0; i < items.size(); ++i)
                    if (items[i].get() == record) Access::Changed(**array).Invoke(i, *record);
            }
        }
        // Fires once per touched record, however many of its fields the patch set.
        Access::AnyChange(*record).Invoke();
    }
}

} // namespace Brindlecove::Rooms::Detail
