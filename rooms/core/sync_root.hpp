// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace Brindlecove::Rooms {

using Bytes = std::vector<std::uint8_t>;

// The seam between a state tree (records, change tracking, the patch codec)
// and the transport that carries it. The transport never looks inside the
// bytes; it numbers them, orders them with named messages and delivers them.
class SyncRoot {
public:
    virtual ~SyncRoot() = default;

    // Server side. The whole tree as a joiner must see it.
    [[nodiscard]] virtual Bytes EncodeFull() const = 0;
    // Server side. True when something changed since the last EncodeChanges.
    [[nodiscard]] virtual bool HasChanges() const noexcept = 0;
    // Server side. The changes since the last call, then forgets them.
    virtual Bytes EncodeChanges() = 0;

    // Client side. Replace the whole tree / apply one patch in a single step,
    // then run the change handlers. Malformed bytes return false and leave the
    // tree as it was before the call (the caller then asks for a full state).
    [[nodiscard]] virtual bool ApplyFull(std::span<const std::uint8_t> bytes) = 0;
    [[nodiscard]] virtual bool ApplyPatch(std::span<const std::uint8_t> bytes) = 0;
};

using SyncRootFactory = std::function<std::unique_ptr<SyncRoot>()>;

} // namespace Brindlecove::Rooms
