// SPDX-License-Identifier: MIT
#pragma once
// Internal to bc_rooms_records: the byte-level pieces of the state encoding
// (docs/state-encoding.md).

#include "rooms/core/sync_root.hpp"
#include "rooms/records/field_types.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

namespace Brindlecove::Rooms::Detail {

// The two top bits of an operation's field byte.
enum class OpKind : std::uint8_t {
    Set = 0,    // scalar value, or a new `ref` child
    Put = 1,    // map entry under a key, array item at an index
    Remove = 2, // map entry by key; array: keep the first n items
};
inline constexpr std::uint8_t kFieldMask = 0x3F;
inline constexpr std::size_t kMaxFields = 64;

[[nodiscard]] bool IsValidUtf8(std::string_view text) noexcept;

// Appends to `out` through its own cursor: a byte store may alias a vector's
// pointers, so push_back per byte reloads and stores them each time (a third
// of the encoder's time). Finish() must run before `out` is read.
class Writer {
public:
    explicit Writer(Bytes& out) noexcept
        : _out(out), _p(out.data() + out.size()), _end(out.data() + out.size()) {}
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // Room for about `bytes` more without growing again.
    void Expect(std::size_t bytes) { Room(bytes); }
    // Cuts `out` to what was written.
    void Finish() { _out.resize(static_cast<std::size_t>(_p - _out.data())); }

    void Byte(std::uint8_t b) {
        std::uint8_t* p = Room(1);
        *p++ = b;
        _p = p;
    }
    void Varint(std::uint32_t v) { _p = PutVarint(Room(5), v); }
    void Op(std::uint32_t record, std::size_t field, OpKind kind) {
        std::uint8_t* p = PutVarint(Room(6), record);
        *p++ = static_cast<std::uint8_t>(field | (static_cast<unsigned>(kind) << 6));
        _p = p;
    }
    void U16(std::uint16_t v) {
        std::uint8_t* p = Room(2);
        p[0] = static_cast<std::uint8_t>(v);
        p[1] = static_cast<std::uint8_t>(v >> 8);
        _p = p + 2;
    }
    void F32(float f) {
        const auto bits = std::bit_cast<std::uint32_t>(f);
        std::uint8_t* p = Room(4);
        for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(bits >> (8 * i));
        _p = p + 4;
    }
    void Str(std::string_view s) {
        Varint(static_cast<std::uint32_t>(s.size()));
        Chars(s);
    }
    void TextValue(const Text& t) {
        if (!t) {
            Byte(0);
            return;
        }
        Varint(static_cast<std::uint32_t>(t->size() + 1));
        Chars(*t);
    }

private:
    static std::uint8_t* PutVarint(std::uint8_t* p, std::uint32_t v) noexcept {
        while (v >= 0x80) {
            *p++ = static_cast<std::uint8_t>(v | 0x80);
            v >>= 7;
        }
        *p++ = static_cast<std::uint8_t>(v);
        return p;
    }
    void Chars(std::string_view s) {
        if (s.empty()) return;
        std::uint8_t* p = Room(s.size());
        std::memcpy(p, s.data(), s.size());
        _p = p + s.size();
    }
    std::uint8_t* Room(std::size_t n) {
        if (static_cast<std::size_t>(_end - _p) < n) Grow(n);
        return _p;
    }
    void Grow(std::size_t n) {
        const auto used = static_cast<std::size_t>(_p - _out.data());
        _out.resize(std::max(used + n, _out.size() * 2 + 64));
        _p = _out.data() + used;
        _end = _out.data() + _out.size();
    }

    Bytes& _out;
    std::uint8_t* _p;
    std::uint8_t* _end;
};

// Reads with bounds checks; every getter returns false on truncation or a
// malformed value and never reads past the end.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes) noexcept : _p(bytes.data()), _end(bytes.data() + bytes.size()) {}
    [[nodiscard]] bool AtEnd() const noexcept { return _p == _end; }
    [[nodiscard]] bool Byte(std::uint8_t& b) noexcept {
        if (_p == _end) return false;
        b = *_p++;
        return true;
    }
    // Canonical LEB128 of at most 5 bytes that fits 32 bits.
    [[nodiscard]] bool Varint(std::uint32_t& v) noexcept {
        std::uint32_t result = 0;
        for (int i = 0; i < 5; ++i) {
            if (_p == _end) return false;
            const std::uint8_t b = *_p++;
            if (i == 4 && b > 0x0F) return false;
            result |= static_cast<std::uint32_t>(b & 0x7F) << (7 * i);
            if ((b & 0x80) == 0) {
                if (b == 0 && i > 0) return false; // overlong
                v = result;
                return true;
            }
        }
        return false;
    }
    [[nodiscard]] bool U16(std::uint16_t& v) noexcept {
        if (_end - _p < 2) return false;
        v = static_cast<std::uint16_t>(_p[0] | (_p[1] << 8));
        _p += 2;
        return true;
    }
    [[nodiscard]] bool F32(float& f) noexcept {
        if (_end - _p < 4) return false;
        std::uint32_t bits = 0;
        for (int i = 0; i < 4; ++i) bits |= static_cast<std::uint32_t>(_p[i]) << (8 * i);
        _p += 4;
        f = std::bit_cast<float>(bits);
        return true;
    }
    // A text of `size` bytes that is valid UTF-8 and within kMaxTextBytes.
    [[nodiscard]] bool Chars(std::uint32_t size, std::string_view& s) noexcept {
        if (size > kMaxTextBytes || static_cast<std::size_t>(_end - _p) < size) return false;
        s = std::string_view(reinterpret_cast<const char*>(_p), size);
        if (!IsValidUtf8(s)) return false;
        _p += size;
        return true;
    }
    [[nodiscard]] bool Str(std::string_view& s) noexcept {
        std::uint32_t size = 0;
        return Varint(size) && Chars(size, s);
    }

private:
    const std::uint8_t* _p;
    const std::uint8_t* _end;
};

} // namespace Brindlecove::Rooms::Detail
