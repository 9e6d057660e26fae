// SPDX-License-Identifier: MIT
#pragma once
// The yardstick for the state codec: the brick-board round written and read
// by a plain loop over plain structs, producing the same bytes as the tree's
// patch (tests/bench/plain_varint_test.cpp holds it to that). Decoding checks
// what the real decoder checks for these fields: ids, field numbers, kinds,
// truncation and the text's bounds.
#include "schema/game_state.hpp"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace Brindlecove::Bench {

// 200 bricks x 5 int8-or-text fields: 1000 distinct field changes per round.
inline constexpr int kBricks = 200;
inline constexpr int kChangesPerRound = kBricks * 5;

inline void FillBricks(Schema::GameState& s) {
    for (int i = 0; i < kBricks; ++i) s.level1().slider().grid().bricks().Push().SetId(static_cast<std::int8_t>(i));
}

inline constexpr std::string_view kHorizontal = "Horizontal";
inline constexpr std::string_view kVertical = "Vertical";

inline void ChangeBricks(Schema::GameState& s, std::int8_t v) {
    for (Schema::Brick& b : s.level1().slider().grid().bricks()) {
        b.SetLength(v);
        b.SetStartRow(v);
        b.SetStartColumn(v);
        b.SetCantMoveCounter(v);
        b.SetOrientation(std::string(v & 1 ? kVertical : kHorizontal));
    }
}

struct PlainBrick {
    std::uint32_t id = 0;
    std::int8_t length = 0, startRow = 0, startColumn = 0, cantMoveCounter = 0;
    bool vertical = false;
};

// Brick field numbers, as Brick::Fields() lists them.
enum PlainField : std::uint8_t { kLength = 1, kOrientation = 2, kStartRow = 3, kStartColumn = 4, kCantMove = 5 };

class PlainCodec {
public:
    // Every brick's five fields, in the order ChangeBricks sets them, by
    // push_back as a first implementation would write it.
    static void Encode(const std::vector<PlainBrick>& bricks, Rooms::Bytes& out) {
        out.clear();
        for (const PlainBrick& b : bricks) {
            Int8(out, b.id, kLength, b.length);
            Int8(out, b.id, kStartRow, b.startRow);
            Int8(out, b.id, kStartColumn, b.startColumn);
            Int8(out, b.id, kCantMove, b.cantMoveCounter);
            const std::string_view text = b.vertical ? kVertical : kHorizontal;
            Op(out, b.id, kOrientation);
            Varint(out, static_cast<std::uint32_t>(text.size() + 1));
            out.insert(out.end(), text.begin(), text.end());
        }
    }

    // `bricks` indexed by id - firstId; false on any malformed operation.
    static bool Decode(std::span<const std::uint8_t> bytes, std::uint32_t firstId, std::vector<PlainBrick>& bricks) {
        const std::uint8_t* p = bytes.data();
        const std::uint8_t* end = p + bytes.size();
        while (p != end) {
            std::uint32_t id = 0;
            if (!ReadVarint(p, end, id) || id < firstId || id - firstId >= bricks.size() || p == end) return false;
            PlainBrick& b = bricks[id - firstId];
            const std::uint8_t fieldByte = *p++;
            if ((fieldByte >> 6) != 0 || p == end) return false;
            switch (fieldByte & 0x3F) {
            case kLength: b.length = static_cast<std::int8_t>(*p++); break;
            case kStartRow: b.startRow = static_cast<std::int8_t>(*p++); break;
            case kStartColumn: b.startColumn = static_cast<std::int8_t>(*p++); break;
            case kCantMove: b.cantMoveCounter = static_cast<std::int8_t>(*p++); break;
            case kOrientation: {
                std::uint32_t tag = 0;
                if (!ReadVarint(p, end, tag) || tag == 0 || tag - 1 > Rooms::kMaxTextBytes ||
                    tag - 1 > static_cast<std::size_t>(end - p))
                    return false;
                const std::string_view text(reinterpret_cast<const char*>(p), tag - 1);
                p += tag - 1;
                b.vertical = text != kHorizontal;
                break;
            }
            default: return false;
            }
        }
        return true;
    }

private:
    static void Varint(Rooms::Bytes& out, std::uint32_t v) {
        while (v >= 0x80) {
            out.push_back(static_cast<std::uint8_t>(v | 0x80));
            v >>= 7;
        }
        out.push_back(static_cast<std::uint8_t>(v));
    }
    static void Op(Rooms::Bytes& out, std::uint32_t id, std::uint8_t field) {
        Varint(out, id);
        out.push_back(field);
    }
    static void Int8(Rooms::Bytes& out, std::uint32_t id, std::uint8_t field, std::int8_t v) {
        Op(out, id, field);
        out.push_back(static_cast<std::uint8_t>(v));
    }
    static bool ReadVarint(const std::uint8_t*& p, const std::uint8_t* end, std::uint32_t& v) noexcept {
        std::uint32_t result = 0;
        for (int i = 0; i < 5 && p != end; ++i) {
            const std::uint8_t b = *p++;
            if (i == 4 && b > 0x0F) return false;
            result |= static_cast<std::uint32_t>(b & 0x7F) << (7 * i);
            if ((b & 0x80) == 0) {
                if (b == 0 && i > 0) return false;
                v = result;
                return true;
            }
        }
        return false;
    }
};

} // namespace Brindlecove::Bench
