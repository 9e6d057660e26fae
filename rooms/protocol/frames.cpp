// SPDX-License-Identifier: MIT
#include "rooms/protocol/frames.hpp"

#include "rooms/protocol/msgpack.hpp"

#include <cmath>
#include <limits>

namespace Brindlecove::Rooms {
namespace {

// Translates frames between their structs and MessagePack arrays. Encoders visit the frame variant
// and write the elements in a fixed order; message and state frames have builders of their own.
// Decoding runs a Decoder over the bytes: Head() reads the element count and the kind, the case
// for that kind reads the rest in the encoder's order, and Finish() accepts the frame only if the
// count fits and no bytes are left. Elements carry no names, so the two sides must change
// together. A refused frame comes back as an empty optional, with the first reason found kept in
// why.
void WriteOptions(MsgPackWriter& w, const Options& options) {
    w.MapHeader(static_cast<std::uint32_t>(options.size()));
    for (const auto& [key, value] : options) {
        w.Str(key);
        w.Str(value);
    }
}

// An empty payload is written as nil, which ReadPayload() turns back into an empty payload.
void WritePayload(MsgPackWriter& w, const Payload& payload) {
    if (payload.Empty()) return w.Nil();
    w.MapHeader(static_cast<std::uint32_t>(payload.Size()));
    for (const auto& [key, value] : payload.Members()) {
        w.Str(key);
        std::visit([&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            // The exact type picks the encoding, so a bool stays a bool and a double with a whole
            // value such as 1.0 stays a float for the decoder's type switch.
            if constexpr (std::is_same_v<T, std::int64_t>) w.Int(v);
            else if constexpr (std::is_same_v<T, double>) w.Float64(v);
            else if constexpr (std::is_same_v<T, bool>) w.Bool(v);
            else w.Str(v);
        }, value);
    }
}

// Reads one frame front to back. The helpers return false on the first problem, and the caller
// must then stop reading, because the position in the bytes no longer matches the expected
// element.
class Decoder {
public:
    Decoder(std::span<const std::uint8_t> bytes, const FrameLimits& limits, std::string* why)
        : _r(bytes), _limits(limits), _why(why) {}

    // Keeps the first message only, so a specific cause is not overwritten by the general ones
    // that End() and Finish() add later. The caller's string must be empty at the start, or no
    // reason is recorded. Always returns false, so that it can end a check directly.
    bool Fail(const char* what) {
        if (_why && _why->empty()) *_why = what;
        return false;
    }

    // The array header and the kind; arity is checked per kind.
    std::optional<std::pair<std::uint32_t, std::int64_t>> Head() {
        const auto n = _r.ArrayHeader(16);
        // The comma operator records the reason and then returns the empty optional.
        if (!n || *n == 0) return Fail("not a non-empty array"), std::nullopt;
        const auto kind = _r.Int();
        if (!kind) return Fail("kind is not an integer"), std::nullopt;
        return std::pair{*n, *kind};
    }

    bool Name(std::string& out) {
        const auto s = _r.Str(_limits.maxNameBytes);
        if (!s) return Fail("name missing or too long");
        out.assign(*s);
        return true;
    }

    bool Text(std::string& out) {
        const auto s = _r.Str(_limits.maxTextBytes);
        if (!s) return Fail("text missing or too long");
        out.assign(*s);
        return true;
    }

    // On failure out may hold the pairs read so far; the callers discard the whole frame, so
    // nothing partial gets out.
    bool ReadOptions(Options& out) {
        const auto n = _r.MapHeader(_limits.maxOptions);
        if (!n) return Fail("options are not a map or too many");
        for (std::uint32_t i = 0; i < *n; ++i) {
            std::string key, value;
            if (!Name(key) || !Text(value)) return false;
            // emplace() leaves the map unchanged when the key exists. A repeated key is refused,
            // so the meaning of a frame never depends on which of two values wins.
            if (!out.emplace(std::move(key), std::move(value)).second) return Fail("repeated option key");
        }
        return true;
    }

    // Accepts nil or a map; a map of zero members also gives an empty payload. As in
    // ReadOptions(), a failure can leave out partly filled.
    bool ReadPayload(Payload& out) {
        if (_r.Peek() == MsgPackType::Nil) return _r.Nil();
        const auto n = _r.MapHeader(_limits.maxMembers);
        if (!n) return Fail("payload is neither nil nor a map within bounds");
        for (std::uint32_t i = 0; i < *n; ++i) {
            std::string key;
            if (!Name(key)) return false;
            if (out.Has(key)) return Fail("repeated payload key");
            // Peeking first keeps the sender's type: integer 1 and float 1.0 become different
            // payload values.
            switch (_r.Peek()) {
            case MsgPackType::Int: {
                const auto v = _r.Int();
                // MessagePack can carry unsigned integers above the int64 maximum, so having the
                // integer type does not yet mean the value fits.
                if (!v) return Fail("integer out of range");
                out.Set(std::move(key), PayloadValue{*v});
                break;
            }
            case MsgPackType::Float: {
                const auto v = _r.Float();
                // NaN and infinities are valid MessagePack floats but are refused here, so code
                // that handles messages does not meet them.
                if (!v || !std::isfinite(*v)) return Fail("float is not finite");
                out.Set(std::move(key), PayloadValue{*v});
                break;
            }
            case MsgPackType::Bool: {
                const auto v = _r.Bool();
                if (!v) return Fail("bad bool");
                out.Set(std::move(key), PayloadValue{*v});
                break;
            }
            case MsgPackType::Str: {
                std::string v;
                if (!Text(v)) return false;
                out.Set(std::move(key), PayloadValue{std::move(v)});
                break;
            }
            default: return Fail("payload member is not int, float, bool or text");
            }
        }
        return true;
    }

    // The order picks the most useful reason. A wrong count comes first because it usually leaves
    // elements unread, which would otherwise be reported as trailing bytes.
    bool End(std::uint32_t arity, std::uint32_t expected) {
        if (arity != expected) return Fail("wrong number of elements for the kind");
        if (_r.Failed()) return Fail("truncated or mistyped element");
        if (!_r.AtEnd()) return Fail("trailing bytes");
        return true;
    }

    // Direct access for elements that have no helper, such as sequence numbers and state bytes.
    // These reads record no reason themselves; End() or Finish() supplies one.
    MsgPackReader& R() { return _r; }
    const FrameLimits& Limits() const { return _limits; }

private:
    MsgPackReader _r;
    // Limits and reason string are borrowed, so a Decoder must not outlive the call that received
    // them.
    const FrameLimits& _limits;
    std::string* _why;
};

// The common last step of the known kinds. End() runs even when ok is false: a Create frame with 2
// elements skips its reads, and End() then reports the wrong count. The general message below it
// is kept only if nothing more specific was recorded.
template <class Frame>
std::optional<Frame> Finish(Decoder& d, std::uint32_t arity, std::uint32_t expected, bool ok, Frame frame) {
    // End() explains a short-circuited element check too (arity first, then type).
    if (!d.End(arity, expected) || !ok) {
        d.Fail("element of the wrong type or out of bounds");
        return std::nullopt;
    }
    return frame;
}

} // namespace

// The last branch takes whatever type the others did not, so a new ClientFrame alternative needs
// its own branch or it is sent as RequestFullState.
Bytes EncodeClientFrame(const ClientFrame& frame) {
    Bytes out;
    MsgPackWriter w(out);
    std::visit([&](const auto& f) {
        using T = std::decay_t<decltype(f)>;
        if constexpr (std::is_same_v<T, CreateFrame>) {
            w.ArrayHeader(3); w.Int(static_cast<int>(FrameKind::Create)); w.Str(f.roomType); WriteOptions(w, f.options);
        } else if constexpr (std::is_same_v<T, JoinByNameFrame>) {
            w.ArrayHeader(3); w.Int(static_cast<int>(FrameKind::JoinByName)); w.Str(f.roomName); WriteOptions(w, f.options);
        } else if constexpr (std::is_same_v<T, JoinByIdFrame>) {
            w.ArrayHeader(3); w.Int(static_cast<int>(FrameKind::JoinById)); w.Str(f.roomId); WriteOptions(w, f.options);
        } else if constexpr (std::is_same_v<T, ReconnectFrame>) {
            w.ArrayHeader(2); w.Int(static_cast<int>(FrameKind::Reconnect)); w.Str(f.token);
        } else if constexpr (std::is_same_v<T, LeaveFrame>) {
            w.ArrayHeader(2); w.Int(static_cast<int>(FrameKind::Leave)); w.Bool(f.consented);
        } else if constexpr (std::is_same_v<T, MessageFrame>) {
            // Replaces the whole buffer, which is fine only because w has written nothing yet and
            // is not used afterwards.
            out = EncodeMessageFrame(FrameKind::Message, f.name, f.payload);
        } else {
            w.ArrayHeader(1); w.Int(static_cast<int>(FrameKind::RequestFullState));
        }
    }, frame);
    return out;
}

Bytes EncodeMessageFrame(FrameKind kind, std::string_view name, const Payload& payload) {
    Bytes out;
    MsgPackWriter w(out);
    w.ArrayHeader(3);
    w.Int(static_cast<int>(kind));
    w.Str(name);
    WritePayload(w, payload);
    return out;
}

Bytes EncodeStateFrame(bool full, std::uint64_t sequence, std::span<const std::uint8_t> bytes) {
    Bytes out;
    // In MessagePack's shortest forms the overhead is at most 1 byte for the array header, 1 for
    // the kind, 9 for the sequence and 5 for the binary header. That is 16 in all, so the buffer
    // need not grow while the state is copied in.
    out.reserve(bytes.size() + 16);
    MsgPackWriter w(out);
    w.ArrayHeader(3);
    w.Int(static_cast<int>(full ? FrameKind::FullState : FrameKind::Patch));
    w.Uint(sequence);
    w.Bin(bytes);
    return out;
}

Bytes EncodeServerFrame(const ServerFrame& frame) {
    Bytes out;
    MsgPackWriter w(out);
    std::visit([&](const auto& f) {
        using T = std::decay_t<decltype(f)>;
        if constexpr (std::is_same_v<T, JoinedFrame>) {
            w.ArrayHeader(6); w.Int(static_cast<int>(FrameKind::Joined));
            w.Str(f.roomId); w.Str(f.roomType); w.Str(f.sessionId); w.Str(f.reconnectionToken);
            w.Uint(f.messagesReceived);
        } else if constexpr (std::is_same_v<T, StateFrame>) {
            out = EncodeStateFrame(f.full, f.sequence, f.bytes);
        } else if constexpr (std::is_same_v<T, MessageFrame>) {
            out = EncodeMessageFrame(FrameKind::ServerMessage, f.name, f.payload);
        } else {
            w.ArrayHeader(3); w.Int(static_cast<int>(FrameKind::Error)); w.Int(f.code); w.Str(f.message);
        }
    }, frame);
    return out;
}

std::optional<ClientFrame> DecodeClientFrame(std::span<const std::uint8_t> bytes, const FrameLimits& limits,
                                             std::string* why) {
    Decoder d(bytes, limits, why);
    const auto head = d.Head();
    if (!head) return std::nullopt;
    const auto [arity, kind] = *head;
    switch (static_cast<FrameKind>(kind)) {
    case FrameKind::Create: {
        CreateFrame f;
        // The arity test comes first so that no element is read from a frame of the wrong length;
        // && then stops at the first bad element.
        const bool ok = arity == 3 && d.Name(f.roomType) && d.ReadOptions(f.options);
        return Finish<ClientFrame>(d, arity, 3, ok, std::move(f));
    }
    case FrameKind::JoinByName: {
        JoinByNameFrame f;
        const bool ok = arity == 3 && d.Name(f.roomName) && d.ReadOptions(f.options);
        return Finish<ClientFrame>(d, arity, 3, ok, std::move(f));
    }
    case FrameKind::JoinById: {
        JoinByIdFrame f;
        const bool ok = arity == 3 && d.Name(f.roomId) && d.ReadOptions(f.options);
        return Finish<ClientFrame>(d, arity, 3, ok, std::move(f));
    }
    case FrameKind::Reconnect: {
        ReconnectFrame f;
        // roomId ':' secret: the id's bound plus 1 plus the secret's 22 characters.
        const auto token = d.R().Str(limits.maxNameBytes + 1 + 64);
        // With the default limits a token may have up to 64 + 1 + 64 = 129 bytes. A failed read
        // leaves f.token empty, and Finish() refuses the frame.
        if (token) f.token.assign(*token);
        return Finish<ClientFrame>(d, arity, 2, arity == 2 && token.has_value(), std::move(f));
    }
    case FrameKind::Leave: {
        LeaveFrame f;
        const auto consented = d.R().Bool();
        if (consented) f.consented = *consented;
        return Finish<ClientFrame>(d, arity, 2, arity == 2 && consented.has_value(), f);
    }
    case FrameKind::Message: {
        MessageFrame f;
        const bool ok = arity == 3 && d.Name(f.name) && d.ReadPayload(f.payload);
        return Finish<ClientFrame>(d, arity, 3, ok, std::move(f));
    }
    case FrameKind::RequestFullState:
        return Finish<ClientFrame>(d, arity, 1, true, RequestFullStateFrame{});
    default:
        d.Fail("unknown client frame kind");
        return std::nullopt;
    }
}

// Stops after the kind and applies no limits to the rest, so it also answers for frames the
// decoders refuse. The number is returned as sent, known kind or not, ready for
// IsServerFrameKind().
std::optional<std::int64_t> PeekFrameKind(std::span<const std::uint8_t> bytes) {
    MsgPackReader r(bytes);
    const auto n = r.ArrayHeader(16);
    if (!n || *n == 0) return std::nullopt;
    return r.Int();
}

std::optional<ServerFrame> DecodeServerFrame(std::span<const std::uint8_t> bytes, const FrameLimits& limits,
                                             std::string* why) {
    Decoder d(bytes, limits, why);
    const auto head = d.Head();
    if (!head) return std::nullopt;
    const auto [arity, kind] = *head;
    switch (static_cast<FrameKind>(kind)) {
    case FrameKind::Joined: {
        JoinedFrame f;
        bool ok = arity == 6 && d.Name(f.roomId) && d.Name(f.roomType) && d.Name(f.sessionId) &&
                  d.Text(f.reconnectionToken);
        // Read only if the four texts before it were good; otherwise the reader would not be
        // standing at the counter.
        const auto received = ok ? d.R().Uint() : std::nullopt;
        ok = ok && received.has_value();
        if (received) f.messagesReceived = *received;
        return Finish<ServerFrame>(d, arity, 6, ok, std::move(f));
    }
    case FrameKind::FullState:
    case FrameKind::Patch: {
        StateFrame f;
        f.full = static_cast<FrameKind>(kind) == FrameKind::FullState;
        // Each read depends on the one before: a wrong arity leaves seq empty, which leaves state
        // empty, so testing state alone covers all three.
        const auto seq = arity == 3 ? d.R().Uint() : std::nullopt;
        const auto state = seq ? d.R().Bin(limits.maxStateBytes) : std::nullopt;
        if (seq) f.sequence = *seq;
        // No copy is made, so the input buffer must stay alive and unchanged for as long as the
        // returned frame is used.
        if (state) f.bytes = *state;
        return Finish<ServerFrame>(d, arity, 3, state.has_value(), f);
    }
    case FrameKind::ServerMessage: {
        MessageFrame f;
        const bool ok = arity == 3 && d.Name(f.name) && d.ReadPayload(f.payload);
        return Finish<ServerFrame>(d, arity, 3, ok, std::move(f));
    }
    case FrameKind::Error: {
        ErrorFrame f;
        const auto code = arity == 3 ? d.R().Int() : std::nullopt;
        // Checked before the cast, which would otherwise turn 4294967297 into 1 where int has 32
        // bits. An out-of-range code leaves the message unread and the frame is refused.
        const bool inRange = code && *code >= std::numeric_limits<int>::min() && *code <= std::numeric_limits<int>::max();
        if (inRange) f.code = static_cast<int>(*code);
        const bool ok = inRange && d.Text(f.message);
        return Finish<ServerFrame>(d, arity, 3, ok, std::move(f));
    }
    default:
        d.Fail("unknown server frame kind");
        return std::nullopt;
    }
}

} // namespace Brindlecove::Rooms
