// SPDX-License-Identifier: MIT
#pragma once

// A tiny state tree for transport tests: named integers. Its patches say
// "add" or "update", so a client tree that lacks an entry meets an unknown
// reference exactly as a record tree would.
#include "rooms/core/sync_root.hpp"
#include "rooms/protocol/msgpack.hpp"

#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace Brindlecove::Rooms::Testing {

// Keeps named integers for either end of the wire. Set writes the map and appends to a change log;
// EncodeChanges turns that log into a patch and empties it, while EncodeFull writes the whole map
// and leaves the log alone. ApplyFull and ApplyPatch build a separate map and move it in once the
// whole input has checked out, so refused input leaves the values as they were. Applying does not
// touch the change log.
class TestState final : public SyncRoot {
public:
    void Set(const std::string& key, std::int64_t value) {
        // Has to be asked before the write, which creates the key. Every call is logged, even one
        // that repeats the value: setting "n" to 0 and then 2 gives an add and an update.
        const bool add = !_values.contains(key);
        _values[key] = value;
        _changes.emplace_back(add, key, value);
    }
    [[nodiscard]] std::optional<std::int64_t> Get(const std::string& key) const {
        auto it = _values.find(key);
        return it == _values.end() ? std::nullopt : std::optional(it->second);
    }
    [[nodiscard]] const std::map<std::string, std::int64_t>& Values() const { return _values; }
    // Client side: pretend this tree lost an entry, so the next update of it cannot apply.
    void Forget(const std::string& key) { _values.erase(key); }

    [[nodiscard]] Bytes EncodeFull() const override {
        Bytes out;
        MsgPackWriter w(out);
        w.MapHeader(static_cast<std::uint32_t>(_values.size()));
        for (const auto& [key, value] : _values) {
            w.Str(key);
            w.Int(value);
        }
        return out;
    }
    [[nodiscard]] bool HasChanges() const noexcept override {
        ++hasChangesAsked;
        return !_changes.empty();
    }
    mutable int hasChangesAsked = 0; // how often the host looked at this room
    // With an empty log the result is still an array header for zero entries, not an empty buffer.
    Bytes EncodeChanges() override {
        Bytes out;
        MsgPackWriter w(out);
        w.ArrayHeader(static_cast<std::uint32_t>(_changes.size()));
        for (const auto& [add, key, value] : _changes) {
            w.ArrayHeader(3);
            w.Bool(add);
            w.Str(key);
            w.Int(value);
        }
        _changes.clear();
        return out;
    }

    [[nodiscard]] bool ApplyFull(std::span<const std::uint8_t> bytes) override {
        MsgPackReader r(bytes);
        std::map<std::string, std::int64_t> values;
        const auto n = r.MapHeader(100000);
        // A bad header leaves n empty, so the loop is skipped and the check after it refuses the
        // input.
        for (std::uint32_t i = 0; n && i < *n; ++i) {
            const auto key = r.Str(64);
            const auto value = r.Int();
            if (!key || !value) return false;
            values[std::string(*key)] = *value;
        }
        // Bytes left over after the last entry are refused as well.
        if (!n || r.Failed() || !r.AtEnd()) return false;
        _values = std::move(values);
        ++fullsApplied;
        return true;
    }
    [[nodiscard]] bool ApplyPatch(std::span<const std::uint8_t> bytes) override {
        MsgPackReader r(bytes);
        // Entries apply to the copy in order, so an update may name a key that an earlier entry of
        // the same patch added.
        auto values = _values;
        const auto n = r.ArrayHeader(100000);
        for (std::uint32_t i = 0; n && i < *n; ++i) {
            const auto arity = r.ArrayHeader(3);
            const auto add = r.Bool();
            const auto key = r.Str(64);
            const auto value = r.Int();
            if (!arity || *arity != 3 || !add || !key || !value) return false;
            const std::string name(*key);
            if (!*add && !values.contains(name)) return false; // unknown reference
            values[name] = *value;
        }
        if (!n || r.Failed() || !r.AtEnd()) return false;
        _values = std::move(values);
        ++patchesApplied;
        return true;
    }

    // Counts successes alone; a refused input returns before reaching it.
    int fullsApplied = 0;
    int patchesApplied = 0;

private:
    std::map<std::string, std::int64_t> _values;
    std::vector<std::tuple<bool, std::string, std::int64_t>> _changes;
};

} // namespace Brindlecove::Rooms::Testing
