// SPDX-License-Identifier: MIT
// A game-room snapshot file as the server reads it at start: any bytes are
// refused or decoded, never a crash; what decodes encodes to a file that
// decodes to the same room. The first byte chooses: odd, the rest is the
// whole file; even, the rest is a body this harness frames and sums, so the
// body's decoder is reached past the checksum a fuzzer cannot forge.
#include "server/persist/snapshot_format.hpp"

#include <cstdlib>
#include <openssl/evp.h>

namespace {

using namespace Brindlecove;

void Check(bool condition)
{
    if (!condition) std::abort();
}

bool Same(const Rooms::RoomImage& a, const Rooms::RoomImage& b)
{
    if (a.roomId != b.roomId || a.roomType != b.roomType || a.sequence != b.sequence || a.state != b.state ||
        a.seats.size() != b.seats.size())
        return false;
    for (std::size_t i = 0; i < a.seats.size(); ++i) {
        const auto& x = a.seats[i];
        const auto& y = b.seats[i];
        if (x.sessionId != y.sessionId || x.tokenHash != y.tokenHash || x.messagesReceived != y.messagesReceived ||
            x.role != y.role)
            return false;
    }
    return true;
}

} // namespace

Rooms::Bytes Framed(const std::uint8_t* body, std::size_t size)
{
    Rooms::Bytes out{'B', 'C', 'R', 'S', static_cast<std::uint8_t>(Server::SnapshotFormatVersion & 0xff),
                     static_cast<std::uint8_t>(Server::SnapshotFormatVersion >> 8)};
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(size >> (8 * i)));
    out.insert(out.end(), body, body + size);
    std::uint8_t sum[32];
    unsigned int length = 0;
    EVP_Digest(out.data(), out.size(), sum, &length, EVP_sha256(), nullptr);
    out.insert(out.end(), sum, sum + 32);
    return out;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    const Rooms::Bytes file = (data[0] & 1) != 0 ? Rooms::Bytes(data + 1, data + size) : Framed(data + 1, size - 1);
    std::string why;
    const auto decoded = Server::DecodeSnapshot(file, &why);
    if (!decoded) {
        Check(!why.empty());
        return 0;
    }
    const auto again = Server::DecodeSnapshot(Server::EncodeSnapshot(decoded->image, decoded->savedAtUnixMs), &why);
    Check(again && again->savedAtUnixMs == decoded->savedAtUnixMs && Same(again->image, decoded->image));
    return 0;
}
