// SPDX-License-Identifier: MIT
#include "rooms/records/sync_tree.hpp"

#include "rooms/records/codec.hpp"

namespace Brindlecove::Rooms {

TreeRoot::TreeRoot() = default;
TreeRoot::~TreeRoot() = default;

Detail::Tree& TreeRoot::EnsureTree() const {
    // Not in the constructor: the derived root's children do not exist yet then.
    if (!_tree) _tree = std::make_unique<Detail::Tree>(const_cast<TreeRoot*>(this)->RootRecord());
    return *_tree;
}

Bytes TreeRoot::EncodeFull() const {
    Bytes out;
    Detail::Writer writer(out);
    Detail::EncodeContent(EnsureTree().Root(), writer);
    writer.Finish();
    return out;
}

bool TreeRoot::HasChanges() const noexcept { return _tree && !_tree->LogEntries().empty(); }

Bytes TreeRoot::EncodeChanges() {
    Detail::Tree& tree = EnsureTree();
    Bytes out;
    Detail::Writer writer(out);
    // A scalar change is 3 to 8 bytes in the usual case; one allocation
    // instead of a dozen doublings per round.
    writer.Expect(tree.LogEntries().size() * 6);
    Detail::EncodeLog(tree, writer);
    writer.Finish();
    tree.NextTick();
    return out;
}

bool TreeRoot::ApplyFull(std::span<const std::uint8_t> bytes) {
    Detail::Tree& live = EnsureTree();
    live.StopTracking();
    // Built on a fresh tree first, so a malformed state never touches the live one.
    std::unique_ptr<Record> staged = MakeEmpty();
    Detail::Tree staging(*staged);
    staging.StopTracking();
    {
        Detail::Applier build(staging, false);
        if (!build.Apply(bytes)) {
            _lastError = build.Error();
            return false;
        }
    }
    Detail::Applier apply(live, true);
    apply.Reconcile(RootRecord(), *staged);
    live.Reindex();
    live.RaiseHighWater(staging.HighWater());
    _lastError = {};
    apply.Dispatch();
    return true;
}

bool TreeRoot::LoadFull(std::span<const std::uint8_t> bytes) {
    Detail::Tree& live = EnsureTree();
    const bool loaded = ApplyFull(bytes);
    // A refused state leaves a server tree a server tree as well.
    live.ResumeTracking();
    return loaded;
}

bool TreeRoot::ApplyPatch(std::span<const std::uint8_t> bytes) {
    Detail::Tree& live = EnsureTree();
    live.StopTracking();
    Detail::Applier apply(live, true);
    if (!apply.Apply(bytes)) {
        _lastError = apply.Error();
        return false;
    }
    _lastError = {};
    apply.Dispatch();
    return true;
}

} // namespace Brindlecove::Rooms
