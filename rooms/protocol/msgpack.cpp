// SPDX-License-Identifier: MIT
#include "rooms/protocol/msgpack.hpp"

#include <bit>
#include <cstring>
#include <limits>

namespace Brindlecove::Rooms {

// Encodes and decodes MessagePack over plain byte buffers. The writer appends a tag byte to the
// caller's buffer, then any length or number with the high byte first, then raw text or binary.
// The reader walks a span with one cursor, _pos, and a sticky _failed flag: a typed read checks
// bounds through Need, matches the tag, and only then moves the cursor. Str, Bin and the two
// headers share Length for their tags. Headers carry only a count, so the caller must write or
// read that many elements straight after.
void MsgPackWriter::BigEndian(std::uint64_t value, int bytes) {
    // With bytes = 2, 0x1234 goes out as 0x12 then 0x34; bits above the requested width are
    // dropped.
    for (int i = bytes - 1; i >= 0; --i) Byte(static_cast<std::uint8_t>(value >> (8 * i)));
}

void MsgPackWriter::Nil() { Byte(0xc0); }
void MsgPackWriter::Bool(bool value) { Byte(value ? 0xc3 : 0xc2); }

// Non-negative values go through Uint, so 5 gives the same single byte whichever method is called.
void MsgPackWriter::Int(std::int64_t value) {
    if (value >= 0) return Uint(static_cast<std::uint64_t>(value));
    // The low byte of -32 to -1 is already the tag: -1 becomes 0xff and -32 becomes 0xe0.
    if (value >= -32) return Byte(static_cast<std::uint8_t>(value));
    // The cast keeps the two's complement bits of the chosen width, so -100 is written as d0 9c.
    if (value >= std::numeric_limits<std::int8_t>::min()) { Byte(0xd0); return BigEndian(static_cast<std::uint8_t>(value), 1); }
    if (value >= std::numeric_limits<std::int16_t>::min()) { Byte(0xd1); return BigEndian(static_cast<std::uint16_t>(value), 2); }
    if (value >= std::numeric_limits<std::int32_t>::min()) { Byte(0xd2); return BigEndian(static_cast<std::uint32_t>(value), 4); }
    Byte(0xd3);
    BigEndian(static_cast<std::uint64_t>(value), 8);
}

// Picks the narrowest form by range: 127 is the single byte 7f, 128 is cc 80 and 256 is cd 01 00.
void MsgPackWriter::Uint(std::uint64_t value) {
    if (value < 0x80) return Byte(static_cast<std::uint8_t>(value));
    if (value <= 0xff) { Byte(0xcc); return BigEndian(value, 1); }
    if (value <= 0xffff) { Byte(0xcd); return BigEndian(value, 2); }
    if (value <= 0xffffffff) { Byte(0xce); return BigEndian(value, 4); }
    Byte(0xcf);
    BigEndian(value, 8);
}

void MsgPackWriter::Float64(double value) {
    Byte(0xcb);
    BigEndian(std::bit_cast<std::uint64_t>(value), 8);
}

void MsgPackWriter::Str(std::string_view text) {
    const auto n = text.size();
    // Lengths up to 31 fit in the tag itself, so a 5-byte text starts with a5. The length counts
    // bytes, not characters.
    if (n < 32) Byte(static_cast<std::uint8_t>(0xa0 | n));
    else if (n <= 0xff) { Byte(0xd9); BigEndian(n, 1); }
    else if (n <= 0xffff) { Byte(0xda); BigEndian(n, 2); }
    else { Byte(0xdb); BigEndian(n, 4); }
    _out.insert(_out.end(), text.begin(), text.end());
}

// Binary has no form with the length inside the tag, so even an empty span takes two bytes, c4 00.
void MsgPackWriter::Bin(std::span<const std::uint8_t> bytes) {
    const auto n = bytes.size();
    if (n <= 0xff) { Byte(0xc4); BigEndian(n, 1); }
    else if (n <= 0xffff) { Byte(0xc5); BigEndian(n, 2); }
    else { Byte(0xc6); BigEndian(n, 4); }
    _out.insert(_out.end(), bytes.begin(), bytes.end());
}

void MsgPackWriter::ArrayHeader(std::uint32_t count) {
    if (count < 16) Byte(static_cast<std::uint8_t>(0x90 | count));
    else if (count <= 0xffff) { Byte(0xdc); BigEndian(count, 2); }
    else { Byte(0xdd); BigEndian(count, 4); }
}

// The count is in pairs: a map of 3 must be followed by 6 values, key and value in turn.
void MsgPackWriter::MapHeader(std::uint32_t count) {
    if (count < 16) Byte(static_cast<std::uint8_t>(0x80 | count));
    else if (count <= 0xffff) { Byte(0xde); BigEndian(count, 2); }
    else { Byte(0xdf); BigEndian(count, 4); }
}

bool MsgPackReader::Need(std::size_t n) noexcept {
    // Subtracting is what keeps this check sound for a huge n, where _pos + n could wrap. It
    // relies on _pos never passing the end of the span.
    if (_failed || _bytes.size() - _pos < n) {
        _failed = true;
        return false;
    }
    return true;
}

// Does no bounds check of its own, so a Need that covers these bytes must have succeeded first.
std::uint64_t MsgPackReader::ReadBigEndian(int bytes) noexcept {
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) value = (value << 8) | _bytes[_pos++];
    return value;
}

// Looks at the tag without consuming it or setting the failure flag. End is returned after a
// failed read as well as at the end of input.
MsgPackType MsgPackReader::Peek() const noexcept {
    if (_failed || _pos >= _bytes.size()) return MsgPackType::End;
    const auto b = _bytes[_pos];
    // These range tests run in ascending order, so each one only needs its upper bound.
    if (b <= 0x7f || b >= 0xe0) return MsgPackType::Int;
    if (b <= 0x8f) return MsgPackType::Map;
    if (b <= 0x9f) return MsgPackType::Array;
    if (b <= 0xbf) return MsgPackType::Str;
    switch (b) {
    case 0xc0: return MsgPackType::Nil;
    case 0xc2: case 0xc3: return MsgPackType::Bool;
    case 0xc4: case 0xc5: case 0xc6: return MsgPackType::Bin;
    case 0xca: case 0xcb: return MsgPackType::Float;
    case 0xcc: case 0xcd: case 0xce: case 0xcf:
    case 0xd0: case 0xd1: case 0xd2: case 0xd3: return MsgPackType::Int;
    case 0xd9: case 0xda: case 0xdb: return MsgPackType::Str;
    case 0xdc: case 0xdd: return MsgPackType::Array;
    case 0xde: case 0xdf: return MsgPackType::Map;
    default: return MsgPackType::Other;
    }
}

bool MsgPackReader::Nil() noexcept {
    if (!Need(1) || _bytes[_pos] != 0xc0) {
        _failed = true;
        return false;
    }
    ++_pos;
    return true;
}

std::optional<bool> MsgPackReader::Bool() noexcept {
    if (!Need(1)) return std::nullopt;
    const auto b = _bytes[_pos];
    if (b != 0xc2 && b != 0xc3) return Fail();
    ++_pos;
    return b == 0xc3;
}

std::optional<std::int64_t> MsgPackReader::Int() noexcept {
    if (!Need(1)) return std::nullopt;
    const auto b = _bytes[_pos];
    if (b <= 0x7f) { ++_pos; return b; }
    // Reading the byte as signed gives the value directly: 0xff is -1 and 0xe0 is -32.
    if (b >= 0xe0) { ++_pos; return static_cast<std::int8_t>(b); }
    int width = 0;
    bool isSigned = false;
    switch (b) {
    case 0xcc: width = 1; break;
    case 0xcd: width = 2; break;
    case 0xce: width = 4; break;
    case 0xcf: width = 8; break;
    case 0xd0: width = 1; isSigned = true; break;
    case 0xd1: width = 2; isSigned = true; break;
    case 0xd2: width = 4; isSigned = true; break;
    case 0xd3: width = 8; isSigned = true; break;
    default: return Fail();
    }
    // The tag has not been consumed yet, so it is counted too: 0xcd needs 3 bytes.
    if (!Need(1 + static_cast<std::size_t>(width))) return std::nullopt;
    ++_pos;
    const auto raw = ReadBigEndian(width);
    if (!isSigned) {
        if (raw > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return Fail();
        return static_cast<std::int64_t>(raw);
    }
    // Narrowing to the wire width first restores the sign: a one-byte 0x9c becomes -100, where the
    // raw value is 156.
    switch (width) {
    case 1: return static_cast<std::int8_t>(raw);
    case 2: return static_cast<std::int16_t>(raw);
    case 4: return static_cast<std::int32_t>(raw);
    default: return static_cast<std::int64_t>(raw);
    }
}

std::optional<std::uint64_t> MsgPackReader::Uint() noexcept {
    if (!Need(1)) return std::nullopt;
    // The 64-bit unsigned form is read here because Int refuses values above INT64_MAX. Other
    // forms go through Int, so a signed form holding a non-negative value is accepted.
    if (_bytes[_pos] == 0xcf) {
        if (!Need(9)) return std::nullopt;
        ++_pos;
        return ReadBigEndian(8);
    }
    const auto value = Int();
    if (!value || *value < 0) return Fail();
    return static_cast<std::uint64_t>(*value);
}

std::optional<double> MsgPackReader::Float() noexcept {
    if (!Need(1)) return std::nullopt;
    const auto b = _bytes[_pos];
    if (b == 0xca) {
        if (!Need(5)) return std::nullopt;
        ++_pos;
        return static_cast<double>(std::bit_cast<float>(static_cast<std::uint32_t>(ReadBigEndian(4))));
    }
    if (b == 0xcb) {
        if (!Need(9)) return std::nullopt;
        ++_pos;
        return std::bit_cast<double>(ReadBigEndian(8));
    }
    return Fail();
}

// Turns a tag into a length and leaves the cursor on the first byte after the header. The caller
// has already checked that the tag is there; a zero fixMask or tag8 means the type has no such
// form.
std::optional<std::uint32_t> MsgPackReader::Length(std::uint8_t tag, std::uint8_t fixMask, std::uint8_t fixBase,
                                                   std::uint8_t tag8, std::uint8_t tag16, std::uint8_t tag32) noexcept {
    if (fixMask != 0 && (tag & fixMask) == fixBase) {
        ++_pos;
        // For a text tag of 0xa5 the mask 0xe0 leaves 0xa0, a match, and the remaining bits give
        // length 5.
        return static_cast<std::uint32_t>(tag & ~fixMask & 0xff);
    }
    int width = 0;
    // Without the zero test, the byte 0x00, which is the integer 0, would pass for an array or map
    // header.
    if (tag8 != 0 && tag == tag8) width = 1;
    else if (tag == tag16) width = 2;
    else if (tag == tag32) width = 4;
    else return Fail();
    if (!Need(1 + static_cast<std::size_t>(width))) return std::nullopt;
    ++_pos;
    return static_cast<std::uint32_t>(ReadBigEndian(width));
}

std::optional<std::string_view> MsgPackReader::Str(std::size_t maxBytes) noexcept {
    if (!Need(1)) return std::nullopt;
    const auto n = Length(_bytes[_pos], 0xe0, 0xa0, 0xd9, 0xda, 0xdb);
    // Length has moved past the header, so Need counts only the text itself.
    if (!n || *n > maxBytes || !Need(*n)) return Fail();
    std::string_view text(reinterpret_cast<const char*>(_bytes.data() + _pos), *n);
    _pos += *n;
    return text;
}

std::optional<std::span<const std::uint8_t>> MsgPackReader::Bin(std::size_t maxBytes) noexcept {
    if (!Need(1)) return std::nullopt;
    const auto n = Length(_bytes[_pos], 0, 0, 0xc4, 0xc5, 0xc6);
    if (!n || *n > maxBytes || !Need(*n)) return Fail();
    auto bytes = _bytes.subspan(_pos, *n);
    _pos += *n;
    return bytes;
}

std::optional<std::uint32_t> MsgPackReader::ArrayHeader(std::uint32_t maxCount) noexcept {
    if (!Need(1)) return std::nullopt;
    const auto n = Length(_bytes[_pos], 0xf0, 0x90, 0, 0xdc, 0xdd);
    // Every element takes at least one byte, so a count beyond what is left is a lie.
    if (!n || *n > maxCount || *n > _bytes.size() - _pos) return Fail();
    return n;
}

std::optional<std::uint32_t> MsgPackReader::MapHeader(std::uint32_t maxCount) noexcept {
    if (!Need(1)) return std::nullopt;
    const auto n = Length(_bytes[_pos], 0xf0, 0x80, 0, 0xde, 0xdf);
    // A pair takes at least two bytes. The count is widened before doubling, since 0x80000000 * 2
    // would wrap to 0 in 32 bits.
    if (!n || *n > maxCount || std::uint64_t{*n} * 2 > _bytes.size() - _pos) return Fail();
    return n;
}

} // namespace Brindlecove::Rooms
