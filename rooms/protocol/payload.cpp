// SPDX-License-Identifier: MIT
#include "rooms/protocol/payload.hpp"

namespace Brindlecove::Rooms {

// Stores payload members in a vector and finds them by comparing keys one after another. Set keeps
// keys unique, so Find can stop at the first match, and the typed getters check which type the
// found value holds.
Payload& Payload::Set(std::string key, PayloadValue value) {
    for (auto& member : _members) {
        if (member.first == key) {
            member.second = std::move(value);
            return *this;
        }
    }
    _members.emplace_back(std::move(key), std::move(value));
    return *this;
}

const PayloadValue* Payload::Find(std::string_view key) const noexcept {
    for (const auto& member : _members) {
        if (member.first == key) return &member.second;
    }
    return nullptr;
}

std::optional<std::int64_t> Payload::GetInt(std::string_view key) const noexcept {
    const auto* value = Find(key);
    if (const auto* v = value ? std::get_if<std::int64_t>(value) : nullptr) return *v;
    return std::nullopt;
}

std::optional<double> Payload::GetFloat(std::string_view key) const noexcept {
    const auto* value = Find(key);
    if (!value) return std::nullopt;
    if (const auto* d = std::get_if<double>(value)) return *d;
    // Integers beyond 2^53 may be rounded by this conversion.
    if (const auto* i = std::get_if<std::int64_t>(value)) return static_cast<double>(*i);
    return std::nullopt;
}

std::optional<bool> Payload::GetBool(std::string_view key) const noexcept {
    const auto* value = Find(key);
    if (const auto* v = value ? std::get_if<bool>(value) : nullptr) return *v;
    return std::nullopt;
}

std::optional<std::string_view> Payload::GetText(std::string_view key) const noexcept {
    const auto* value = Find(key);
    // The view points into the stored string, so a later Set on this payload can leave it
    // dangling.
    if (const auto* v = value ? std::get_if<std::string>(value) : nullptr) return std::string_view{*v};
    return std::nullopt;
}

} // namespace Brindlecove::Rooms
