// SPDX-License-Identifier: MIT
#pragma once
// Internal to bc_rooms_records: encoding and applying state operations.

#include "rooms/records/tree.hpp"
#include "rooms/records/wire.hpp"

#include <map>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace Brindlecove::Rooms::Detail {

// The storage of scalar field `field` of `record`, whose type in `info` is T's.
template <class T>
[[nodiscard]] T& ScalarAt(Record& record, const ClassInfo& info, std::size_t field) noexcept {
    return *std::launder(reinterpret_cast<T*>(reinterpret_cast<char*>(&record) + info.storageOffsets[field]));
}

[[nodiscard]] constexpr bool IsScalar(WireType type) noexcept {
    return type == WireType::String || type == WireType::Int8 || type == WireType::UInt16 ||
           type == WireType::Float32 || type == WireType::Boolean;
}

// Operations that build `record`'s content on a fresh record of its class.
void EncodeContent(Record& record, Writer& out);
// The tree's change log as one patch.
void EncodeLog(const Tree& tree, Writer& out);

// A change handler call waiting for the end of the patch.
struct PendingEvent {
    enum class Kind : std::uint8_t { Field, Added, Removed, TextAdded, TextRemoved, TextChanged };
    Kind kind;
    Record* owner;
    std::uint8_t field;
    FieldValue now;
    FieldValue before;
    std::string key{}; // map entries
    std::size_t index = 0;
    Record* entry = nullptr;
    std::string text{};
};

// Applies one patch or full state to a tree: every operation is checked as
// it is read; on the first bad one the tree is put back as it was.
class Applier {
public:
    // `collect` false for a staging tree, whose handlers never run.
    Applier(Tree& tree, bool collect);
    Applier(const Applier&) = delete;
    Applier& operator=(const Applier&) = delete;
    ~Applier();

    // True when every operation was well formed; otherwise the tree is back
    // to its state before the call and Error() says why.
    [[nodiscard]] bool Apply(std::span<const std::uint8_t> bytes);
    [[nodiscard]] std::string_view Error() const noexcept { return _error; }

    // Makes `live` (the tree's records) equal to `staged`, keeping the live
    // records and queueing the handlers of what changed.
    void Reconcile(Record& live, Record& staged);

    // Runs the queued handlers: field, collection, then entry-changed and
    // any-field handlers once per touched record. Removed records stay alive
    // until this returns.
    void Dispatch();

private:
    struct ScalarUndo;
    struct TextUndo;
    struct StructUndo;

    bool Fail(std::string_view why) noexcept {
        _error = why;
        return false;
    }
    bool Op(Reader& in);
    bool SetScalar(Record& record, const ClassInfo& info, std::uint8_t field, Reader& in);
    bool RefOp(Record& record, std::uint8_t field, RefBase& ref, Reader& in);
    bool MapOp(Record& record, std::uint8_t field, MapBase& map, OpKind kind, Reader& in);
    bool ArrayOp(Record& record, std::uint8_t field, ArrayBase& array, OpKind kind, Reader& in);
    bool TextsOp(Record& record, std::uint8_t field, StringArray& texts, OpKind kind, Reader& in);
    bool PlaceNew(Record& owner, std::uint8_t field, Record& child, std::uint32_t base);
    void MarkNew(Record& record) noexcept;
    void Undo() noexcept;
    [[nodiscard]] bool Interesting(const Record& record) const noexcept;
    void Touch(Record& record);
    void Queue(PendingEvent event) { _events.push_back(std::move(event)); }
    template <class T>
    void QueueField(Record& record, std::uint8_t field, const T& now, const T& before);

    Tree& _tree;
    bool _collect;
    std::uint32_t _serial;
    std::string_view _error;
    std::vector<ScalarUndo> _scalarUndo;
    std::vector<TextUndo> _textUndo;
    std::vector<StructUndo> _structUndo;
    std::vector<PendingEvent> _events;
    std::vector<Record*> _touched;
    std::vector<std::unique_ptr<Record>> _graveyard;
    // Ids taken by records new in this patch: [first, last] by first.
    std::map<std::uint32_t, std::uint32_t> _newBlocks;
    std::uint32_t _highWaterAtStart;
    const Record* _lastRecord = nullptr;
    const ClassInfo* _lastInfo = nullptr;
    mutable const Record* _lastAsked = nullptr;
    mutable bool _lastInteresting = false;
};

} // namespace Brindlecove::Rooms::Detail
