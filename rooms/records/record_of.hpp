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
} // namespace Detail

// The per-field interface, written once. A record class D derives from
// RecordOf<D>, lists its fields in a private static Fields() (befriending
// RecordOf<D>) and declares its named accessors with the helpers below.
template <class D>
class RecordOf : public Record {
public:
    [[nodiscard]] const ClassInfo& Info() const noexcept override;
    // Ids a fresh D takes (ClassInfo::layoutSize).
    static constexpr std::uint32_t LayoutSize() noexcept;

protected:
    RecordOf() = default;

    template <std::size_t I>
    static constexpr auto Def() noexcept {
        return std::get<I>(D::Fields());
    }
    template <std::size_t I>
    using StorageOf = std::remove_cvref_t<decltype(std::declval<D&>().*(Def<I>().storage))>;
    template <std::size_t I>
    using ValueOf = typename FieldTraits<StorageOf<I>>::Value;

    // Scalar fields: the stored value.
    template <std::size_t I>
    [[nodiscard]] const StorageOf<I>& Get() const noexcept {
        return static_cast<const D&>(*this).*(Def<I>().storage);
    }

    // Child fields: the child record (ref) or the collection (map, array).
    template <std::size_t I>
    [[nodiscard]] auto& Child() const noexcept {
        auto& storage = const_cast<D&>(static_cast<const D&>(*this)).*(Def<I>().storage);
        if constexpr (FieldTraits<StorageOf<I>>::type == WireType::Ref)
            return *storage;
        else
            return storage;
    }

    // Server side: stores a scalar and records the change when it differs
    // (floats compare by their bits).
    template <std::size_t I, class V>
    void Set(V&& value) {
        StorageOf<I> next(std::forward<V>(value));
        Detail::CheckValue(next);
        auto& storage = static_cast<D&>(*this).*(Def<I>().storage);
        if (Detail::SameValue(storage, next)) return;
        storage = std::move(next);
        MarkChanged(I);
    }

    // Server side: replaces a ref child with `next` (a new record of its class).
    template <std::size_t I, class R>
    void SetChild(std::unique_ptr<R> next) {
        static_assert(std::is_same_v<StorageOf<I>, Ref<R>>);
        ReplaceChild(I, static_cast<D&>(*this).*(Def<I>().storage), std::move(next));
    }

    // On<Field>Change: registers `handler`; with `immediate`, calls it at once
    // with (current, default) unless the field is at its default.
    template <std::size_t I>
    UnsubscribeAction Subscribe(ChangeHandler<ValueOf<I>> handler, bool immediate) {
        auto& self = static_cast<D&>(*this);
        auto& event = self.*(Def<I>().event);
        auto& storage = self.*(Def<I>().storage);
        constexpr WireType type = FieldTraits<StorageOf<I>>::type;
        if constexpr (type == WireType::Ref) {
            const ValueOf<I> current = &*storage;
            return SubscribeField<ValueOf<I>>(event, Def<I>().name, std::move(handler), immediate, current, false);
        } else if constexpr (type == WireType::Map || type == WireType::Array || type == WireType::StringArray) {
            const ValueOf<I> current = &storage;
            return SubscribeField<ValueOf<I>>(event, Def<I>().name, std::move(handler), immediate, current, false);
        } else {
            return SubscribeField<ValueOf<I>>(event, Def<I>().name, std::move(handler), immediate, storage,
                                              Detail::IsDefault(storage));
        }
    }

private:
    FieldSlot Slot(std::size_t index) noexcept override;
    void Dispatch(std::size_t index, const FieldValue& current, const FieldValue& previous) override;
    [[nodiscard]] bool FieldHasHandlers(std::size_t index) const noexcept override;
};

} // namespace Brindlecove::Rooms
