// SPDX-License-Identifier: MIT
#pragma once

#include "rooms/core/sync_root.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace Brindlecove::Rooms {

// The subset of MessagePack this protocol speaks: nil, bool, int (every width),
// float32/float64, str, bin, array and map headers. Writes the shortest form.
class MsgPackWriter {
public:
    explicit MsgPackWriter(Bytes& out) noexcept : _out(out) {}

    void Nil();
    void Bool(bool value);
    void Int(std::int64_t value);
    void Uint(std::uint64_t value);
    void Float64(double value);
    void Str(std::string_view text);
    void Bin(std::span<const std::uint8_t> bytes);
    void ArrayHeader(std::uint32_t count);
    void MapHeader(std::uint32_t count);

private:
    void Byte(std::uint8_t b) { _out.push_back(b); }
    void BigEndian(std::uint64_t value, int bytes);
    Bytes& _out;
};

enum class MsgPackType : std::uint8_t { Nil, Bool, Int, Float, Str, Bin, Array, Map, Other, End };

// Reads untrusted bytes: every call checks bounds and type and returns empty
// on a mismatch; once a read has failed, Failed() stays true and every later
// read fails too, so a decoder can check once at the end. Never throws.
class MsgPackReader {
public:
    explicit MsgPackReader(std::span<const std::uint8_t> bytes) noexcept : _bytes(bytes) {}

    [[nodiscard]] MsgPackType Peek() const noexcept;
    [[nodiscard]] bool Nil() noexcept;
    [[nodiscard]] std::optional<bool> Bool() noexcept;
    // Any integer family; an unsigned value above INT64_MAX fails.
    [[nodiscard]] std::optional<std::int64_t> Int() noexcept;
    // Non-negative integers only.
    [[nodiscard]] std::optional<std::uint64_t> Uint() noexcept;
    // float32 or float64.
    [[nodiscard]] std::optional<double> Float() noexcept;
    // Views into the input; fail when longer than maxBytes.
    [[nodiscard]] std::optional<std::string_view> Str(std::size_t maxBytes) noexcept;
    [[nodiscard]] std::optional<std::span<const std::uint8_t>> Bin(std::size_t maxBytes) noexcept;
    // Headers; fail when the count is above maxCount or cannot fit in what is left.
    [[nodiscard]] std::optional<std::uint32_t> ArrayHeader(std::uint32_t maxCount) noexcept;
    [[nodiscard]] std::optional<std::uint32_t> MapHeader(std::uint32_t maxCount) noexcept;

    [[nodiscard]] bool Failed() const noexcept { return _failed; }
    [[nodiscard]] bool AtEnd() const noexcept { return _pos == _bytes.size(); }
    [[nodiscard]] std::size_t Position() const noexcept { return _pos; }

private:
    [[nodiscard]] bool Need(std::size_t n) noexcept;
    [[nodiscard]] std::uint64_t ReadBigEndian(int bytes) noexcept;
    [[nodiscard]] std::optional<std::uint32_t> Length(std::uint8_t tag, std::uint8_t fixMask, std::uint8_t fixBase,
                                                      std::uint8_t tag8, std::uint8_t tag16, std::uint8_t tag32) noexcept;
    std::nullopt_t Fail() noexcept { _failed = true; return std::nullopt; }

    std::span<const std::uint8_t> _bytes;
    std::size_t _pos = 0;
    bool _failed = false;
};

} // namespace Brindlecove::Rooms
