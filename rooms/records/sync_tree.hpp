// SPDX-License-Identifier: MIT
#pragma once

#include "rooms/core/sync_root.hpp"
#include "rooms/records/record_of.hpp"

#include <memory>
#include <string_view>

namespace Brindlecove::Rooms {

namespace Detail {
class Tree;
}

// The SyncRoot half of a root record: the wire ids of its tree, the change log
// of the server side and the patch codec (docs/state-encoding.md).
class TreeRoot : public SyncRoot {
public:
    TreeRoot(const TreeRoot&) = delete;
    TreeRoot& operator=(const TreeRoot&) = delete;

    // Includes changes not yet taken by EncodeChanges; a transport that sends
    // a joiner the full state calls EncodeChanges first and sends that patch
    // to everyone else, so no client sees a change twice.
    [[nodiscard]] Bytes EncodeFull() const override;
    [[nodiscard]] bool HasChanges() const noexcept override;
    Bytes EncodeChanges() override;

    // A full state keeps the records the client already holds (and so their
    // subscriptions) and runs the handlers of what it changed. After a false
    // return the caller asks for a full state. Handlers run inside these
    // calls and must not destroy the root.
    [[nodiscard]] bool ApplyFull(std::span<const std::uint8_t> bytes) override;
    [[nodiscard]] bool ApplyPatch(std::span<const std::uint8_t> bytes) override;

    // Server side: the tree becomes a full state a server tree encoded (a
    // room brought back after a restart) and goes on as a server tree, its
    // changes tracked for EncodeChanges. Malformed bytes return false and
    // leave the records as they were; changes not yet encoded are forgotten
    // either way.
    [[nodiscard]] bool LoadFull(std::span<const std::uint8_t> bytes);

    // Why the last ApplyFull/ApplyPatch/LoadFull returned false, for the log.
    [[nodiscard]] std::string_view LastError() const noexcept { return _lastError; }

protected:
    TreeRoot();
    ~TreeRoot() override;

private:
    virtual Record& RootRecord() noexcept = 0;
    [[nodiscard]] virtual std::unique_ptr<Record> MakeEmpty() const = 0;
    Detail::Tree& EnsureTree() const;

    mutable std::unique_ptr<Detail::Tree> _tree;
    std::string_view _lastError;
};

// Base of a root record class D: a record that is also a SyncRoot.
template <class D>
class RootOf : public RecordOf<D>, public TreeRoot {
protected:
    RootOf() = default;

private:
    Record& RootRecord() noexcept final { return *this; }
    [[nodiscard]] std::unique_ptr<Record> MakeEmpty() const final { return std::make_unique<D>(); }
};

} // namespace Brindlecove::Rooms
