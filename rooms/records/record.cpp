// SPDX-License-Identifier: MIT
#include "rooms/records/record.hpp"

#include "rooms/records/record_of.hpp"
#include "rooms/records/tree.hpp"
#include "rooms/records/wire.hpp"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>
#include <cmath>
#include <stdexcept>

namespace Brindlecove::Rooms {

namespace Detail {

// Decodes one sequence per pass of the outer loop: the lead byte fixes the length, the
// continuation bytes add six bits each, and the finished code point is range-checked. Empty text
// is valid.
bool IsValidUtf8(std::string_view text) noexcept {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        // The game's texts are mostly ASCII: eight bytes at a time while no
        // byte has its high bit set.
        while (end - p >= 8) {
            // Copying through memcpy avoids an unaligned read. The mask is the same in every byte,
            // so byte order doesn't matter.
            std::uint64_t word = 0;
            std::memcpy(&word, p, sizeof word);
            // Leaves only the inner loop with `p` unmoved, so ASCII bytes ahead of the high one
            // are then stepped over singly.
            if (word & 0x8080808080808080ULL)
                break;
            p += 8;
        }
        // The word loop can end exactly at `end`, as with a 16-byte ASCII text; reading `*p` would
        // then overrun.
        if (p >= end)
            break;
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int extra = 0;
        std::uint32_t cp = 0;
        if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // The sequence needs `extra` + 1 bytes. A text ending in E2 82 has extra = 2 and 2 bytes
        // left, so it is rejected before `p[2]` is read.
        if (end - p <= extra) return false;
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        // Overlong forms, UTF-16 surrogates and code points past U+10FFFF.
        static constexpr std::uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        // For example, C0 80 decodes to 0 with extra = 1, below the minimum 0x80, so it fails as
        // overlong.
        if (cp < kMin[extra] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return false;
        p += extra + 1;
    }
    return true;
}

// An absent text passes. The limit counts bytes, not characters, and is tested first, so the UTF-8
// scan never runs over an oversized text.
void CheckValue(const Text& value) {
    if (!value) return;
    if (value->size() > kMaxTextBytes)
        throw std::invalid_argument("text field longer than kMaxTextBytes; shorten it before storing it");
    if (!IsValidUtf8(*value))
        throw std::invalid_argument("text field is not valid UTF-8; sanitise outside input before storing it");
}

void CheckValue(float value) {
    if (!std::isfinite(value))
        throw std::invalid_argument("float32 field must be finite; check the input that produced it");
}

// Comparing bits makes 0.0f and -0.0f different values, so setting one over the other counts as a
// change.
bool SameValue(float a, float b) noexcept { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

// True only when the record sits directly in a map or array that has change handlers; a root or a
// `ref` child gives false.
bool ParentCollectionListens(const Record& record) noexcept {
    Record* parent = Access::Parent(record);
    if (!parent) return false;
    const FieldSlot slot = Access::Slot(*parent, Access::ParentField(record));
    if (auto* map = std::get_if<MapBase*>(&slot)) return Access::Changed(**map).HasHandlers();
    if (auto* array = std::get_if<ArrayBase*>(&slot)) return Access::Changed(**array).HasHandlers();
    return false;
}

} // namespace Detail

Record::~Record() = default;

// The registry doubles as a lifetime token: `remove` refers to an event inside the record, so it
// must not run once the weak pointer has expired. `name` is kept as a view, so its text must
// outlive the registry.
UnsubscribeAction Record::Watch(std::string_view name, std::function<bool()> remove) {
    if (!_registry) _registry = std::make_shared<Detail::Registry>();
    _registry->watched.push_back(name);
    return [weak = std::weak_ptr<Detail::Registry>(_registry), name, remove = std::move(remove)] {
        auto registry = weak.lock();
        if (!registry || !remove()) return;
        auto& watched = registry->watched;
        // Each subscription adds its own copy of the name, so only one is erased: with two
        // handlers on a field, WatchedCount drops from 2 to 1.
        if (auto it = std::find(watched.begin(), watched.end(), name); it != watched.end()) watched.erase(it);
    };
}

// Creates the registry only to guard the captured `this`; no name is added, so WatchedCount is
// unaffected.
UnsubscribeAction Record::OnChange(std::function<void()> handler) {
    if (!_registry) _registry = std::make_shared<Detail::Registry>();
    const std::uint64_t token = _anyChange.Add(std::move(handler));
    return [weak = std::weak_ptr<Detail::Registry>(_registry), this, token] {
        if (weak.lock()) _anyChange.Remove(token);
    };
}

// Stores nothing and leaves the any-field handlers alone; only the named field's own handlers run.
void Record::TriggerFieldChange(const FieldChange& change) {
    const auto& names = Info().names;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == change.field) {
            if (FieldHasHandlers(i)) Dispatch(i, change.value, change.previousValue);
            return;
        }
    }
}

std::size_t Record::WatchedCount(std::string_view field) const noexcept {
    if (!_registry) return 0;
    return static_cast<std::size_t>(std::count(_registry->watched.begin(), _registry->watched.end(), field));
}

void Record::MarkChanged(std::size_t index) {
    Detail::Tree* tree = _tree;
    if (!tree || !tree->Tracking() || tree->IsFresh(*this)) return;
    // The mask is valid only for the tick stored beside it. Clearing it on the first change of a
    // new tick saves visiting every record between rounds.
    if (_dirtyTick != tree->Tick()) {
        _dirtyTick = tree->Tick();
        _dirtyMask = 0;
    }
    // The mask has 64 bits, so `index` must stay below 64. Field 3 gives bit 8, and a second
    // change to it in the same tick returns at the next test.
    const std::uint64_t bit = std::uint64_t{1} << index;
    if (_dirtyMask & bit) return; // logged once per round; the value is read at encode time
    _dirtyMask |= bit;
    tree->LogScalar(static_cast<std::uint8_t>(index), _id);
}

void Record::ReplaceChild(std::size_t index, RefBase& ref, std::unique_ptr<Record> next) {
    // Checked before anything moves, so a null argument leaves the current child in place.
    if (!next) throw std::invalid_argument("a ref field always holds a child; pass a new record");
    auto& slot = Detail::Access::Child(ref);
    // Held locally because Detach still needs the old record after its slot has been refilled.
    std::unique_ptr<Record> old = std::move(slot);
    slot = std::move(next);
    Detail::Tree* tree = _tree;
    if (!tree) return;
    tree->Detach(*old);
    // Must come before the log entry, which reads the id the new child gets from the tree.
    tree->AttachNew(*slot, *this, static_cast<std::uint8_t>(index));
    if (tree->Tracking() && !tree->IsFresh(*this))
        tree->Log({Detail::LogEntry::Kind::RefReplace, static_cast<std::uint8_t>(index), _id, slot->_id});
}

} // namespace Brindlecove::Rooms
