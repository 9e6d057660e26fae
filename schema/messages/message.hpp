// SPDX-License-Identifier: MIT
#pragma once

#include "rooms/protocol/payload.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <tuple>
#include <type_traits>

// How a message is declared once for both sides: one small struct per message
// with its name, description and flags as constants and a member list of
// (pointer to member, metadata). The client encodes the struct; the server
// builds its validation table from the metadata and decodes the struct after
// the table accepted the payload.
namespace Brindlecove::Schema::Messages {

enum class MemberType : std::uint8_t {
    Int,         // an integer within [min, max]
    Float,       // a finite number within [min, max]; an integer is accepted
    Bool,
    Text,        // valid UTF-8 without control characters, at most maxLength bytes (display: see DisplayText)
    Enum,        // a text that is one of the names
    DecimalText, // a text holding a decimal integer within [min, max]
};

// A level-data value that a bound or an enum's names stand for, resolved with
// the level's data when the server builds its table (and when docs are
// written). DataSourceText says where each comes from.
enum class DataSource : std::uint8_t {
    None,
    WalkieTalkieMaxChange,
    WaterIndexLength,
    WaterRotationMin,
    WaterRotationMax,
    WaterPositionMin,
    WaterPositionMax,
    WaterPlatformSpan,
    CatMouseLastArrow,
    CatMouseMaxTileIndex,
    CatMouseMaxLevel,
    SliderLastBrick,
    PipesLastValve,
    PipesLastPortal,
    PipesColors,
    // Room-bound members: which detective's room holds each value.
    PipesGoalRooms,
    CatMouseArrowRooms,
    FinalDeviceArmRooms,
};

struct Bound {
    double value = 0;
    DataSource source = DataSource::None;
    bool negated = false; // -value of the source

    [[nodiscard]] constexpr bool FromData() const noexcept { return source != DataSource::None; }
};

[[nodiscard]] constexpr Bound Fixed(double value) noexcept { return Bound{value}; }
[[nodiscard]] constexpr Bound Data(DataSource source) noexcept { return Bound{0, source, false}; }
[[nodiscard]] constexpr Bound MinusData(DataSource source) noexcept { return Bound{0, source, true}; }

// Which side a side flag names; the server checks it against the sender's
// own detective, and the client's generic sender fills it.
enum class Side : std::uint8_t { None, TrueMeansAlly };

// Texts and enum names are short identifiers unless a member says otherwise.
inline constexpr std::size_t DefaultTextLength = 64;

struct MemberInfo {
    std::string_view key;
    MemberType type = MemberType::Int;
    Bound min{}, max{};
    Bound maxLength = Fixed(DefaultTextLength);
    std::span<const std::string_view> names{};   // Enum with fixed names
    DataSource namesSource = DataSource::None;   // Enum whose names are level data
    bool optional = false;
    Side side = Side::None;
    // Room-bound: what the member names stands in one detective's room (the
    // level data says whose for each value), and only that detective may
    // report or move it.
    DataSource rooms = DataSource::None;
    // A text the partner's screen shows (a name): no direction overrides or
    // isolates and no zero-width characters either.
    bool display = false;
};

// Who may send a message beyond any seated member of the room.
struct MessageFlags {
    bool hostOnly = false;    // the lobby's host alone
    bool development = false; // accepted only by a server started for development
};

struct MessageDescriptor {
    std::string_view name;
    std::string_view description;
    MessageFlags flags;
    std::span<const MemberInfo> members;
};

template <class M, class T>
struct Member {
    T M::*field;
    MemberInfo info;
};

// Member builders, so a member list reads like the message. Field types:
// Int int (std::optional<int> when optional), Float double, Bool bool, Text,
// Enum and DecimalText std::string_view.
template <class M>
[[nodiscard]] constexpr Member<M, int> Int(int M::*field, std::string_view key, Bound min, Bound max) noexcept
{
    return {field, MemberInfo{.key = key, .type = MemberType::Int, .min = min, .max = max}};
}
template <class M>
[[nodiscard]] constexpr Member<M, std::optional<int>> OptionalInt(std::optional<int> M::*field, std::string_view key,
                                                                  Bound min, Bound max) noexcept
{
    return {field, MemberInfo{.key = key, .type = MemberType::Int, .min = min, .max = max, .optional = true}};
}
template <class M>
[[nodiscard]] constexpr Member<M, double> Float(double M::*field, std::string_view key, Bound min, Bound max) noexcept
{
    return {field, MemberInfo{.key = key, .type = MemberType::Float, .min = min, .max = max}};
}
template <class M>
[[nodiscard]] constexpr Member<M, bool> Bool(bool M::*field, std::string_view key) noexcept
{
    return {field, MemberInfo{.key = key, .type = MemberType::Bool}};
}
// True means the sender is Ally.
template <class M>
[[nodiscard]] constexpr Member<M, bool> SideFlag(bool M::*field, std::string_view key) noexcept
{
    return {field, MemberInfo{.key = key, .type = MemberType::Bool, .side = Side::TrueMeansAlly}};
}
template <class M>
[[nodiscard]] constexpr Member<M, std::string_view> Text(std::string_view M::*field, std::string_view key,
                                                         Bound maxLength = Fixed(DefaultTextLength)) noexcept
{
    return {field, MemberInfo{.key = key, .type = MemberType::Text, .maxLength = maxLength}};
}
template <class M>
[[nodiscard]] constexpr Member<M, std::string_view> DisplayText(std::string_view M::*field, std::string_view key,
                                                                Bound maxLength = Fixed(DefaultTextLength)) noexcept
{
    return {field, MemberInfo{.key = key, .type = MemberType::Text, .maxLength = maxLength, .display = true}};
}
template <class M, std::size_t N>
[[nodiscard]] constexpr Member<M, std::string_view> Enum(std::string_view M::*field, std::string_view key,
                                                         const std::array<std::string_view, N>& names) noexcept
{
    return {field, MemberInfo{.key = key, .type = MemberType::Enum, .names = names}};
}
template <class M>
[[nodiscard]] constexpr Member<M, std::string_view> DataEnum(std::string_view M::*field, std::string_view key,
                                                             DataSource names) noexcept
{
    return {field, MemberInfo{.key = key, .type = MemberType::Enum, .namesSource = names}};
}
template <class M>
[[nodiscard]] constexpr Member<M, std::string_view> DecimalText(std::string_view M::*field, std::string_view key,
                                                                Bound min, Bound max) noexcept
{
    return {field, MemberInfo{.key = key, .type = MemberType::DecimalText, .min = min, .max = max}};
}

// The member names a thing in one detective's room; rooms is the level data
// that says whose room holds each of its values.
template <class M, class T>
[[nodiscard]] constexpr Member<M, T> RoomBound(Member<M, T> member, DataSource rooms) noexcept
{
    member.info.rooms = rooms;
    return member;
}

// A message without members.
struct NoMembers {
    static constexpr std::tuple<> Members() noexcept { return {}; }
};

template <class M>
[[nodiscard]] constexpr MessageFlags FlagsOf() noexcept
{
    if constexpr (requires { M::Flags; }) {
        return M::Flags;
    } else {
        return {};
    }
}

template <class M>
inline constexpr auto MemberInfosOf =
    std::apply([](const auto&... m) { return std::array<MemberInfo, sizeof...(m)>{m.info...}; }, M::Members());

template <class M>
[[nodiscard]] constexpr MessageDescriptor DescriptorOf() noexcept
{
    return {M::Name, M::Description, FlagsOf<M>(), MemberInfosOf<M>};
}

template <class... M>
struct MessageList {
    static constexpr std::size_t Size = sizeof...(M);
};

template <class... M>
[[nodiscard]] constexpr std::array<MessageDescriptor, sizeof...(M)> DescriptorsOf(MessageList<M...>) noexcept
{
    return {DescriptorOf<M>()...};
}

namespace Detail {

template <class T>
void Put(Rooms::Payload& payload, std::string_view key, const T& value)
{
    if constexpr (std::is_same_v<T, std::optional<int>>) {
        if (value) payload.Set(std::string(key), *value);
    } else {
        payload.Set(std::string(key), value);
    }
}

template <class T>
[[nodiscard]] bool Take(const Rooms::Payload& payload, const MemberInfo& info, T& out)
{
    if constexpr (std::is_same_v<T, int> || std::is_same_v<T, std::optional<int>>) {
        const auto v = payload.GetInt(info.key);
        if (!v) return std::is_same_v<T, std::optional<int>> && !payload.Has(info.key);
        out = static_cast<int>(*v);
        return true;
    } else if constexpr (std::is_same_v<T, double>) {
        const auto v = payload.GetFloat(info.key);
        if (v) out = *v;
        return v.has_value();
    } else if constexpr (std::is_same_v<T, bool>) {
        const auto v = payload.GetBool(info.key);
        if (v) out = *v;
        return v.has_value();
    } else {
        static_assert(std::is_same_v<T, std::string_view>, "a member field is int, double, bool or text");
        const auto v = payload.GetText(info.key);
        if (v) out = *v;
        return v.has_value();
    }
}

template <class M, class T>
void PutMember(Rooms::Payload& payload, const M& message, const Member<M, T>& member, std::optional<bool> senderIsAlly)
{
    if constexpr (std::is_same_v<T, bool>) {
        if (member.info.side == Side::TrueMeansAlly && senderIsAlly) {
            Put(payload, member.info.key, *senderIsAlly);
            return;
        }
    }
    Put(payload, member.info.key, message.*(member.field));
}

} // namespace Detail

// The payload of a message. With senderIsAlly, every side flag takes it (the
// flag names the sender's own side); without, the struct's value travels.
template <class M>
[[nodiscard]] Rooms::Payload Encode(const M& message, std::optional<bool> senderIsAlly = std::nullopt)
{
    Rooms::Payload payload;
    std::apply([&](const auto&... m) { (Detail::PutMember(payload, message, m, senderIsAlly), ...); }, M::Members());
    return payload;
}

// The message a payload holds, or nullopt when a member is missing or of
// another type. Ranges are the server table's business: decode after it
// accepted the payload. Text members point into the payload.
template <class M>
[[nodiscard]] std::optional<M> Decode(const Rooms::Payload& payload)
{
    M message{};
    bool ok = true;
    std::apply([&](const auto&... m) { ((ok = ok && Detail::Take(payload, m.info, message.*(m.field))), ...); },
               M::Members());
    if (!ok) return std::nullopt;
    return message;
}

} // namespace Brindlecove::Schema::Messages
