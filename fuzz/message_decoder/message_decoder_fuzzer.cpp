// SPDX-License-Identifier: MIT
// Frames from either side: whatever decodes must encode back to bytes that
// decode to the same frame, and nothing may crash or read out of bounds.
#include "rooms/protocol/frames.hpp"

#include <cstdlib>

namespace {

using namespace Brindlecove::Rooms;

void Check(bool condition) {
    if (!condition) std::abort();
}

bool SameClientFrame(const ClientFrame& a, const ClientFrame& b) {
    return EncodeClientFrame(a) == EncodeClientFrame(b);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    if (auto frame = DecodeClientFrame(bytes)) {
        const auto encoded = EncodeClientFrame(*frame);
        auto again = DecodeClientFrame(encoded);
        Check(again.has_value());
        Check(SameClientFrame(*frame, *again));
    }
    if (auto frame = DecodeServerFrame(bytes)) {
        const auto encoded = EncodeServerFrame(*frame);
        auto again = DecodeServerFrame(encoded);
        Check(again.has_value());
        Check(EncodeServerFrame(*again) == encoded);
    }
    return 0;
}
