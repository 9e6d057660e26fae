// SPDX-License-Identifier: MIT
#include "rooms/records/codec.hpp"

#include <bit>
#include <cassert>

namespace Brindlecove::Rooms::Detail {

namespace {

// Writes record state to a Writer as a run of operations, by one of two routes. EncodeContent
// walks what a record holds now, going down into its children, while EncodeLog replays a tree's
// change log and calls EncodeContent for a child that an entry put in place. Both hand scalar
// fields to EncodeScalar, whose flag separates them: content leaves out default values, the log
// does not. Scalar values and child content are read at encoding time, while keys, indices, ids
// and string items come from the log entries.
void EncodeScalar(Record& record, const ClassInfo& info, std::uint32_t id, std::size_t field, Writer& out,
                  bool onlyIfSet) {
    // The case picks the type for ScalarAt, which reinterprets raw storage, so each WireType must
    // stay paired with the type its field is stored as. IsScalar lists the same five types.
    switch (info.types[field]) {
    case WireType::String: {
        const Text& text = ScalarAt<Text>(record, info, field);
        if (onlyIfSet && !text) return;
        out.Op(id, field, OpKind::Set);
        out.TextValue(text);
        break;
    }
    case WireType::Int8: {
        const std::int8_t v = ScalarAt<std::int8_t>(record, info, field);
        if (onlyIfSet && v == 0) return;
        out.Op(id, field, OpKind::Set);
        // The cast keeps the bit pattern: -1 travels as 255.
        out.Byte(static_cast<std::uint8_t>(v));
        break;
    }
    case WireType::UInt16: {
        const std::uint16_t v = ScalarAt<std::uint16_t>(record, info, field);
        if (onlyIfSet && v == 0) return;
        out.Op(id, field, OpKind::Set);
        out.U16(v);
        break;
    }
    case WireType::Float32: {
        const float v = ScalarAt<float>(record, info, field);
        // By bits: -0.0 is not the default and must travel.
        if (onlyIfSet && std::bit_cast<std::uint32_t>(v) == 0) return;
        out.Op(id, field, OpKind::Set);
        out.F32(v);
        break;
    }
    case WireType::Boolean: {
        const bool v = ScalarAt<bool>(record, info, field);
        if (onlyIfSet && !v) return;
        out.Op(id, field, OpKind::Set);
        out.Byte(v ? 1 : 0);
        break;
    }
    // EncodeContent filters with IsScalar first. With asserts compiled out, a child field that
    // gets here writes nothing.
    default:
        assert(false && "EncodeScalar on a child field");
        break;
    }
}

} // namespace

// Works in field order and recurses. Since defaults are skipped, a target that already held other
// values would keep them.
void EncodeContent(Record& record, Writer& out) {
    const ClassInfo& info = record.Info();
    const std::uint32_t id = record.RecordId();
    for (std::size_t i = 0; i < info.types.size(); ++i) {
        if (IsScalar(info.types[i])) {
            EncodeScalar(record, info, id, i, out, true);
            continue;
        }
        const FieldSlot slot = Access::Slot(record, i);
        if (auto* ref = std::get_if<RefBase*>(&slot)) {
            Record& child = *Access::Child(**ref);
            // A child that is not where a fresh parent's layout puts it was
            // replaced after its parent was created.
            if (child.RecordId() != id + info.refOffsets[i]) {
                // With id 10 and an offset of 2, a child with id 12 needs no Set, while one with
                // id 30 is announced as 30.
                out.Op(id, i, OpKind::Set);
                out.Varint(child.RecordId());
            }
            // Runs in both cases, as a child still in its original place may hold values that are
            // not defaults.
            EncodeContent(child, out);
        } else if (auto* map = std::get_if<MapBase*>(&slot)) {
            for (auto& entry : Access::Entries(**map)) {
                out.Op(id, i, OpKind::Put);
                out.Str(entry.key);
                // An entry's id has no layout offset to follow from, so it is written for each
                // one.
                out.Varint(entry.record->RecordId());
                EncodeContent(*entry.record, out);
            }
        } else if (auto* array = std::get_if<ArrayBase*>(&slot)) {
            auto& items = Access::Items(**array);
            for (std::size_t n = 0; n < items.size(); ++n) {
                out.Op(id, i, OpKind::Put);
                // Indices rise from 0, so each equals the number of items already written. An
                // empty array writes nothing.
                out.Varint(static_cast<std::uint32_t>(n));
                out.Varint(items[n]->RecordId());
                EncodeContent(*items[n], out);
            }
        } else if (auto* texts = std::get_if<StringArray*>(&slot)) {
            auto& items = Access::Items(**texts);
            for (std::size_t n = 0; n < items.size(); ++n) {
                out.Op(id, i, OpKind::Put);
                out.Varint(static_cast<std::uint32_t>(n));
                out.Str(items[n]);
            }
        }
    }
}

void EncodeLog(const Tree& tree, Writer& out) {
    using Kind = LogEntry::Kind;
    const Record* lastOwner = nullptr;
    const ClassInfo* info = nullptr;
    for (const LogEntry& e : tree.LogEntries()) {
        Record* owner = tree.Find(e.owner);
        if (!owner) continue; // removed later in the same round; its removal is in the log
        // A new child that a later entry of the round removed again travels
        // empty: the removal that follows needs it to exist.
        auto child = [&]() -> Record* {
            Record* r = tree.Find(e.child);
            // Matching the id is not enough: the record must still hang under this owner, or its
            // content would be written in the wrong place.
            return r && Access::Parent(*r) == owner ? r : nullptr;
        };
        switch (e.kind) {
        case Kind::Scalar:
            // A record's fields are mostly set together: one virtual call for them.
            if (owner != lastOwner) {
                // Five scalar entries in a row for one owner call Info() once. The first scalar
                // entry fills info, because owner is not null here.
                lastOwner = owner;
                info = &owner->Info();
            }
            // Passes false so that a field changed from 5 back to 0 still sends its 0.
            EncodeScalar(*owner, *info, e.owner, e.field, out, false);
            break;
        case Kind::RefReplace:
            out.Op(e.owner, e.field, OpKind::Set);
            out.Varint(e.child);
            if (Record* r = child()) EncodeContent(*r, out);
            break;
        case Kind::MapPut:
            out.Op(e.owner, e.field, OpKind::Put);
            out.Str(e.text);
            out.Varint(e.child);
            if (Record* r = child()) EncodeContent(*r, out);
            break;
        case Kind::MapRemove:
            out.Op(e.owner, e.field, OpKind::Remove);
            out.Str(e.text);
            break;
        case Kind::ArrayPut:
            out.Op(e.owner, e.field, OpKind::Put);
            out.Varint(e.index);
            out.Varint(e.child);
            if (Record* r = child()) EncodeContent(*r, out);
            break;
        case Kind::ArrayTruncate:
            out.Op(e.owner, e.field, OpKind::Remove);
            // The index is the new length, not an item: cutting five items to two writes 2.
            out.Varint(e.index);
            break;
        case Kind::TextPut:
            out.Op(e.owner, e.field, OpKind::Put);
            out.Varint(e.index);
            out.Str(e.text);
            break;
        }
    }
}

} // namespace Brindlecove::Rooms::Detail
