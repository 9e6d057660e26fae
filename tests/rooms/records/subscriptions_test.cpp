// SPDX-License-Identifier: MIT
#include "tests/rooms/records/sample_records.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Brindlecove::Rooms::Testing {
namespace {

// ---- The immediate-call rule, as a table.

struct ImmediateCase {
    // Becomes part of the test's name, so it must be unique in the table and use only characters
    // GoogleTest accepts there.
    const char* name;
    std::function<void(Sample&)> set;  // what the server stores before the client subscribes
    std::function<int(Sample&, bool)> subscribe; // subscribes on the client, returns the calls made at once
    // Applies to subscribing with immediate = true; with false the test expects 0 for every row.
    int expectedCalls;
};

// Turns a subscribing method into a function that counts immediate calls. T is deduced from the
// handler type in the member pointer, so the same template serves bool, Text and Branch*.
template <class T>
std::function<int(Sample&, bool)> Counting(UnsubscribeAction (Sample::*on)(ChangeHandler<T>, bool)) {
    return [on](Sample& s, bool immediate) {
        // The handler counts into this local but stays registered after the return, so the watched
        // field must not change afterwards.
        int calls = 0;
        (s.*on)([&calls](const T&, const T&) { ++calls; }, immediate);
        return calls;
    };
}

class ImmediateRule : public ::testing::TestWithParam<ImmediateCase> {};

// Loads the client from a full state, so the values are already stored when the handler is
// registered and nothing but the immediate rule can call it.
TEST_P(ImmediateRule, CallsAtOnceOnlyForNonDefaultValues) {
    const ImmediateCase& c = GetParam();
    Pair pair;
    c.set(pair.server);
    // Must stop the test on failure: a client left at its defaults would let the rows that expect
    // 0 pass for the wrong reason.
    ASSERT_TRUE(pair.client.ApplyFull(pair.server.EncodeFull()));
    EXPECT_EQ(c.subscribe(pair.client, true), c.expectedCalls);
    // A second registration on the same field, so a row such as BoolTrue gives 1 call above and 0
    // here.
    EXPECT_EQ(c.subscribe(pair.client, false), 0) << "immediate = false never calls at once";
}

// Rows pair a default value with a set one for each plain type. Storing false or 0.0f counts the
// same as storing nothing, while a text has three states: absent gives 0 calls, but both "" and
// "Level1" give 1. Children exist from the start, so the ref and map rows expect a call although
// the server wrote nothing. 65535 is the largest uint16 value.
INSTANTIATE_TEST_SUITE_P(
    Fields, ImmediateRule,
    ::testing::Values(
        ImmediateCase{"BoolFalse", [](Sample& s) { s.SetOn(false); }, Counting(&Sample::OnOnChange), 0},
        ImmediateCase{"BoolTrue", [](Sample& s) { s.SetOn(true); }, Counting(&Sample::OnOnChange), 1},
        ImmediateCase{"Int8Zero", [](Sample&) {}, Counting(&Sample::OnSmallChange), 0},
        ImmediateCase{"Int8Negative", [](Sample& s) { s.SetSmall(-3); }, Counting(&Sample::OnSmallChange), 1},
        ImmediateCase{"UInt16Zero", [](Sample&) {}, Counting(&Sample::OnPortChange), 0},
        ImmediateCase{"UInt16Set", [](Sample& s) { s.SetPort(65535); }, Counting(&Sample::OnPortChange), 1},
        ImmediateCase{"Float32Zero", [](Sample& s) { s.SetRatio(0.0f); }, Counting(&Sample::OnRatioChange), 0},
        ImmediateCase{"Float32Set", [](Sample& s) { s.SetRatio(0.25f); }, Counting(&Sample::OnRatioChange), 1},
        ImmediateCase{"TextAbsent", [](Sample&) {}, Counting(&Sample::OnTextChange), 0},
        ImmediateCase{"TextEmptyCountsAsSet", [](Sample& s) { s.SetText(""); }, Counting(&Sample::OnTextChange), 1},
        ImmediateCase{"TextPresent", [](Sample& s) { s.SetText("Level1"); }, Counting(&Sample::OnTextChange), 1},
        ImmediateCase{"RefAlwaysExists", [](Sample&) {}, Counting(&Sample::OnBranchChange), 1},
        ImmediateCase{"MapAlwaysExists", [](Sample&) {}, Counting(&Sample::OnLeavesChange), 1}),
    [](const auto& info) { return std::string(info.param.name); });

// A plain TEST may share the fixture's name because the table's tests run in the suite
// Fields/ImmediateRule, so one suite never mixes two fixture classes.
TEST(ImmediateRule, PassesCurrentAndDefault) {
    Pair pair;
    pair.server.SetText("");
    pair.server.SetSmall(-7);
    ASSERT_TRUE(pair.client.ApplyFull(pair.server.EncodeFull()));

    std::vector<std::pair<Text, Text>> texts;
    // Immediate defaults to true, so the handler has already run when this statement ends.
    pair.client.OnTextChange([&](const Text& now, const Text& before) { texts.emplace_back(now, before); });
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].first, Text(""));
    // The immediate call passes the type's default as the old value, which for a text is absent
    // and not empty.
    EXPECT_EQ(texts[0].second, std::nullopt);

    std::vector<std::pair<int, int>> numbers;
    pair.client.OnSmallChange([&](std::int8_t now, std::int8_t before) { numbers.emplace_back(now, before); });
    // The stored -7 arrives with 0 as its old value. The pairs hold int because int8_t would print
    // as a character in a failure message.
    EXPECT_EQ(numbers, (std::vector<std::pair<int, int>>{{pair.server.small(), 0}}));

    std::vector<std::pair<Branch*, Branch*>> branches;
    pair.client.OnBranchChange([&](Branch* now, Branch* before) { branches.emplace_back(now, before); });
    // A child's default is null, so the old pointer is nullptr although the client has had this
    // branch since it was built.
    EXPECT_EQ(branches, (std::vector<std::pair<Branch*, Branch*>>{{&pair.client.branch(), nullptr}}));
}

// ---- Unsubscribing.

TEST(Unsubscribe, UndoesExactlyOneRegistration) {
    Pair pair;
    std::vector<int> first, second;
    // The client's value is still 0, so neither registration here is called at once and both lists
    // start empty.
    UnsubscribeAction stopFirst = pair.client.OnSmallChange([&](std::int8_t v, std::int8_t) { first.push_back(v); });
    pair.client.OnSmallChange([&](std::int8_t v, std::int8_t) { second.push_back(v); });
    EXPECT_EQ(pair.client.WatchedCount("small"), 2u);

    pair.server.SetSmall(1);
    ASSERT_TRUE(pair.Sync());
    stopFirst();
    stopFirst(); // a second run must not take the other registration with it
    EXPECT_EQ(pair.client.WatchedCount("small"), 1u);
    pair.server.SetSmall(2);
    ASSERT_TRUE(pair.Sync());

    // The value 1 reached both handlers. By the time 2 was sent the first was gone, so only the
    // second list has it.
    EXPECT_EQ(first, std::vector<int>{1});
    EXPECT_EQ(second, (std::vector<int>{1, 2}));
}

// Registering equal handlers does not merge them: each call makes its own registration with its
// own action.
TEST(Unsubscribe, SameHandlerTwiceNeedsTwoActions) {
    Pair pair;
    int calls = 0;
    // Both copies of the lambda capture the same counter, so a patch would add 2 if both were
    // still registered.
    auto handler = [&](std::int8_t, std::int8_t) { ++calls; };
    UnsubscribeAction a = pair.client.OnSmallChange(handler);
    pair.client.OnSmallChange(handler);
    a();
    pair.server.SetSmall(5);
    ASSERT_TRUE(pair.Sync());
    // One action removed one of the two registrations, so the change to 5 is counted once.
    EXPECT_EQ(calls, 1);
}

// An action may be kept longer than the tree it came from, so running it late must not touch the
// destroyed record.
TEST(Unsubscribe, ActionOutlivingItsTreeDoesNothing) {
    UnsubscribeAction field, any, added;
    {
        // Destroyed at the end of this block, before any of the three actions runs.
        Sample old;
        // The actions cover three kinds of registration: one field, the whole record and the
        // entries of a map.
        field = old.OnSmallChange([](std::int8_t, std::int8_t) {});
        any = old.OnChange([] {});
        added = old.leaves().OnAdd([](const std::string&, Leaf&) {});
    }
    field();
    any();
    added();
    // There is no result to compare; the test passes by getting here without a crash.
    SUCCEED();
}

TEST(Unsubscribe, HandlerMayUnsubscribeItselfWhileRunning) {
    Pair pair;
    int calls = 0, other = 0;
    // Declared before it is assigned so that the handler can capture it by reference. It is set
    // before the handler first runs, because the field is still 0 and subscribing makes no
    // immediate call.
    UnsubscribeAction self;
    self = pair.client.OnSmallChange([&](std::int8_t, std::int8_t) {
        ++calls;
        // Removes the registration while its own handler is running. The handler registered after
        // it must still get the same patch.
        self();
    });
    pair.client.OnSmallChange([&](std::int8_t, std::int8_t) { ++other; });
    for (std::int8_t v = 1; v <= 2; ++v) {
        pair.server.SetSmall(v);
        ASSERT_TRUE(pair.Sync());
    }
    EXPECT_EQ(calls, 1);
    // For v = 1 both handlers run, and for v = 2 only this one does, which gives 1 and 2 calls.
    EXPECT_EQ(other, 2);
}

// ---- Handlers see the whole patch.

TEST(Dispatch, EveryHandlerRunsAfterTheWholePatchIsStored) {
    Pair pair;
    std::vector<std::string> seen;
    // Reads four values from different parts of the client, so each log entry shows how much of
    // the patch was stored when that handler ran.
    auto snapshot = [&](const char* who) {
        Sample& c = pair.client;
        seen.push_back(std::string(who) + ":" + c.text().value_or("-") + "," + std::to_string(c.small()) + "," +
                       std::to_string(c.branch().leaf().count()) + "," + std::to_string(c.leaves().Count()));
    };
    pair.client.OnSmallChange([&](std::int8_t, std::int8_t) { snapshot("small"); }, false);
    // Registered second but expected last, because whole-record handlers run after the field and
    // entry handlers.
    pair.client.OnChange([&] { snapshot("any"); });
    pair.client.branch().leaf().OnCountChange([&](std::int8_t, std::int8_t) { snapshot("leaf"); }, false);
    pair.client.leaves().OnAdd([&](const std::string&, Leaf&) { snapshot("added"); });

    // The server writes in this order; each handler must see all of it.
    pair.server.SetSmall(4);
    pair.server.branch().leaf().SetCount(9);
    pair.server.leaves().Emplace("k");
    pair.server.SetText("late");
    ASSERT_TRUE(pair.Sync());

    // The values are text, small, the leaf's count and the number of map entries. A handler run
    // halfway through the patch would show "-" or 0 for a value not yet stored.
    const std::string all = "late,4,9,1";
    EXPECT_EQ(seen, (std::vector<std::string>{"small:" + all, "leaf:" + all, "added:" + all, "any:" + all}));
}

// Three fields of the root change in one patch, yet its handler runs once. The leaf's handler
// stays silent because nothing in that leaf changed.
TEST(Dispatch, AnyFieldHandlerRunsOncePerPatch) {
    Pair pair;
    int root = 0, leaf = 0;
    pair.client.OnChange([&] { ++root; });
    pair.client.branch().leaf().OnChange([&] { ++leaf; });
    pair.server.SetSmall(1);
    pair.server.SetOn(true);
    pair.server.SetPort(80);
    ASSERT_TRUE(pair.Sync());
    EXPECT_EQ(root, 1);
    EXPECT_EQ(leaf, 0);
}

TEST(Dispatch, ReplacedChildReportsNewAndOld) {
    Pair pair;
    // Taken before the patch, so the handler's old pointer can be compared with it later.
    Branch* oldBranch = &pair.client.branch();
    int oldLeafCalls = 0;
    // Watches the leaf under the old branch, to show at the end that its handlers do not move to
    // the new one.
    oldBranch->leaf().OnCountChange([&](std::int8_t, std::int8_t) { ++oldLeafCalls; }, false);
    std::vector<std::pair<Branch*, Branch*>> calls;
    bool oldAliveInHandler = false;
    pair.client.OnBranchChange(
        [&](Branch* now, Branch* before) {
            calls.emplace_back(now, before);
            // The new branch has its flag set to true, so reading false here also shows that this
            // is the old one.
            oldAliveInHandler = before && before->flag() == false; // still readable during the call
        },
        false);

    // Built and filled before it is attached, so the patch has to carry the new branch together
    // with the values already in it.
    auto next = std::make_unique<Branch>();
    next->SetFlag(true);
    next->leaf().SetCount(3);
    pair.server.SetBranch(std::move(next));
    ASSERT_TRUE(pair.Sync());

    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].first, &pair.client.branch());
    // Compares addresses only. The old branch is known to be readable during the handler call, so
    // do not dereference it here.
    EXPECT_EQ(calls[0].second, oldBranch);
    EXPECT_TRUE(oldAliveInHandler);
    EXPECT_TRUE(pair.client.branch().flag());
    EXPECT_EQ(pair.client.branch().leaf().count(), 3);

    // Later changes reach the new child only.
    pair.server.branch().leaf().SetCount(4);
    ASSERT_TRUE(pair.Sync());
    EXPECT_EQ(pair.client.branch().leaf().count(), 4);
    // The new leaf went to 3 and then 4 without a call to the handler on the old leaf. Code that
    // watches a replaceable child has to subscribe again on the new one.
    EXPECT_EQ(oldLeafCalls, 0);
}

// ---- TriggerFieldChange.

TEST(TriggerFieldChange, RunsTheNamedFieldsHandlersOnly) {
    // Needs no second tree, since the handlers are run directly with the values given.
    Sample s;
    std::vector<std::pair<int, int>> small;
    int text = 0;
    s.OnSmallChange([&](std::int8_t now, std::int8_t before) { small.emplace_back(now, before); });
    s.OnTextChange([&](const Text&, const Text&) { ++text; });

    // The arguments are the field name, the new value and the old value. The casts matter: the
    // values must have the field's own type to reach its handlers.
    s.TriggerFieldChange({"small", std::int8_t{5}, std::int8_t{2}});
    s.TriggerFieldChange({"nosuchfield", std::int8_t{1}, std::int8_t{0}});
    // The name is right but the values are texts, so the int8 handler is not run.
    s.TriggerFieldChange({"small", Text("wrong type"), Text()});
    // Only the first of the three triggers got through, and subscribing added no entry because the
    // value was 0.
    EXPECT_EQ(small, (std::vector<std::pair<int, int>>{{5, 2}}));
    EXPECT_EQ(text, 0);
}

// ---- Collections.

TEST(MapEvents, AddRemoveChangeAndPresentEntries) {
    Pair pair;
    // Emplace returns the new entry, so its fields can be set in the same statement.
    pair.server.leaves().Emplace("a").SetCount(1);
    pair.server.leaves().Emplace("b");
    ASSERT_TRUE(pair.Sync());

    std::vector<std::string> log;
    // The explicit true asks for the entries already present, so "+a1" and "+b0" are logged while
    // subscribing.
    pair.client.leaves().OnAdd([&](const std::string& k, Leaf& l) { log.push_back("+" + k + std::to_string(l.count())); },
                               true);
    pair.client.leaves().OnRemove([&](const std::string& k, Leaf&) { log.push_back("-" + k); });
    pair.client.leaves().OnChange([&](const std::string& k, Leaf& l) { log.push_back("~" + k + std::to_string(l.count())); });
    EXPECT_EQ(log, (std::vector<std::string>{"+a1", "+b0"})) << "present entries are reported in order";

    log.clear();
    pair.server.leaves().Find("a")->SetCount(2);
    pair.server.leaves().Find("a")->SetLabel("x"); // two fields, one "changed"
    pair.server.leaves().Remove("b");
    pair.server.leaves().Emplace("c").SetCount(7); // new: added, never "changed"
    ASSERT_TRUE(pair.Sync());
    // Events come grouped as removed, added, then changed, not in the order the server wrote them.
    // Entry "a" had two fields set but is logged once, and "c" arrives with its count of 7 already
    // stored.
    EXPECT_EQ(log, (std::vector<std::string>{"-b", "+c7", "~a2"}));
}

TEST(MapEvents, ReplacedEntryIsRemovedThenAdded) {
    Pair pair;
    pair.server.leaves().Emplace("a");
    ASSERT_TRUE(pair.Sync());
    // Identifies the first entry by address, so the log can tell it from its replacement under the
    // same key.
    Leaf* before = pair.client.leaves().Find("a");
    std::vector<std::string> log;
    // Without the second argument OnAdd does not report entries already present, so the log starts
    // empty here.
    pair.client.leaves().OnAdd([&](const std::string& k, Leaf& l) { log.push_back("+" + k + (&l == before ? "old" : "new")); });
    pair.client.leaves().OnRemove([&](const std::string& k, Leaf& l) { log.push_back("-" + k + (&l == before ? "old" : "new")); });
    // Using a key that is taken replaces its entry, and the client sees that as a removal followed
    // by an addition.
    pair.server.leaves().Emplace("a");
    ASSERT_TRUE(pair.Sync());
    EXPECT_EQ(log, (std::vector<std::string>{"-aold", "+anew"}));
}

TEST(ArrayEvents, ItemsAndTexts) {
    Pair pair;
    std::vector<std::string> log;
    pair.client.list().OnAdd([&](std::size_t i, Leaf&) { log.push_back("+" + std::to_string(i)); });
    pair.client.list().OnRemove([&](std::size_t i, Leaf&) { log.push_back("-" + std::to_string(i)); });
    pair.client.list().OnChange([&](std::size_t i, Leaf& l) { log.push_back("~" + std::to_string(i) + ":" + std::to_string(l.count())); });
    pair.client.names().OnAdd([&](std::size_t i, const std::string& t) { log.push_back("+n" + std::to_string(i) + t); });
    pair.client.names().OnChange([&](std::size_t i, const std::string& t) { log.push_back("~n" + std::to_string(i) + t); });
    pair.client.names().OnRemove([&](std::size_t i, const std::string& t) { log.push_back("-n" + std::to_string(i) + t); });

    pair.server.list().Push();
    pair.server.list().Push();
    pair.server.names().Push("red");
    ASSERT_TRUE(pair.Sync());
    pair.server.list()[1].SetCount(6);
    pair.server.names().Set(0, "blue");
    // An empty string is a real item: it gets index 1 and is logged as "+n1" with nothing after
    // the number.
    pair.server.names().Push("");
    ASSERT_TRUE(pair.Sync());
    // Keeps the first item and drops the one at index 1, while the names lose both of theirs.
    pair.server.list().Truncate(1);
    pair.server.names().Truncate(0);
    ASSERT_TRUE(pair.Sync());

    // The first three entries come from the first patch, the next three from the second and the
    // rest from the last. In the second patch the item's field change "~1:6" comes after both name
    // events, although the server wrote it first. Removed texts are reported from the lowest index
    // up, with their old content.
    EXPECT_EQ(log, (std::vector<std::string>{"+0", "+1", "+n0red", "~n0blue", "+n1", "~1:6", "-1", "-n0blue", "-n1"}));
}

} // namespace
} // namespace Brindlecove::Rooms::Testing
