// SPDX-License-Identifier: MIT
#pragma once
// Definitions behind RecordOf<D>; included only by the .cpp that explicitly
// instantiates RecordOf for its record classes.

#include "rooms/records/record_of.hpp"

#include <array>
#include <cassert>
#include <optional>

namespace Brindlecove::Rooms {

namespace Detail {

// Gives code that holds only a Record& access by index to the fields a record class D lists in
// D::Fields(). Info builds the class's static tables, Slot returns a field's storage through
// SlotOf, and Dispatch turns carried values back into handler types with Convert before it invokes
// the field's event. These methods share one numbering, the position in Fields(), so reordering
// that list renumbers the fields. The id offsets in Info and the size from LayoutSize must match
// the order in which Tree::Layout hands out ids: the record first, then its ref children, depth
// first.
template <class S>
FieldSlot SlotOf(S& storage) noexcept {
    if constexpr (FieldTraits<S>::type == WireType::Ref)
        return static_cast<RefBase*>(&storage);
    else if constexpr (FieldTraits<S>::type == WireType::Map)
        return static_cast<MapBase*>(&storage);
    else if constexpr (FieldTraits<S>::type == WireType::Array)
        return static_cast<ArrayBase*>(&storage);
    else
        return &storage;
}

// The carried value as the field's handler type, or nothing when it is of
// another type. A collection is accepted only as the field's own collection.
template <class S>
std::optional<typename FieldTraits<S>::Value> Convert(const FieldValue& value, S& storage) {
    using T = typename FieldTraits<S>::Value;
    constexpr WireType type = FieldTraits<S>::type;
    if constexpr (type == WireType::Ref) {
        const auto* record = std::get_if<Record*>(&value);
        if (!record) return std::nullopt;
        // Null is a value here, not a mismatch: the optional is engaged and holds a null pointer,
        // so Dispatch still calls the handlers.
        if (*record == nullptr) return T{nullptr};
        if (auto* typed = dynamic_cast<T>(*record)) return typed;
        return std::nullopt;
    } else if constexpr (type == WireType::Map || type == WireType::Array) {
        using Base = std::conditional_t<type == WireType::Map, MapBase*, ArrayBase*>;
        const auto* collection = std::get_if<Base>(&value);
        if (!collection) return std::nullopt;
        if (*collection == nullptr) return T{nullptr};
        // Compares addresses, so another collection of the same type is refused; a match returns
        // the typed storage without a downcast.
        if (*collection == static_cast<Base>(&storage)) return &storage;
        return std::nullopt;
    } else if constexpr (type == WireType::StringArray) {
        const auto* collection = std::get_if<StringArray*>(&value);
        if (!collection) return std::nullopt;
        if (*collection == nullptr || *collection == &storage) return *collection;
        return std::nullopt;
    } else {
        // get_if matches the exact alternative and converts nothing, so a number carried in
        // another numeric type gives no value.
        if (const auto* scalar = std::get_if<T>(&value)) return *scalar;
        return std::nullopt;
    }
}

} // namespace Detail

// Number of consecutive ids a field takes inside its owner's block. Zero means the field is not a
// ref; Info relies on that, since a ref child takes at least one id.
template <class S>
constexpr std::uint32_t RefLayoutSize() noexcept {
    if constexpr (FieldTraits<S>::type == WireType::Ref)
        return std::remove_pointer_t<typename FieldTraits<S>::Value>::LayoutSize();
    else
        return 0;
}

// Ids needed by one record together with its nested ref children. Collections add nothing, because
// their entries get blocks of their own when attached. The fold starts at 1 for the record itself,
// so a class without refs has size 1.
template <class D>
constexpr std::uint32_t RecordOf<D>::LayoutSize() noexcept {
    constexpr std::size_t count = std::tuple_size_v<decltype(D::Fields())>;
    return []<std::size_t... I>(std::index_sequence<I...>) {
        return (1u + ... + RefLayoutSize<StorageOf<I>>());
    }(std::make_index_sequence<count>{});
}

template <class D>
const ClassInfo& RecordOf<D>::Info() const noexcept {
    constexpr std::size_t count = std::tuple_size_v<decltype(D::Fields())>;
    // 6 bits of the field byte, and one bit each of the 64-bit dirty mask.
    static_assert(count <= 64, "a record class has at most 64 fields");
    static constexpr auto types = []<std::size_t... I>(std::index_sequence<I...>) {
        return std::array<WireType, count>{FieldTraits<StorageOf<I>>::type...};
    }(std::make_index_sequence<count>{});
    static constexpr auto names = []<std::size_t... I>(std::index_sequence<I...>) {
        return std::array<std::string_view, count>{Def<I>().name...};
    }(std::make_index_sequence<count>{});
    // Distance from the record's id to each ref child's id. With sizes {0, 2, 0, 1} the offsets
    // become {0, 1, 0, 3} and LayoutSize is 4: a record with id 10 has its ref children at 11 and
    // 13, and 12 belongs to the first child's own ref. Zero marks a field that is not a ref, as
    // offset 0 is the record itself.
    static constexpr auto offsets = []<std::size_t... I>(std::index_sequence<I...>) {
        const std::array<std::uint32_t, count> sizes{RefLayoutSize<StorageOf<I>>()...};
        std::array<std::uint32_t, count> result{};
        std::uint32_t next = 1;
        for (std::size_t i = 0; i < count; ++i) {
            if (sizes[i] != 0) {
                result[i] = next;
                next += sizes[i];
            }
        }
        return result;
    }(std::make_index_sequence<count>{});
    // Measured on the first record that asks: every D has the same layout.
    static const auto storage = [this]<std::size_t... I>(std::index_sequence<I...>) {
        const auto& self = static_cast<const D&>(*this);
        // Offsets count from the Record subobject, not from D, so they can be added to a Record*
        // even where the two addresses differ.
        const auto* base = reinterpret_cast<const char*>(static_cast<const Record*>(this));
        return std::array<std::uint32_t, count>{static_cast<std::uint32_t>(
            reinterpret_cast<const char*>(&(self.*(Def<I>().storage))) - base)...};
    }(std::make_index_sequence<count>{});
    static const ClassInfo info{types, names, LayoutSize(), offsets, storage};
    return info;
}


template <class D>
FieldSlot RecordOf<D>::Slot(std::size_t index) noexcept {
    constexpr std::size_t count = std::tuple_size_v<decltype(D::Fields())>;
    // One indirect call per field access: the codec asks for a slot per
    // operation, and a chain of comparisons cost a third of a patch's time.
    using Getter = FieldSlot (*)(D&) noexcept;
    // The lambdas capture nothing, so unary plus turns each into a plain function pointer and the
    // table can be built at compile time.
    static constexpr auto getters = []<std::size_t... I>(std::index_sequence<I...>) {
        return std::array<Getter, count>{
            +[](D& self) noexcept -> FieldSlot { return Detail::SlotOf(self.*(Def<I>().storage)); }...};
    }(std::make_index_sequence<count>{});
    // Callers must pass an index within Fields(); the check is gone when NDEBUG is defined.
    assert(index < count);
    return getters[index](static_cast<D&>(*this));
}

template <class D>
void RecordOf<D>::Dispatch(std::size_t index, const FieldValue& current, const FieldValue& previous) {
    constexpr std::size_t count = std::tuple_size_v<decltype(D::Fields())>;
    auto& self = static_cast<D&>(*this);
    auto run = [&](auto& storage, auto& event) {
        // Leaves before Convert, which may need a dynamic_cast, when nobody listens to the field.
        if (!event.HasHandlers()) return;
        auto now = Detail::Convert(current, storage);
        auto before = Detail::Convert(previous, storage);
        // Tests whether both conversions gave a value, not what the values are: 0, false and null
        // still reach the handlers.
        if (now && before) event.Invoke(*now, *before);
    };
    // The fold stops at the matching field because its branch yields true. An index past the last
    // field matches nothing and does nothing.
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        (void)((index == I ? (run(self.*(Def<I>().storage), self.*(Def<I>().event)), true) : false) || ...);
    }(std::make_index_sequence<count>{});
}

template <class D>
bool RecordOf<D>::FieldHasHandlers(std::size_t index) const noexcept {
    constexpr std::size_t count = std::tuple_size_v<decltype(D::Fields())>;
    const auto& self = static_cast<const D&>(*this);
    // The fold's own result only says that the index matched, so the answer is carried out through
    // this variable; it stays false for an index past the last field.
    bool has = false;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        (void)((index == I ? (has = (self.*(Def<I>().event)).HasHandlers(), true) : false) || ...);
    }(std::make_index_sequence<count>{});
    return has;
}

} // namespace Brindlecove::Rooms
