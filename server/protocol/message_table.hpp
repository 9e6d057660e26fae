// SPDX-License-Identifier: MIT
#pragma once

#include "server/core/metrics.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Brindlecove::Rooms {
class Payload;
}

namespace Brindlecove::Server {

enum class MemberKind : std::uint8_t {
    Int,         // integer member within [min, max]
    Float,       // finite number within [min, max]; an integer member is accepted
    Bool,
    Text,        // at most maxLength bytes; one of allowed when allowed is not empty
    DecimalText, // text holding a decimal integer within [min, max]
};

// Which side a side flag names; checked against the sender's own detective.
enum class SideFlag : std::uint8_t { None, TrueMeansAlly };

struct MemberDefinition {
    std::string key;
    MemberKind kind = MemberKind::Int;
    double min = 0;
    double max = 0;
    std::size_t maxLength = 64;
    std::vector<std::string> allowed;
    bool optional = false;
    SideFlag side = SideFlag::None;
    bool display = false; // Text shown to the partner: IsDisplayText
    // Room-bound: the member's value as text ("true", "2", "Circle") to
    // whether Ally's room holds it; only that room's detective may send it.
    std::map<std::string, bool, std::less<>> roomIsAlly;
};

struct MessageDefinition {
    std::string name;
    std::vector<MemberDefinition> members;
};

struct Refusal {
    RefusalReason reason = RefusalReason::BadPayload;
    std::string detail; // for the log line: which member and why
};

// The table of every message a room type accepts. A message is applied only
// after Check returned no refusal, so the rules never see a bad value.
class MessageTable {
public:
    void Add(MessageDefinition definition);
    [[nodiscard]] const MessageDefinition* Find(std::string_view name) const noexcept;
    [[nodiscard]] std::vector<std::string> Names() const;

    // senderIsAlly: the sender's detective as the room knows it (nullopt when
    // it has none, e.g. in the lobby); side flags must name the sender's side.
    [[nodiscard]] std::optional<Refusal> Check(std::string_view name, const Rooms::Payload& payload,
                                               std::optional<bool> senderIsAlly) const;

private:
    std::map<std::string, MessageDefinition, std::less<>> _definitions;
};

// Small builders so a table reads like the message list.
[[nodiscard]] MemberDefinition IntMember(std::string key, std::int64_t min, std::int64_t max);
[[nodiscard]] MemberDefinition FloatMember(std::string key, double min, double max);
[[nodiscard]] MemberDefinition BoolMember(std::string key);
[[nodiscard]] MemberDefinition SideMember(std::string key);
[[nodiscard]] MemberDefinition TextMember(std::string key, std::size_t maxLength);
[[nodiscard]] MemberDefinition EnumMember(std::string key, std::vector<std::string> allowed);
[[nodiscard]] MemberDefinition DecimalMember(std::string key, std::int64_t min, std::int64_t max);
[[nodiscard]] MemberDefinition Optional(MemberDefinition member);

// Valid UTF-8 without control characters (C0, DEL and C1 U+0080..U+009F):
// what a text from outside must be before it goes into the state (whose
// setters refuse anything else) or a log.
[[nodiscard]] bool IsCleanText(std::string_view text) noexcept;
// A clean text that the partner's screen can show as it reads: also without
// direction overrides and isolates (U+202A..U+202E, U+2066..U+2069) or
// zero-width characters (U+200B..U+200D, U+2060, U+FEFF), which would let a
// name turn the text after it around or pass for another name.
[[nodiscard]] bool IsDisplayText(std::string_view text) noexcept;

// The decimal integer a text holds in its one plain form, or nullopt ("-1"
// and "12" but not "+1", " 1", "1.0", "07", "-0" or "").
[[nodiscard]] std::optional<std::int64_t> ParseDecimal(std::string_view text) noexcept;

} // namespace Brindlecove::Server
