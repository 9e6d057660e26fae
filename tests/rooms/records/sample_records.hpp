// SPDX-License-Identifier: MIT
#pragma once
// A small tree with one field of every wire type, for the record tests.

#include "rooms/records/sync_tree.hpp"

#include <cstdint>
#include <memory>
#include <tuple>
#include <utility>

namespace Brindlecove::Rooms::Testing {

// Gives the record tests a small tree to write, encode and watch. A Sample at the root holds plain
// values, a Branch that owns a Leaf, a map and an array of leaves, and an array of strings. Each
// class describes its fields in one table, and its getters, setters and subscribing methods only
// pass a member pointer to the shared base templates. Pair joins two such trees: a test writes to
// the server, calls Sync, then reads the client or checks which handlers ran there.
class Leaf final : public RecordOf<Leaf> {
    // Fields() is private, so the base can read the table only as a friend.
    friend RecordOf<Leaf>;
    static constexpr auto Fields() {
        // Each row ties a field's name to its storage and its event. The events are declared
        // further down, which works because member function bodies are compiled once the class is
        // complete.
        return std::tuple{
            Field{"count", &Leaf::_count, &Leaf::countChange},
            Field{"label", &Leaf::_label, &Leaf::labelChange},
        };
    }
    std::int8_t _count = 0;
    // Starts absent, which differs from holding an empty string.
    Text _label;

public:
    [[nodiscard]] std::int8_t count() const noexcept { return Get<&Leaf::_count>(); }
    [[nodiscard]] const Text& label() const noexcept { return Get<&Leaf::_label>(); }
    // With immediate left true, the handler can run before this returns, but only if the count is
    // not 0. The returned action undoes this one registration; dropping it leaves the handler in
    // place.
    UnsubscribeAction OnCountChange(ChangeHandler<std::int8_t> h, bool immediate = true) {
        return Subscribe<&Leaf::_count>(std::move(h), immediate);
    }
    UnsubscribeAction OnLabelChange(ChangeHandler<Text> h, bool immediate = true) {
        return Subscribe<&Leaf::_label>(std::move(h), immediate);
    }
    FieldEvent<std::int8_t> countChange;
    FieldEvent<Text> labelChange;
    void SetCount(std::int8_t v) { Set<&Leaf::_count>(v); }
    void SetLabel(Text v) { Set<&Leaf::_label>(std::move(v)); }
};

// A child with a child of its own, so replacing it moves a block of ids.
class Branch final : public RecordOf<Branch> {
    friend RecordOf<Branch>;
    static constexpr auto Fields() {
        return std::tuple{
            Field{"flag", &Branch::_flag, &Branch::flagChange},
            Field{"leaf", &Branch::_leaf, &Branch::leafChange},
        };
    }
    bool _flag = false;
    // The child exists as soon as the branch does, so leaf() needs no check first.
    Ref<Leaf> _leaf;

public:
    [[nodiscard]] bool flag() const noexcept { return Get<&Branch::_flag>(); }
    // Const applies to the branch only: the caller gets a Leaf it may change. A reference taken
    // before SetLeaf does not follow to the new child.
    [[nodiscard]] Leaf& leaf() const noexcept { return Child<&Branch::_leaf>(); }
    UnsubscribeAction OnFlagChange(ChangeHandler<bool> h, bool immediate = true) {
        return Subscribe<&Branch::_flag>(std::move(h), immediate);
    }
    FieldEvent<bool> flagChange;
    // Child events carry pointers, so a handler can compare the new child with the old one.
    FieldEvent<Leaf*> leafChange;
    void SetFlag(bool v) { Set<&Branch::_flag>(v); }
    // Takes ownership of the new leaf, so fill it before the move or reach it through leaf()
    // afterwards.
    void SetLeaf(std::unique_ptr<Leaf> v) { SetChild<&Branch::_leaf>(std::move(v)); }
};

class Sample final : public RootOf<Sample> {
    friend RecordOf<Sample>;
    static constexpr auto Fields() {
        // Lookups by name, such as WatchedCount("small") or TriggerFieldChange, use these strings,
        // so renaming one means changing the tests that spell it out.
        return std::tuple{
            Field{"text", &Sample::_text, &Sample::textChange},
            Field{"small", &Sample::_small, &Sample::smallChange},
            Field{"port", &Sample::_port, &Sample::portChange},
            Field{"ratio", &Sample::_ratio, &Sample::ratioChange},
            Field{"on", &Sample::_on, &Sample::onChange},
            Field{"branch", &Sample::_branch, &Sample::branchChange},
            Field{"leaves", &Sample::_leaves, &Sample::leavesChange},
            Field{"list", &Sample::_list, &Sample::listChange},
            Field{"names", &Sample::_names, &Sample::namesChange},
        };
    }
    Text _text;
    std::int8_t _small = 0;
    std::uint16_t _port = 0;
    float _ratio = 0.0f;
    bool _on = false;
    Ref<Branch> _branch;
    MapOf<Leaf> _leaves;
    ArrayOf<Leaf> _list;
    StringArray _names;

public:
    // Returns a reference into the record, so copy the text if the old value is needed after a
    // change.
    [[nodiscard]] const Text& text() const noexcept { return Get<&Sample::_text>(); }
    [[nodiscard]] std::int8_t small() const noexcept { return Get<&Sample::_small>(); }
    [[nodiscard]] std::uint16_t port() const noexcept { return Get<&Sample::_port>(); }
    [[nodiscard]] float ratio() const noexcept { return Get<&Sample::_ratio>(); }
    [[nodiscard]] bool on() const noexcept { return Get<&Sample::_on>(); }
    [[nodiscard]] Branch& branch() const noexcept { return Child<&Sample::_branch>(); }
    [[nodiscard]] MapOf<Leaf>& leaves() const noexcept { return Child<&Sample::_leaves>(); }
    [[nodiscard]] ArrayOf<Leaf>& list() const noexcept { return Child<&Sample::_list>(); }
    [[nodiscard]] StringArray& names() const noexcept { return Child<&Sample::_names>(); }

    UnsubscribeAction OnTextChange(ChangeHandler<Text> h, bool immediate = true) { return Subscribe<&Sample::_text>(std::move(h), immediate); }
    UnsubscribeAction OnSmallChange(ChangeHandler<std::int8_t> h, bool immediate = true) { return Subscribe<&Sample::_small>(std::move(h), immediate); }
    UnsubscribeAction OnPortChange(ChangeHandler<std::uint16_t> h, bool immediate = true) { return Subscribe<&Sample::_port>(std::move(h), immediate); }
    UnsubscribeAction OnRatioChange(ChangeHandler<float> h, bool immediate = true) { return Subscribe<&Sample::_ratio>(std::move(h), immediate); }
    UnsubscribeAction OnOnChange(ChangeHandler<bool> h, bool immediate = true) { return Subscribe<&Sample::_on>(std::move(h), immediate); }
    UnsubscribeAction OnBranchChange(ChangeHandler<Branch*> h, bool immediate = true) { return Subscribe<&Sample::_branch>(std::move(h), immediate); }
    // Watches the field that holds the map. Single entries are watched through the map's own
    // OnAdd, OnRemove and OnChange.
    UnsubscribeAction OnLeavesChange(ChangeHandler<MapOf<Leaf>*> h, bool immediate = true) { return Subscribe<&Sample::_leaves>(std::move(h), immediate); }

    FieldEvent<Text> textChange;
    FieldEvent<std::int8_t> smallChange;
    FieldEvent<std::uint16_t> portChange;
    FieldEvent<float> ratioChange;
    FieldEvent<bool> onChange;
    FieldEvent<Branch*> branchChange;
    FieldEvent<MapOf<Leaf>*> leavesChange;
    FieldEvent<ArrayOf<Leaf>*> listChange;
    FieldEvent<StringArray*> namesChange;

    void SetText(Text v) { Set<&Sample::_text>(std::move(v)); }
    void SetSmall(std::int8_t v) { Set<&Sample::_small>(v); }
    void SetPort(std::uint16_t v) { Set<&Sample::_port>(v); }
    void SetRatio(float v) { Set<&Sample::_ratio>(v); }
    void SetOn(bool v) { Set<&Sample::_on>(v); }
    void SetBranch(std::unique_ptr<Branch> v) { SetChild<&Sample::_branch>(std::move(v)); }
};

// A server tree and a client tree that follows it through patches.
struct Pair {
    Sample server;
    Sample client;
    // Takes and drops what a fresh server has pending, so the first Sync carries only what the
    // test wrote.
    Pair() {
        (void)server.EncodeChanges();
    }
    // Sends the server's pending changes; false when the client refused them.
    bool Sync() { return client.ApplyPatch(server.EncodeChanges()); }
};

} // namespace Brindlecove::Rooms::Testing

// Keeps each including file from instantiating these templates itself; sample_records.cpp holds
// the matching definitions. A new record class here needs a line in both places.
extern template class Brindlecove::Rooms::RecordOf<Brindlecove::Rooms::Testing::Leaf>;
extern template class Brindlecove::Rooms::RecordOf<Brindlecove::Rooms::Testing::Branch>;
extern template class Brindlecove::Rooms::RecordOf<Brindlecove::Rooms::Testing::Sample>;
