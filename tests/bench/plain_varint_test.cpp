// SPDX-License-Identifier: MIT
#include "bench/rooms/records/plain_varint.hpp"

#include <gtest/gtest.h>

namespace {

using namespace Brindlecove;

// Holds a flat brick codec to the schema tree's patches: it must write the same bytes, decode the
// same values and refuse the same malformed input. Board keeps three copies of the bricks, a
// server tree, a client tree fed by patches, and a plain vector in the server's order. Its
// constructor sends the setup rounds first, so a patch encoded after Set carries field changes and
// no added entries.
struct Board {
    Schema::GameState server, client;
    std::vector<Bench::PlainBrick> plain;
    std::uint32_t firstId = 0;
    Board() {
        // The tree first, then the bricks: they travel as added entries.
        if (!client.ApplyPatch(server.EncodeChanges())) ADD_FAILURE() << "empty round refused";
        Bench::FillBricks(server);
        if (!client.ApplyPatch(server.EncodeChanges())) ADD_FAILURE() << "first round refused";
        auto& bricks = server.level1().slider().grid().bricks();
        firstId = (*bricks.begin()).RecordId();
        for (Schema::Brick& b : bricks) plain.push_back({b.RecordId()});
    }
    void Set(std::int8_t v) {
        Bench::ChangeBricks(server, v);
        for (Bench::PlainBrick& b : plain) {
            // Has to mirror ChangeBricks, or the byte comparison fails. An odd v means vertical: 1
            // and -7 are, 2 and 100 are not.
            b.length = b.startRow = b.startColumn = b.cantMoveCounter = v;
            b.vertical = (v & 1) != 0;
        }
    }
};

// Rounds that change every field (the orientation alternates), a negative
// value, and ids past one varint byte.
TEST(PlainVarintBaseline, WritesTheTreesPatchByteForByte) {
    Board board;
    // 127 is the largest value one varint byte holds, so at least the last id takes two.
    ASSERT_GT(board.plain.back().id, 127u);
    for (std::int8_t v : {1, 2, -7, 100}) {
        board.Set(v);
        const Rooms::Bytes real = board.server.EncodeChanges();
        Rooms::Bytes plain;
        Bench::PlainCodec::Encode(board.plain, plain);
        EXPECT_EQ(plain, real) << "round " << int(v);
        // Fresh records each round, so a value left over from the round before cannot pass for a
        // decoded one.
        std::vector<Bench::PlainBrick> decoded(board.plain.size());
        ASSERT_TRUE(Bench::PlainCodec::Decode(real, board.firstId, decoded));
        ASSERT_TRUE(board.client.ApplyPatch(real)) << board.client.LastError();
        std::size_t n = 0;
        for (Schema::Brick& b : board.client.level1().slider().grid().bricks()) {
            EXPECT_EQ(decoded[n].length, b.length());
            EXPECT_EQ(decoded[n].startRow, b.startRow());
            EXPECT_EQ(decoded[n].cantMoveCounter, b.cantMoveCounter());
            EXPECT_EQ(decoded[n].vertical, b.orientation().value_or("") != Bench::kHorizontal);
            ++n;
        }
    }
}

// The yardstick refuses what the real decoder refuses for these fields.
TEST(PlainVarintBaseline, RefusesMalformedPatches) {
    Board board;
    board.Set(3);
    const Rooms::Bytes good = board.server.EncodeChanges();
    std::vector<Bench::PlainBrick> out(board.plain.size());
    ASSERT_TRUE(Bench::PlainCodec::Decode(good, board.firstId, out));
    // The hand-made patches below write the id as one byte, which is a whole varint only up to
    // 127.
    const std::uint8_t id = static_cast<std::uint8_t>(board.firstId);
    // In the last entry five bytes with the top bit set call for a sixth, though 5 * 7 = 35 bits
    // already cover a 32-bit id.
    const std::vector<Rooms::Bytes> bad{
        {good.begin(), good.end() - 1},        // truncated text
        {id, 0x41, 3},                         // Put on a scalar
        {id, 9, 3},                            // unknown field
        {id, 1},                               // truncated value
        {0x80, 0x80, 0x80, 0x80, 0x80, 1, 3}, // varint past 5 bytes
    };
    // Only the refusal is checked, not what out or the client holds afterwards.
    for (const Rooms::Bytes& bytes : bad) {
        EXPECT_FALSE(Bench::PlainCodec::Decode(bytes, board.firstId, out));
        EXPECT_FALSE(board.client.ApplyPatch(bytes));
    }
}

} // namespace
