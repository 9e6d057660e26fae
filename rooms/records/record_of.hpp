// SPDX-License-Identifier: MIT
#pragma once

#include "rooms/records/collections.hpp"
#include "rooms/records/record.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

namespace Brindlecove::Rooms {

// One entry of a record class's Fields(): the field's name, its storage and
// its event. The position in Fields() is the field's number on the wire.
template <class C, class S, class E>
struct Field {
    std::string_view name;
    S C::*storage;
    E C::*event;
};
template <class C, class S, class E>
Field(const char*, S C::*, E C::*) -> Field<C, S, E>;

// Storage type -> the value type handlers see, and the wire type.
template <class S>
struct FieldTraits;
template <>
struct FieldTraits<Text> {
    using Value = Text;
    static constexpr WireType type = WireType::String;
};
template <>
struct FieldTraits<std::int8_t> {
    using Value = std::int8_t;
    static constexpr WireType type = WireType::Int8;
};
template <>
struct FieldTraits<std::uint16_t> {
    using Value = std::uint16_t;
    static constexpr WireType type = WireType::UInt16;
};
template <>
struct FieldTraits<float> {
    using Value = float;
    static constexpr WireType type = WireType::Float32;
};
template <>
struct FieldTraits<bool> {
    using Value = bool;
    static constexpr WireType type = WireType::Boolean;
};
template <class R>
struct FieldTraits<Ref<R>> {
    using Value = R*;
    static constexpr WireType type = WireType::Ref;
};
template <class R>
struct FieldTraits<MapOf<R>> {
    using Value = MapOf<R>*;
    static constexpr WireType type = WireType::Map;
};
template <class R>
struct FieldTraits<ArrayOf<R>> {
    using Value = ArrayOf<R>*;
    static constexpr WireType type = WireType::Array;
};
template <>
struct FieldTraits<StringArray> {
    using Value = StringArray*;
    static constexpr WireType type = WireType::StringArray;
};

namespace Detail {
// Server-side setters refuse values no client would accept: non-finite
// floats, texts longer than kMaxTextBytes or not UTF-8 (std::invalid_argument).
void CheckValue(const Text& value);
void CheckValue(float value);
inline void CheckValue(std::int8_t) noexcept {}
inline void CheckValue(std::uint16_t) noexcept {}
inline void CheckValue(bool) noexcept {}

[[nodiscard]] bool SameValue(float a, float b) noexcept;
[[nodiscard]] inline bool SameValue(const Text& a, const Text& b) noexcept { return a == b; }
[[nodiscard]] inline bool SameValue(std::int8_t a, std::int8_t b) noexcept { return a == b; }
[[nodiscard]] inline bool SameValue(std::uint16_t a, std::uint16_t b) noexcept { return a == b; }
[[nodiscard]] inline bool SameValue(bool a, bool b) noexcept { return a == b; }

[[nodiscard]] inline bool IsDefault(const Text& v) noexcept { return !v.has_value(); }
[[nodiscard]] inline bool IsDefault(std::int8_t v) noexcept { return v == 0; }
[[nodiscard]] inline bool IsDefault(std::uint16_t v) noexcept { return v == 0; }
[[nodiscard]] inline bool IsDefault(float v) noexcept { return v == 0.0f; }
[[nodiscard]] inline bool IsDefault(bool v) noexcept { return !v; }

// The storage type and the class of a pointer to a data member.
template <class P>
struct MemberOf {
    static constexpr bool valid = false;
};
template <class C, class S>
struct MemberOf<S C::*> {
    static constexpr bool valid = std::is_member_object_pointer_v<S C::*>;
    using Class = C;
    using Storage = S;
};

template <auto M, class F>
constexpr bool IsStorageOf(const F& field) noexcept {
    if constexpr (std::is_same_v<decltype(field.storage), decltype(M)>)
        return field.storage == M;
    else
        return false;
}

template <class S>
inline constexpr bool kIsChild = FieldTraits<S>::type == WireType::Ref || FieldTraits<S>::type == WireType::Map ||
                                 FieldTraits<S>::type == WireType::Array ||
                                 FieldTraits<S>::type == WireType::StringArray;
} // namespace Detail

// The per-field interface, written once. A record class D derives from
// RecordOf<D>, lists its fields in a private static Fields() (befriending
// RecordOf<D>) and declares its named accessors with the helpers below,
// which name a field by its storage member (`Get<&D::_solved>()`): the field
// number is looked up in Fields() at compile time, so two fields can never be
// confused by a miscounted position.
template <class D>
class RecordOf : public Record {
public:
    [[nodiscard]] const ClassInfo& Info() const noexcept override;
    // Ids a fresh D takes (ClassInfo::layoutSize).
    static constexpr std::uint32_t LayoutSize() noexcept;

    // The field number (position in Fields()) of the field stored in member
    // M; does not compile for a member that is not listed exactly once.
    template <auto M>
    [[nodiscard]] static constexpr std::size_t FieldNumber() noexcept;

    // For tools that describe the schema (docs/state-schema.md): calls
    // visit(number, name, storage) for every field in number order, with
    // `number` a std::integral_constant and `storage` a pointer to the field's
    // storage member as const.
    template <class Visit>
    static constexpr void ForEachField(Visit&& visit);

protected:
    RecordOf() = default;

    // Scalar fields: the stored value.
    template <auto M>
    [[nodiscard]] const typename Detail::MemberOf<decltype(M)>::Storage& Get() const noexcept {
        using S = typename Detail::MemberOf<decltype(M)>::Storage;
        static_assert(!Detail::kIsChild<S>, "Get<> reads a scalar field; use Child<> for ref, map and array fields");
        return static_cast<const D&>(*this).*(Def<FieldNumber<M>()>().storage);
    }

    // Child fields: the child record (ref) or the collection (map, array).
    template <auto M>
    [[nodiscard]] auto& Child() const noexcept {
        using S = typename Detail::MemberOf<decltype(M)>::Storage;
        static_assert(Detail::kIsChild<S>, "Child<> reads a ref, map or array field; use Get<> for scalars");
        auto& storage = const_cast<D&>(static_cast<const D&>(*this)).*(Def<FieldNumber<M>()>().storage);
        if constexpr (FieldTraits<S>::type == WireType::Ref)
            return *storage;
        else
            return storage;
    }

    // Server side: stores a scalar and records the change when it differs
    // (floats compare by their bits).
    template <auto M, class V>
    void Set(V&& value) {
        constexpr std::size_t index = FieldNumber<M>();
        using S = StorageOf<index>;
        static_assert(!Detail::kIsChild<S>, "Set<> stores a scalar field; use SetChild<> for a ref field");
        S next(std::forward<V>(value));
        Detail::CheckValue(next);
        auto& storage = static_cast<D&>(*this).*(Def<index>().storage);
        if (Detail::SameValue(storage, next)) return;
        storage = std::move(next);
        MarkChanged(index);
    }

    // Server side: replaces a ref child with `next` (a new record of its class).
    template <auto M, class R>
    void SetChild(std::unique_ptr<R> next) {
        constexpr std::size_t index = FieldNumber<M>();
        static_assert(std::is_same_v<StorageOf<index>, Ref<R>>, "SetChild<> takes a record of the ref field's class");
        ReplaceChild(index, static_cast<D&>(*this).*(Def<index>().storage), std::move(next));
    }

    // On<Field>Change: registers `handler`; with `immediate`, calls it at once
    // with (current, default) unless the field is at its default.
    template <auto M>
    using HandlerOf = ChangeHandler<typename FieldTraits<typename Detail::MemberOf<decltype(M)>::Storage>::Value>;
    template <auto M>
    UnsubscribeAction Subscribe(HandlerOf<M> handler, bool immediate) {
        constexpr std::size_t index = FieldNumber<M>();
        using Value = ValueOf<index>;
        auto& self = static_cast<D&>(*this);
        auto& event = self.*(Def<index>().event);
        auto& storage = self.*(Def<index>().storage);
        constexpr WireType type = FieldTraits<StorageOf<index>>::type;
        if constexpr (type == WireType::Ref) {
            const Value current = &*storage;
            return SubscribeField<Value>(event, Def<index>().name, std::move(handler), immediate, current, false);
        } else if constexpr (type == WireType::Map || type == WireType::Array || type == WireType::StringArray) {
            const Value current = &storage;
            return SubscribeField<Value>(event, Def<index>().name, std::move(handler), immediate, current, false);
        } else {
            return SubscribeField<Value>(event, Def<index>().name, std::move(handler), immediate, storage,
                                         Detail::IsDefault(storage));
        }
    }

private:
    template <std::size_t I>
    static constexpr auto Def() noexcept {
        return std::get<I>(D::Fields());
    }
    template <std::size_t I>
    using StorageOf = std::remove_cvref_t<decltype(std::declval<D&>().*(Def<I>().storage))>;
    template <std::size_t I>
    using ValueOf = typename FieldTraits<StorageOf<I>>::Value;

    FieldSlot Slot(std::size_t index) noexcept override;
    void Dispatch(std::size_t index, const FieldValue& current, const FieldValue& previous) override;
    [[nodiscard]] bool FieldHasHandlers(std::size_t index) const noexcept override;
};

template <class D>
template <auto M>
constexpr std::size_t RecordOf<D>::FieldNumber() noexcept {
    using Member = Detail::MemberOf<decltype(M)>;
    static_assert(Member::valid, "name a record field by its storage member, e.g. Get<&D::_solved>()");
    if constexpr (Member::valid) {
        static_assert(std::is_same_v<typename Member::Class, D>, "the storage member belongs to another record class");
        constexpr auto found = []<std::size_t... I>(std::index_sequence<I...>) {
            std::size_t number = 0;
            std::size_t matches = 0;
            ((Detail::IsStorageOf<M>(std::get<I>(D::Fields())) ? (number = I, ++matches) : matches), ...);
            return std::pair{number, matches};
        }(std::make_index_sequence<std::tuple_size_v<decltype(D::Fields())>>{});
        static_assert(found.second != 0, "this member is not a field listed in the record's Fields()");
        static_assert(found.second < 2, "this member is listed more than once in the record's Fields()");
        return found.first;
    } else {
        return 0;
    }
}

template <class D>
template <class Visit>
constexpr void RecordOf<D>::ForEachField(Visit&& visit) {
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        (visit(std::integral_constant<std::size_t, I>{}, Def<I>().name,
               static_cast<const StorageOf<I> D::*>(Def<I>().storage)),
         ...);
    }(std::make_index_sequence<std::tuple_size_v<decltype(D::Fields())>>{});
}

} // namespace Brindlecove::Rooms
