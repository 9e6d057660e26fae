// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace Brindlecove::Rooms {

// Create and join options: text keys, text values, sorted by key so that the
// encoding of one set of options is always the same bytes.
using Options = std::map<std::string, std::string, std::less<>>;

// One member of a message payload. Integers travel as the smallest MessagePack
// integer that holds them, floats as float64 (float32 is accepted on decode).
using PayloadValue = std::variant<std::int64_t, double, bool, std::string>;

// The optional payload of a named message: a flat object, members kept in the
// order they were set (a repeated key replaces the earlier value in place).
class Payload {
public:
    using Member = std::pair<std::string, PayloadValue>;

    Payload() = default;

    Payload& Set(std::string key, PayloadValue value);
    Payload& Set(std::string key, bool value) { return Set(std::move(key), PayloadValue{value}); }
    Payload& Set(std::string key, int value) { return Set(std::move(key), PayloadValue{std::int64_t{value}}); }
    Payload& Set(std::string key, long value) { return Set(std::move(key), PayloadValue{std::int64_t{value}}); }
    Payload& Set(std::string key, long long value) { return Set(std::move(key), PayloadValue{std::int64_t{value}}); }
    Payload& Set(std::string key, unsigned value) { return Set(std::move(key), PayloadValue{std::int64_t{value}}); }
    Payload& Set(std::string key, float value) { return Set(std::move(key), PayloadValue{double{value}}); }
    Payload& Set(std::string key, double value) { return Set(std::move(key), PayloadValue{value}); }
    Payload& Set(std::string key, const char* value) { return Set(std::move(key), PayloadValue{std::string{value}}); }
    Payload& Set(std::string key, std::string_view value) { return Set(std::move(key), PayloadValue{std::string{value}}); }
    Payload& Set(std::string key, std::string value) { return Set(std::move(key), PayloadValue{std::move(value)}); }

    [[nodiscard]] bool Has(std::string_view key) const noexcept { return Find(key) != nullptr; }
    [[nodiscard]] const PayloadValue* Find(std::string_view key) const noexcept;

    // Typed reads: empty when the member is absent or of another type, so a
    // server can refuse a message without guessing. GetFloat also accepts an
    // integer member (a peer may send 2 for 2.0).
    [[nodiscard]] std::optional<std::int64_t> GetInt(std::string_view key) const noexcept;
    [[nodiscard]] std::optional<double> GetFloat(std::string_view key) const noexcept;
    [[nodiscard]] std::optional<bool> GetBool(std::string_view key) const noexcept;
    [[nodiscard]] std::optional<std::string_view> GetText(std::string_view key) const noexcept;

    [[nodiscard]] const std::vector<Member>& Members() const noexcept { return _members; }
    [[nodiscard]] bool Empty() const noexcept { return _members.empty(); }
    [[nodiscard]] std::size_t Size() const noexcept { return _members.size(); }

    friend bool operator==(const Payload&, const Payload&) = default;

private:
    std::vector<Member> _members;
};

} // namespace Brindlecove::Rooms
