// SPDX-License-Identifier: MIT
#include "server/protocol/message_table.hpp"

#include "rooms/protocol/payload.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace Brindlecove::Server {

namespace {

// The key comes from the definition and the value sent is left out, so the detail carries no text
// of the sender's: member "level" is missing.
std::string Describe(const MemberDefinition& m, std::string_view why)
{
    return "member \"" + m.key + "\" " + std::string(why);
}

// Takes one sequence per turn: the lead byte gives the count of continuation bytes and the top
// bits, and each continuation byte adds six more. E2 82 AC starts at 2, becomes 0x82, then 0x20AC.
// An empty text is valid.
bool ValidUtf8(std::string_view text) noexcept
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t extra = 0;
        std::uint32_t point = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            point = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            point = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            point = c & 0x07;
        } else {
            // A continuation byte (80..BF) where a lead byte belongs, or F8..FF, which start no
            // sequence.
            return false;
        }
        // The last continuation byte sits at i + extra, so this keeps the reads below inside the
        // text. E2 82 alone has i = 0, extra = 2 and size 2, and is refused.
        if (i + extra >= text.size()) return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            point = (point << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and points past U+10FFFF.
        static constexpr std::uint32_t Smallest[] = {0, 0x80, 0x800, 0x10000};
        // extra is 1 to 3 here, since ASCII bytes went round the loop above. C0 AF decodes to
        // 0x2F, below the 0x80 a two-byte form must reach, so it is refused.
        if (point < Smallest[extra] || (point >= 0xD800 && point <= 0xDFFF) || point > 0x10FFFF) return false;
        i += extra + 1;
    }
    return true;
}

// Tests presence, then the kind, then the limits of that kind; the first failure is the one
// reported, and nullopt means the member is accepted.
std::optional<Refusal> CheckMember(const MemberDefinition& m, const Rooms::Payload& payload,
                                   std::optional<bool> senderIsAlly)
{
    if (!payload.Has(m.key)) {
        // An absent optional member passes without the side check too, as there is no value to
        // compare.
        if (m.optional) return std::nullopt;
        return Refusal{RefusalReason::BadPayload, Describe(m, "is missing")};
    }
    switch (m.kind) {
    case MemberKind::Int: {
        const auto v = payload.GetInt(m.key);
        if (!v) return Refusal{RefusalReason::BadPayload, Describe(m, "is not an integer")};
        // The bounds are doubles shared by the number kinds, so the integer is converted to
        // compare. Both ends are allowed values.
        if (static_cast<double>(*v) < m.min || static_cast<double>(*v) > m.max)
            return Refusal{RefusalReason::BadPayload, Describe(m, "is out of range")};
        return std::nullopt;
    }
    case MemberKind::Float: {
        const auto v = payload.GetFloat(m.key);
        if (!v) return Refusal{RefusalReason::BadPayload, Describe(m, "is not a number")};
        // Must come before the range test: NaN compares false with both bounds and would pass it.
        if (!std::isfinite(*v)) return Refusal{RefusalReason::BadPayload, Describe(m, "is not finite")};
        if (*v < m.min || *v > m.max) return Refusal{RefusalReason::BadPayload, Describe(m, "is out of range")};
        return std::nullopt;
    }
    case MemberKind::Bool: {
        const auto v = payload.GetBool(m.key);
        if (!v) return Refusal{RefusalReason::BadPayload, Describe(m, "is not a bool")};
        if (m.side == SideFlag::TrueMeansAlly) {
            // Without a detective there is no side to compare with, so either value is refused.
            // With one, Ally's sender must send true and the other sender false.
            if (!senderIsAlly) return Refusal{RefusalReason::NotAllowed, Describe(m, "needs a detective")};
            if (*v != *senderIsAlly)
                return Refusal{RefusalReason::ForeignSide, Describe(m, "names the other player's side")};
        }
        return std::nullopt;
    }
    case MemberKind::Text: {
        const auto v = payload.GetText(m.key);
        if (!v) return Refusal{RefusalReason::BadPayload, Describe(m, "is not a text")};
        // The length goes first, so the scans below read at most maxLength bytes.
        if (v->size() > m.maxLength) return Refusal{RefusalReason::BadPayload, Describe(m, "is too long")};
        if (!IsCleanText(*v)) {
            return Refusal{RefusalReason::BadPayload, Describe(m, "is not UTF-8 text without control characters")};
        }
        if (m.display && !IsDisplayText(*v)) {
            return Refusal{RefusalReason::BadPayload,
                           Describe(m, "holds a direction override or a zero-width character")};
        }
        // An empty list allows every text that came this far; otherwise the match is exact, case
        // included.
        if (!m.allowed.empty() && std::find(m.allowed.begin(), m.allowed.end(), *v) == m.allowed.end())
            return Refusal{RefusalReason::BadPayload, Describe(m, "is not an allowed value")};
        return std::nullopt;
    }
    case MemberKind::DecimalText: {
        const auto v = payload.GetText(m.key);
        if (!v) return Refusal{RefusalReason::BadPayload, Describe(m, "is not a text")};
        // A longer text is not parsed at all and gets the same refusal as one that is no number.
        // Twelve bytes hold a minus sign and eleven digits.
        const auto n = v->size() <= 12 ? ParseDecimal(*v) : std::nullopt;
        if (!n) return Refusal{RefusalReason::BadPayload, Describe(m, "is not a decimal integer")};
        if (static_cast<double>(*n) < m.min || static_cast<double>(*n) > m.max)
            return Refusal{RefusalReason::BadPayload, Describe(m, "is out of range")};
        return std::nullopt;
    }
    }
    // Each case above returns, so only a kind outside the enum gets here; it is refused rather
    // than passed unchecked.
    return Refusal{RefusalReason::BadPayload, Describe(m, "has an unknown kind")};
}

// The value as the room-bound map spells it.
std::optional<std::string> RoomKey(const MemberDefinition& m, const Rooms::Payload& payload)
{
    switch (m.kind) {
    case MemberKind::Bool: {
        const auto v = payload.GetBool(m.key);
        if (!v) return std::nullopt;
        return std::string(*v ? "true" : "false");
    }
    case MemberKind::Int: {
        const auto v = payload.GetInt(m.key);
        if (!v) return std::nullopt;
        return std::to_string(*v);
    }
    case MemberKind::Text:
    case MemberKind::DecimalText: {
        const auto v = payload.GetText(m.key);
        if (!v) return std::nullopt;
        return std::string(*v);
    }
    // A float has no key in the map, so CheckRoom lets it pass.
    case MemberKind::Float: return std::nullopt;
    }
    return std::nullopt;
}

// Expects CheckMember to have accepted the same member, so that a present value has the right kind
// when RoomKey reads it.
std::optional<Refusal> CheckRoom(const MemberDefinition& m, const Rooms::Payload& payload,
                                 std::optional<bool> senderIsAlly)
{
    if (m.roomIsAlly.empty() || !payload.Has(m.key)) return std::nullopt;
    if (!senderIsAlly) return Refusal{RefusalReason::NotAllowed, Describe(m, "needs a detective")};
    const auto key = RoomKey(m, payload);
    const auto it = key ? m.roomIsAlly.find(*key) : m.roomIsAlly.end();
    // A value the map does not list belongs to no room and passes. With "Circle" mapped to true,
    // Ally's detective may send it and the other gets ForeignSide.
    if (it != m.roomIsAlly.end() && it->second != *senderIsAlly) {
        return Refusal{RefusalReason::ForeignSide, Describe(m, "names what stands in the other detective's room")};
    }
    return std::nullopt;
}

} // namespace

bool IsCleanText(std::string_view text) noexcept
{
    const bool noControl = std::none_of(text.begin(), text.end(), [](char c) {
        // Where char is signed, bytes from 0x80 up are negative and would count as below 0x20
        // without the cast. Tab and newline are refused as well.
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7f;
    });
    if (!noControl || !ValidUtf8(text)) return false;
    // C1 controls U+0080..U+009F: in UTF-8 the lead byte 0xC2 and a second
    // byte 0x80..0x9F.
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        // In valid UTF-8 0xC2 is only ever a lead byte and its next byte is at least 0x80, so the
        // upper bound is enough. C2 85 is refused, C2 A9 passes.
        if (static_cast<unsigned char>(text[i]) == 0xC2 && static_cast<unsigned char>(text[i + 1]) <= 0x9F) return false;
    }
    return true;
}

bool IsDisplayText(std::string_view text) noexcept
{
    if (!IsCleanText(text)) return false;
    // Every point refused lies in U+2000..U+2FFF (E2 80..BF xx) or is U+FEFF
    // (EF BB BF); the text is valid UTF-8, so three bytes follow a lead byte.
    for (std::size_t i = 0; i + 2 < text.size(); ++i) {
        const auto b0 = static_cast<unsigned char>(text[i]);
        const auto b1 = static_cast<unsigned char>(text[i + 1]);
        const auto b2 = static_cast<unsigned char>(text[i + 2]);
        if (b0 == 0xEF && b1 == 0xBB && b2 == 0xBF) return false; // zero-width no-break space
        if (b0 != 0xE2) continue;
        // Lead byte E2 stands for 0x2000 and the other two bytes add six bits each. E2 80 8B gives
        // 0x200B and is refused; E2 82 AC gives 0x20AC and passes.
        const std::uint32_t point = 0x2000u | ((b1 & 0x3Fu) << 6) | (b2 & 0x3Fu);
        const bool zeroWidth = (point >= 0x200B && point <= 0x200D) || point == 0x2060;
        const bool direction = (point >= 0x202A && point <= 0x202E) || (point >= 0x2066 && point <= 0x2069);
        if (zeroWidth || direction) return false;
    }
    return true;
}

std::optional<std::int64_t> ParseDecimal(std::string_view text) noexcept
{
    if (text.empty()) return std::nullopt;
    // One text per number: "07" or "-0" would name the same tile as "7" or
    // "0" to the server and no tile to a board, which reads only this form.
    const std::string_view digits = text.front() == '-' ? text.substr(1) : text;
    // Looks past the sign, so "-07" is refused like "07", while a single "0" passes.
    if (digits.size() > 1 && digits.front() == '0') return std::nullopt;
    // Needs its own test: the digits of "-0" are a lone "0", which the line above accepts.
    if (text == "-0") return std::nullopt;
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character that is no digit, so "1.0" ends early and fails the
    // end test. A lone "-" or a number beyond 64 bits sets ec.
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

void MessageTable::Add(MessageDefinition definition)
{
    // A copy, because the definition keeps its own name when it is moved into the map.
    auto name = definition.name;
    // A second definition under the same name replaces the first.
    _definitions.insert_or_assign(std::move(name), std::move(definition));
}

// The pointer leads into the map and stays valid while other messages are added; adding the same
// name again changes what it points to.
const MessageDefinition* MessageTable::Find(std::string_view name) const noexcept
{
    const auto it = _definitions.find(name);
    return it == _definitions.end() ? nullptr : &it->second;
}

// In sorted order, as the map keeps its keys, not in the order of Add.
std::vector<std::string> MessageTable::Names() const
{
    std::vector<std::string> names;
    names.reserve(_definitions.size());
    for (const auto& [name, definition] : _definitions) names.push_back(name);
    return names;
}

// Members are tested in the order of the definition and the first refusal ends the check, so the
// detail names one member even when several are bad.
std::optional<Refusal> MessageTable::Check(std::string_view name, const Rooms::Payload& payload,
                                           std::optional<bool> senderIsAlly) const
{
    const MessageDefinition* definition = Find(name);
    if (definition == nullptr) return Refusal{RefusalReason::UnknownName, "unknown message"};
    // Members the table does not name are ignored, never applied.
    for (const MemberDefinition& member : definition->members) {
        if (auto refusal = CheckMember(member, payload, senderIsAlly)) return refusal;
        if (auto refusal = CheckRoom(member, payload, senderIsAlly)) return refusal;
    }
    return std::nullopt;
}

MemberDefinition IntMember(std::string key, std::int64_t min, std::int64_t max)
{
    MemberDefinition m;
    m.key = std::move(key);
    m.kind = MemberKind::Int;
    m.min = static_cast<double>(min);
    m.max = static_cast<double>(max);
    return m;
}

MemberDefinition FloatMember(std::string key, double min, double max)
{
    MemberDefinition m;
    m.key = std::move(key);
    m.kind = MemberKind::Float;
    m.min = min;
    m.max = max;
    return m;
}

MemberDefinition BoolMember(std::string key)
{
    MemberDefinition m;
    m.key = std::move(key);
    m.kind = MemberKind::Bool;
    return m;
}

MemberDefinition SideMember(std::string key)
{
    MemberDefinition m = BoolMember(std::move(key));
    m.side = SideFlag::TrueMeansAlly;
    return m;
}

MemberDefinition TextMember(std::string key, std::size_t maxLength)
{
    MemberDefinition m;
    m.key = std::move(key);
    m.kind = MemberKind::Text;
    m.maxLength = maxLength;
    return m;
}

MemberDefinition EnumMember(std::string key, std::vector<std::string> allowed)
{
    // The 64-byte limit is tested before the list, so an allowed name must fit in it.
    MemberDefinition m = TextMember(std::move(key), 64);
    m.allowed = std::move(allowed);
    return m;
}

MemberDefinition DecimalMember(std::string key, std::int64_t min, std::int64_t max)
{
    // Takes the bounds from the integer builder; only the kind differs, which makes CheckMember
    // read a text and parse it.
    MemberDefinition m = IntMember(std::move(key), min, max);
    m.kind = MemberKind::DecimalText;
    return m;
}

// Wraps another builder's result, as in Optional(BoolMember(key)). A value that is present still
// gets the full check.
MemberDefinition Optional(MemberDefinition member)
{
    member.optional = true;
    return member;
}

} // namespace Brindlecove::Server
