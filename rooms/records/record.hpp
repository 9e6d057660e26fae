// SPDX-License-Identifier: MIT
#pragma once

#include "rooms/records/change_event.hpp"
#include "rooms/records/field_types.hpp"

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace Brindlecove::Rooms {

namespace Detail {
class Tree;
struct Access;
struct Registry;
} // namespace Detail

// The event of one field: handlers get (current, previous).
template <class T>
using FieldEvent = ChangeEvent<const T&, const T&>;

// What the codec needs to know of a record class: its fields in number order.
struct ClassInfo {
    std::span<const WireType> types;
    std::span<const std::string_view> names;
    // Ids a fresh record of the class takes: itself, then its `ref` children
    // depth first in field order (docs/state-encoding.md, "Record ids").
    std::uint32_t layoutSize = 1;
    // Per field: where a `ref` child sits in that layout (0 for other fields).
    std::span<const std::uint32_t> refOffsets;
    // Per field: bytes from the Record base to the field's storage, the same
    // for every record of the class. The codec reaches scalars through it
    // without a virtual call per operation.
    std::span<const std::uint32_t> storageOffsets{};
};

// Base of every record. A record owns its children; it belongs to at most one
// tree (its root's), which gives it a wire id and, on the server, records its
// changes. Change handlers run only while a patch is applied on the client,
// after the whole patch has been stored.
class Record {
public:
    Record(const Record&) = delete;
    Record& operator=(const Record&) = delete;
    virtual ~Record();

    // The any-field subscription: the handler runs once per applied patch
    // that changed at least one field of this record (child collections count
    // when an entry is added, removed or replaced).
    UnsubscribeAction OnChange(std::function<void()> handler);

    // Runs the handlers of the named field with the carried values converted
    // to the field's type. Unknown names and values of another type are ignored.
    void TriggerFieldChange(const FieldChange& change);

    // The id that patches use for this record; 0 for a root or a record that
    // is not in a tree yet.
    [[nodiscard]] std::uint32_t RecordId() const noexcept { return _id; }
    // How many live per-field subscriptions watch the named field.
    [[nodiscard]] std::size_t WatchedCount(std::string_view field) const noexcept;
    [[nodiscard]] bool HasRegistry() const noexcept { return _registry != nullptr; }

    [[nodiscard]] virtual const ClassInfo& Info() const noexcept = 0;

protected:
    Record() = default;

    // Registers a per-field handler with the immediate rule: an immediate call
    // only when the field is not at its default.
    template <class T>
    UnsubscribeAction SubscribeField(FieldEvent<T>& event, std::string_view name, ChangeHandler<T> handler,
                                     bool immediate, const T& current, bool isDefault) {
        const std::uint64_t token = event.Add(std::move(handler));
        UnsubscribeAction action = Watch(name, [&event, token] { return event.Remove(token); });
        if (immediate && !isDefault) {
            const T previous{};
            event.InvokeOne(token, current, previous);
        }
        return action;
    }

    // Server side: a scalar field was set to a new value.
    void MarkChanged(std::size_t index);
    // Server side: a child field receives a new child record.
    void ReplaceChild(std::size_t index, RefBase& ref, std::unique_ptr<Record> next);

private:
    friend struct Detail::Access;
    friend class RefBase;
    friend class MapBase;
    friend class ArrayBase;
    friend class StringArray;

    virtual FieldSlot Slot(std::size_t index) noexcept = 0;
    // Runs field `index`'s handlers; values of the wrong type are ignored.
    virtual void Dispatch(std::size_t index, const FieldValue& current, const FieldValue& previous) = 0;
    [[nodiscard]] virtual bool FieldHasHandlers(std::size_t index) const noexcept = 0;

    // Watches `name` in the registry; the returned action runs `remove` and,
    // when that removed a handler, stops watching.
    UnsubscribeAction Watch(std::string_view name, std::function<bool()> remove);

    std::shared_ptr<Detail::Registry> _registry;
    ChangeEvent<> _anyChange;
    Detail::Tree* _tree = nullptr;
    Record* _parent = nullptr;
    std::uint32_t _id = 0;
    std::uint32_t _dirtyTick = 0;
    std::uint32_t _freshTick = 0;
    std::uint8_t _parentField = 0;
    std::uint64_t _dirtyMask = 0;
};

// Storage of a `ref` field: always holds a child, created with the parent.
class RefBase {
public:
    RefBase(const RefBase&) = delete;
    RefBase& operator=(const RefBase&) = delete;

    [[nodiscard]] Record& Get() const noexcept { return *_child; }

protected:
    using Factory = std::unique_ptr<Record> (*)();
    explicit RefBase(Factory make) : _make(make), _child(make()) {}

private:
    friend struct Detail::Access;
    Factory _make;
    std::unique_ptr<Record> _child;
};

template <class R>
class Ref final : public RefBase {
public:
    Ref() : RefBase(&Make) {}
    [[nodiscard]] R& operator*() const noexcept { return static_cast<R&>(Get()); }
    [[nodiscard]] R* operator->() const noexcept { return &**this; }

private:
    static std::unique_ptr<Record> Make() { return std::make_unique<R>(); }
};

} // namespace Brindlecove::Rooms
