// SPDX-License-Identifier: MIT
#include "rooms/client/endpoint.hpp"
#include "rooms/protocol/frames.hpp"
#include "rooms/protocol/msgpack.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Brindlecove::Rooms {
namespace {

// The sizes are one tag byte plus 0, 1, 2, 4 or 8 bytes of value. The cases sit on both sides of
// each border: 127 fits in the tag itself and 128 needs a second byte, as do -32 and -33.
TEST(MsgPack, IntegersRoundTripInTheirShortestForm) {
    // Each value with the byte count of its shortest MessagePack form.
    const std::pair<std::int64_t, std::size_t> cases[] = {
        {0, 1}, {127, 1}, {128, 2}, {255, 2}, {256, 3}, {65535, 3}, {65536, 5},
        {std::numeric_limits<std::int64_t>::max(), 9}, {-1, 1}, {-32, 1}, {-33, 2}, {-128, 2},
        {-129, 3}, {-32768, 3}, {-32769, 5}, {std::numeric_limits<std::int64_t>::min(), 9},
    };
    for (const auto& [value, size] : cases) {
        Bytes out;
        MsgPackWriter(out).Int(value);
        EXPECT_EQ(out.size(), size) << value;
        MsgPackReader r(out);
        EXPECT_EQ(r.Int(), value);
        // Nothing may be left over, so the reader consumed exactly what the writer produced.
        EXPECT_TRUE(r.AtEnd());
    }
}

TEST(MsgPack, ReaderRejectsLiesAboutLengthsAndTypes) {
    // For example, 0xd9 0x10 announces a string of 16 bytes but only one follows, and the uint64
    // case holds a value too large for the signed 64-bit result.
    const std::pair<const char*, Bytes> cases[] = {
        {"str longer than the input", {0xd9, 0x10, 'a'}},
        {"array count beyond the input", {0xdd, 0xff, 0xff, 0xff, 0xff}},
        {"uint64 above int64", {0xcf, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}},
        {"truncated int32", {0xd2, 0x00, 0x01}},
        {"reserved byte", {0xc1}},
        {"empty", {}},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        MsgPackReader r(bytes);
        // Reads each input as the type its first byte claims, so the refusal comes from the
        // content and not from asking for another type. The string limit of 1000 is above the 16
        // announced, so it is not the cause either.
        switch (r.Peek()) {
        case MsgPackType::Str: EXPECT_FALSE(r.Str(1000)); break;
        case MsgPackType::Array: EXPECT_FALSE(r.ArrayHeader(1u << 31)); break;
        default: EXPECT_FALSE(r.Int()); break;
        }
        // The reader also remembers the failure, so a caller can make several reads and check
        // once.
        EXPECT_TRUE(r.Failed());
    }
}

TEST(MsgPack, FloatsKeepEveryBit) {
    for (const double v : {0.0, -0.0, 0.1, 1e308, -3.5, static_cast<double>(std::numeric_limits<float>::denorm_min())}) {
        Bytes out;
        MsgPackWriter(out).Float64(v);
        MsgPackReader r(out);
        const auto back = r.Float();
        ASSERT_TRUE(back);
        // Needed besides the comparison below, because 0.0 == -0.0 is true and a lost sign would
        // go unnoticed.
        EXPECT_EQ(std::signbit(*back), std::signbit(v));
        EXPECT_EQ(*back, v);
    }
    const Bytes float32{0xca, 0x3f, 0xc0, 0x00, 0x00}; // 1.5f from another peer
    // Float also accepts the 4-byte form and widens it. 1.5 is exact in both widths, so it can be
    // compared directly.
    MsgPackReader r(float32);
    EXPECT_EQ(r.Float(), 1.5);
}

// Encodes and decodes with default limits. On a failure the EXPECT records the reason and a
// default frame is returned, so the helper can be used inside a larger expression.
ClientFrame RoundTrip(const ClientFrame& frame) {
    std::string why;
    auto back = DecodeClientFrame(EncodeClientFrame(frame), {}, &why);
    EXPECT_TRUE(back) << why;
    return back ? *back : ClientFrame{};
}

TEST(Frames, EveryClientFrameRoundTrips) {
    const Options options{{"character", "Ally"}, {"roomId", "ABC123"}, {"version", ""}};
    // One value each of bool, integer, floating point and text, so the comparison below also shows
    // that each kind survives.
    const auto payload = Payload{}.Set("isPlayer1", true).Set("change", -1).Set("angle", 12.5).Set("level", "Level1");
    const auto create = std::get<CreateFrame>(RoundTrip(CreateFrame{"game", options}));
    EXPECT_EQ(create.roomType, "game");
    EXPECT_EQ(create.options, options);
    EXPECT_EQ(std::get<JoinByNameFrame>(RoundTrip(JoinByNameFrame{"ABC123", options})).options, options);
    EXPECT_EQ(std::get<JoinByIdFrame>(RoundTrip(JoinByIdFrame{"ABC123", {}})).roomId, "ABC123");
    EXPECT_EQ(std::get<ReconnectFrame>(RoundTrip(ReconnectFrame{"ABC123:secret"})).token, "ABC123:secret");
    EXPECT_FALSE(std::get<LeaveFrame>(RoundTrip(LeaveFrame{false})).consented);
    const auto message = std::get<MessageFrame>(RoundTrip(MessageFrame{"MoveBrickCommand", payload}));
    EXPECT_EQ(message.name, "MoveBrickCommand");
    EXPECT_EQ(message.payload, payload);
    // An empty payload must still decode as a message, since some commands carry nothing but their
    // name.
    EXPECT_TRUE(std::get<MessageFrame>(RoundTrip(MessageFrame{"SetReadyCommand", {}})).payload.Empty());
    EXPECT_TRUE(std::holds_alternative<RequestFullStateFrame>(RoundTrip(RequestFullStateFrame{})));
}

TEST(Frames, EveryServerFrameRoundTrips) {
    // Contains 0 and 255, so state bytes treated as text or cut at a zero would show up.
    const Bytes state{1, 2, 3, 0, 255};
    // The count is above 4,294,967,295, so it would not survive being stored in 32 bits.
    const auto joined = EncodeServerFrame(JoinedFrame{"R1", "game", "sess", "R1:tok", 5'000'000'000ull});
    auto decoded = DecodeServerFrame(joined);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(std::get<JoinedFrame>(*decoded).reconnectionToken, "R1:tok");
    EXPECT_EQ(std::get<JoinedFrame>(*decoded).messagesReceived, 5'000'000'000ull);
    // Without the count of received messages a reconnecting client could not tell what to resend.
    Bytes short5;
    MsgPackWriter w(short5);
    // Written by hand because the encoder always adds the count: five elements are the kind and
    // four strings, where a whole frame has six.
    w.ArrayHeader(5); w.Int(static_cast<int>(FrameKind::Joined));
    w.Str("R1"); w.Str("game"); w.Str("sess"); w.Str("R1:tok");
    EXPECT_FALSE(DecodeServerFrame(short5));

    for (const bool full : {true, false}) {
        // The sequence is above 2,147,483,647, the largest signed 32-bit value.
        const auto bytes = EncodeStateFrame(full, 4'000'000'000ull, state);
        const auto frame = DecodeServerFrame(bytes);
        ASSERT_TRUE(frame);
        const auto& s = std::get<StateFrame>(*frame);
        EXPECT_EQ(s.full, full);
        EXPECT_EQ(s.sequence, 4'000'000'000ull);
        EXPECT_EQ(Bytes(s.bytes.begin(), s.bytes.end()), state);
    }
    const auto error = DecodeServerFrame(EncodeServerFrame(ErrorFrame{4212, "room not found"}));
    ASSERT_TRUE(error);
    EXPECT_EQ(std::get<ErrorFrame>(*error).code, 4212);
}

TEST(Frames, ASmallPatchFrameAddsFiveBytesToItsPayload) {
    // fixarray + kind + sequence below 128 + bin8 header: the transport's share of a small patch.
    EXPECT_EQ(EncodeStateFrame(false, 5, Bytes(3)).size(), 3u + 5u);
}

TEST(Frames, MalformedClientFramesAreRefusedWithAReason) {
    FrameLimits limits;
    // One byte over the limit, the smallest name that must be refused.
    const std::string longName(limits.maxNameBytes + 1, 'x');
    Options tooMany;
    // The `<=` makes one option more than allowed, each with its own key so that none is lost in
    // the map.
    for (std::uint32_t i = 0; i <= limits.maxOptions; ++i) tooMany.emplace("k" + std::to_string(i), "v");
    auto valid = EncodeClientFrame(MessageFrame{"A", Payload{}.Set("k", 1)});
    auto trailing = valid;
    // 0xc0 is a valid MessagePack nil, so the frame is refused for having something after its end
    // and not for a bad byte.
    trailing.push_back(0xc0);
    // Several cases begin 0x93 0x06 0xa1 'A': an array of three, the kind and a one-byte name,
    // with the payload map next. 0x82 then announces two members, both named "k", and 0xcb with
    // 0x7f 0xf8 is a 64-bit NaN.
    const std::pair<const char*, Bytes> cases[] = {
        {"not an array", {0x06}},
        {"empty array", {0x90}},
        {"unknown kind", {0x91, 0x7f}},
        {"server kind from a client", EncodeServerFrame(ErrorFrame{1, "x"})},
        {"wrong arity", {0x92, 0x06, 0xa1, 'A'}},
        {"name too long", EncodeClientFrame(MessageFrame{longName, {}})},
        {"too many options", EncodeClientFrame(CreateFrame{"game", tooMany})},
        {"repeated payload key", {0x93, 0x06, 0xa1, 'A', 0x82, 0xa1, 'k', 0x01, 0xa1, 'k', 0x02}},
        {"nested payload", {0x93, 0x06, 0xa1, 'A', 0x81, 0xa1, 'k', 0x80}},
        {"NaN member", {0x93, 0x06, 0xa1, 'A', 0x81, 0xa1, 'k', 0xcb, 0x7f, 0xf8, 0, 0, 0, 0, 0, 0}},
        {"option value not text", {0x93, 0x01, 0xa1, 'g', 0x81, 0xa1, 'k', 0x01}},
        {"trailing bytes", trailing},
        {"truncated", Bytes(valid.begin(), valid.end() - 1)},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        std::string why;
        EXPECT_FALSE(DecodeClientFrame(bytes, limits, &why));
        // A refusal must also say why; the wording is left open.
        EXPECT_FALSE(why.empty());
    }
}

TEST(Endpoint, ParsesWhatTheGameBuildsFromAnAllocation) {
    struct Case { const char* text; bool tls; const char* host; std::uint16_t port; const char* target; };
    // Without a port, ws gives 80 and wss 443. The brackets around an IPv6 host are removed, a
    // missing path becomes "/", and a query without a path gets one in front: "?q" becomes "/?q".
    const Case cases[] = {
        {"ws://127.0.0.1:2567", false, "127.0.0.1", 2567, "/"},
        {"wss://game.example.test", true, "game.example.test", 443, "/"},
        {"ws://localhost/rooms?x=1", false, "localhost", 80, "/rooms?x=1"},
        {"wss://[::1]:9000/", true, "::1", 9000, "/"},
        {"ws://h:1?q", false, "h", 1, "/?q"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto e = ParseEndpoint(c.text);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->tls, c.tls);
        EXPECT_EQ(e->host, c.host);
        EXPECT_EQ(e->port, c.port);
        EXPECT_EQ(e->target, c.target);
    }
    // In order: another scheme, no host, port 0, a port above 65535, letters after the port
    // digits, an unclosed bracket and a user part.
    for (const char* bad : {"http://h", "ws://", "ws://h:0", "ws://h:70000", "ws://h:12ab", "ws://[::1", "ws://u@h"}) {
        std::string why;
        EXPECT_FALSE(ParseEndpoint(bad, &why)) << bad;
        EXPECT_FALSE(why.empty());
    }
}

} // namespace
} // namespace Brindlecove::Rooms
