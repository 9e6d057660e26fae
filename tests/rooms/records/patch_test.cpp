// SPDX-License-Identifier: MIT
#include "tests/rooms/records/sample_records.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace Brindlecove::Rooms::Testing {
namespace {

// Checks that a server's record tree reaches its clients intact, by patch and by full state. The
// tests change the server tree, carry the changes over with Pair::Sync or EncodeChanges, and
// compare the client or a fresh joiner with it, often through EncodeFull because that covers
// contents and record ids at once. Others feed broken bytes and expect a refusal that leaves the
// tree as it was, or recover a client that missed a patch. EncodeChanges empties the server's log,
// so a patch that is not applied is gone and its changes can come back only with a full state.
std::vector<std::string> Keys(const MapOf<Leaf>& map) {
    std::vector<std::string> keys;
    for (auto [key, leaf] : map) keys.push_back(key);
    return keys;
}

// Widens the counts to int, so a failed comparison prints numbers where 8-bit values would print
// as characters.
std::vector<int> Counts(const ArrayOf<Leaf>& array) {
    std::vector<int> counts;
    for (Leaf& leaf : array) counts.push_back(leaf.count());
    return counts;
}

// Picks values at the edges of their types: -128 is the lowest int8, 65535 the highest uint16, and
// -0.0f differs from the default 0.0f in its sign bit alone. Empty texts are set on purpose, since
// they must not arrive as absent ones.
void FillEveryType(Sample& s) {
    s.SetText("");
    s.SetSmall(-128);
    s.SetPort(65535);
    s.SetRatio(-0.0f);
    s.SetOn(true);
    s.branch().SetFlag(true);
    s.branch().leaf().SetLabel("deep");
    s.leaves().Emplace("x").SetCount(127);
    s.leaves().Emplace("").SetLabel(""); // the empty key is a key like any other
    s.list().Push().SetCount(3);
    s.names().Push("");
    s.names().Push("Blue");
}

// ---- Round trips.

TEST(RoundTrip, EveryWireTypeByPatchAndByFullState) {
    Pair pair;
    FillEveryType(pair.server);
    ASSERT_TRUE(pair.Sync()) << pair.client.LastError();
    // Sees the full state and no patch, so the loop below puts both encodings through the same
    // checks.
    Sample joiner;
    ASSERT_TRUE(joiner.ApplyFull(pair.server.EncodeFull())) << joiner.LastError();

    for (Sample* c : {&pair.client, &joiner}) {
        EXPECT_EQ(c->text(), pair.server.text());
        EXPECT_EQ(c->small(), pair.server.small());
        EXPECT_EQ(c->port(), pair.server.port());
        // Compared by bits because -0.0f == 0.0f is true, which would hide a lost sign.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(c->ratio()), std::bit_cast<std::uint32_t>(pair.server.ratio()));
        EXPECT_EQ(c->on(), pair.server.on());
        EXPECT_EQ(c->branch().flag(), pair.server.branch().flag());
        EXPECT_EQ(c->branch().leaf().label(), pair.server.branch().leaf().label());
        EXPECT_EQ(Keys(c->leaves()), Keys(pair.server.leaves()));
        ASSERT_NE(c->leaves().Find(""), nullptr);
        EXPECT_EQ(c->leaves().Find("")->label(), Text(""));
        EXPECT_EQ(c->leaves().Find("x")->count(), 127);
        EXPECT_EQ(Counts(c->list()), Counts(pair.server.list()));
        EXPECT_EQ(std::vector<std::string>(c->names().begin(), c->names().end()),
                  std::vector<std::string>(pair.server.names().begin(), pair.server.names().end()));
        // Same content and same record ids: the encodings agree byte for byte.
        EXPECT_EQ(c->EncodeFull(), pair.server.EncodeFull());
    }
}

TEST(RoundTrip, AbsentAndEmptyTextAreDistinct) {
    Pair pair;
    // Walks between absent, empty and filled in both directions; the last step goes from absent to
    // empty, which a reader that merged the two would take for no change.
    const std::vector<Text> steps{Text(""), Text("x"), Text(""), std::nullopt, Text("")};
    std::vector<std::pair<Text, Text>> calls;
    pair.client.OnTextChange([&](const Text& now, const Text& before) { calls.emplace_back(now, before); });
    for (const Text& t : steps) {
        pair.server.SetText(t);
        ASSERT_TRUE(pair.Sync());
        EXPECT_EQ(pair.client.text(), t);
    }
    // One call for each step and none for subscribing, as the text is still absent at that time.
    ASSERT_EQ(calls.size(), steps.size());
    // Starts absent, the value that the first step replaces.
    Text before;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(calls[i], std::make_pair(steps[i], before));
        before = steps[i];
    }
}

class Float32Exact : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(Float32Exact, BitsSurviveBothEncodings) {
    const float value = std::bit_cast<float>(GetParam());
    Pair pair;
    pair.server.SetRatio(value);
    pair.server.branch().leaf().SetCount(1);
    ASSERT_TRUE(pair.Sync());
    Sample joiner;
    ASSERT_TRUE(joiner.ApplyFull(pair.server.EncodeFull()));
    EXPECT_EQ(std::bit_cast<std::uint32_t>(pair.client.ratio()), GetParam());
    EXPECT_EQ(std::bit_cast<std::uint32_t>(joiner.ratio()), GetParam());
}

// NaN and infinity have no place here, because SetRatio throws on them.
INSTANTIATE_TEST_SUITE_P(Values, Float32Exact,
                         ::testing::Values(0x80000000u /* -0.0 */, 0x00000001u /* smallest subnormal */,
                                           0x7F7FFFFFu /* largest */, 0xFF7FFFFFu, 0x3EAAAAABu /* 1/3 */,
                                           0x3DCCCCCDu /* 0.1 */));

TEST(RoundTrip, MapKeepsInsertionOrder) {
    Pair pair;
    for (const char* k : {"b", "a", "c"}) pair.server.leaves().Emplace(k);
    ASSERT_TRUE(pair.Sync());
    // From b, a, c the removal leaves b, c, and adding "a" again puts it at the end: b, c, a. A
    // client that kept the old place of a removed key would show b, a, c.
    pair.server.leaves().Remove("a");
    pair.server.leaves().Emplace("a");
    pair.server.leaves().Emplace("b").SetCount(2); // replacing keeps the place
    ASSERT_TRUE(pair.Sync());
    // The full state has to carry the order too, since this tree never saw the steps that led to
    // it.
    Sample joiner;
    ASSERT_TRUE(joiner.ApplyFull(pair.server.EncodeFull()));

    const std::vector<std::string> expected{"b", "c", "a"};
    EXPECT_EQ(Keys(pair.server.leaves()), expected);
    EXPECT_EQ(Keys(pair.client.leaves()), expected);
    EXPECT_EQ(Keys(joiner.leaves()), expected);
    EXPECT_EQ(pair.client.leaves().Find("b")->count(), 2);
    EXPECT_TRUE(pair.client.leaves().Contains("c"));
    EXPECT_FALSE(pair.client.leaves().Contains("d"));
}

TEST(RoundTrip, ArrayReplaceAndTruncate) {
    Pair pair;
    for (std::int8_t n : {1, 2, 3}) pair.server.list().Push().SetCount(n);
    pair.server.names().Push("a");
    pair.server.names().Push("b");
    ASSERT_TRUE(pair.Sync());
    // Taken before the next round, so that the comparison below can tell an item left alone from
    // one rebuilt with the same content.
    Leaf* kept = pair.client.list().At(0);

    // The count is set while the leaf is still outside the tree; attaching it must send the value
    // along with the new record.
    auto nine = std::make_unique<Leaf>();
    nine->SetCount(9);
    pair.server.list().Set(1, std::move(nine));
    pair.server.names().Set(0, "z");
    ASSERT_TRUE(pair.Sync());
    EXPECT_EQ(Counts(pair.client.list()), (std::vector<int>{1, 9, 3}));
    EXPECT_EQ(pair.client.list().At(0), kept) << "untouched items keep their identity";
    EXPECT_EQ(pair.client.names()[0], "z");

    // The argument is the number of items to keep, so of 1, 9, 3 the 1 remains.
    pair.server.list().Truncate(1);
    pair.server.names().Clear();
    ASSERT_TRUE(pair.Sync());
    EXPECT_EQ(Counts(pair.client.list()), std::vector<int>{1});
    // Reading past the end with At gives null, while Set past the end throws, as the setter test
    // below shows.
    EXPECT_EQ(pair.client.list().At(1), nullptr);
    EXPECT_EQ(pair.client.names().Count(), 0u);
}

// ---- The server's change log.

TEST(ChangeLog, AddedThenRemovedInOneRoundStillMakesAValidPatch) {
    Pair pair;
    pair.server.leaves().Emplace("keep");
    ASSERT_TRUE(pair.Sync());
    // The client never hears of "tmp" before it is gone again, and "keep" is changed, removed and
    // then added as a new record. The log therefore gathers changes to records that no longer
    // exist when the patch is encoded.
    Leaf& gone = pair.server.leaves().Emplace("tmp");
    gone.SetCount(4);
    pair.server.leaves().Find("keep")->SetCount(1);
    pair.server.leaves().Remove("keep");
    pair.server.leaves().Remove("tmp");
    pair.server.leaves().Emplace("keep").SetCount(5);
    // The first replacement is itself replaced before the round ends; the count of 6 belongs to
    // the second one and has to arrive there.
    pair.server.SetBranch(std::make_unique<Branch>());
    pair.server.SetBranch(std::make_unique<Branch>());
    pair.server.branch().leaf().SetCount(6);
    ASSERT_TRUE(pair.Sync()) << pair.client.LastError();
    EXPECT_EQ(pair.client.EncodeFull(), pair.server.EncodeFull());
}

TEST(ChangeLog, RepeatedSetsOfOneFieldTravelOnce) {
    Pair pair;
    pair.server.SetSmall(1);
    // This patch is used for its size and is not sent. Values 1 to 4 take one byte alike, so a
    // second entry for the field would show up as a longer patch.
    const std::size_t once = pair.server.EncodeChanges().size();
    for (std::int8_t v : {2, 3, 4}) pair.server.SetSmall(v);
    const Bytes patch = pair.server.EncodeChanges();
    EXPECT_EQ(patch.size(), once);
    // The client missed the patch with 1, but a scalar change needs nothing from earlier rounds
    // and still applies.
    ASSERT_TRUE(pair.client.ApplyPatch(patch));
    EXPECT_EQ(pair.client.small(), 4);
}

TEST(ChangeLog, HasChangesOnlyForRealChanges) {
    Sample s;
    (void)s.EncodeChanges();
    // The log was drained just before, so what follows answers for the setters alone.
    EXPECT_FALSE(s.HasChanges());
    s.SetSmall(0); // already the value
    s.SetRatio(0.0f);
    EXPECT_FALSE(s.HasChanges());
    s.SetRatio(-0.0f); // a different float by its bits
    EXPECT_TRUE(s.HasChanges());
    (void)s.EncodeChanges();
    EXPECT_FALSE(s.HasChanges());
    // Nothing to report means a patch of zero bytes, without even a header.
    EXPECT_TRUE(s.EncodeChanges().empty());
}

TEST(ChangeLog, OneSmallChangeFitsTheWireBudget) {
    Pair pair;
    // The leaf is record 2 of a fresh tree, so the change takes one byte for the record, one for
    // the field and one for the value: 3 bytes, within the budget of 4.
    pair.server.branch().leaf().SetCount(-1);
    EXPECT_LE(pair.server.EncodeChanges().size(), 4u);
}

TEST(Setters, RefuseValuesNoClientWouldAccept) {
    // The server throws on the same kinds of value that a client refuses in a patch, so a bad
    // value stops at its setter instead of making the clients reject a whole round.
    Sample s;
    EXPECT_THROW(s.SetRatio(std::numeric_limits<float>::quiet_NaN()), std::invalid_argument);
    EXPECT_THROW(s.SetRatio(std::numeric_limits<float>::infinity()), std::invalid_argument);
    // The first byte opens a two-byte UTF-8 sequence and the second is not a continuation byte.
    EXPECT_THROW(s.SetText(std::string("\xC3\x28")), std::invalid_argument);
    EXPECT_THROW(s.SetText(std::string(kMaxTextBytes + 1, 'a')), std::invalid_argument);
    // Map keys travel as text and are held to the same rule.
    EXPECT_THROW(s.leaves().Emplace(std::string("\xFF")), std::invalid_argument);
    // The list is empty, so index 3 does not exist; Set replaces items and does not grow the list.
    EXPECT_THROW(s.list().Set(3, std::make_unique<Leaf>()), std::out_of_range);
    // A setter that throws must leave the old value in place.
    EXPECT_EQ(s.ratio(), 0.0f);
    EXPECT_EQ(s.text(), std::nullopt);
}

// ---- Malformed input: refused whole, tree untouched, no handler run.

struct BadPatch {
    // Becomes part of the test's name, so it has to be unique and made of letters, digits and
    // underscores.
    const char* name;
    Bytes bytes;
};

class MalformedPatch : public ::testing::TestWithParam<BadPatch> {};

// Ids of the client below: root 0, branch 1, branch.leaf 2 (a fresh tree's
// layout), leaves["a"] 3, list[0] 4. Fields of Sample: 0 text, 1 small,
// 2 port, 3 ratio, 4 on, 5 branch, 6 leaves, 7 list, 8 names.
TEST_P(MalformedPatch, IsRefusedAndChangesNothing) {
    Pair pair;
    pair.server.SetSmall(1);
    pair.server.leaves().Emplace("a");
    pair.server.list().Push();
    pair.server.names().Push("n");
    ASSERT_TRUE(pair.Sync());
    // Guards the cases below: if the ids were handed out differently, the bytes would name other
    // records and could be refused for the wrong reason.
    ASSERT_EQ(pair.client.leaves().Find("a")->RecordId(), 3u);
    const Bytes before = pair.client.EncodeFull();
    int calls = 0;
    pair.client.OnChange([&] { ++calls; });
    // The false turns off the call on subscribing, which would otherwise count, since small is
    // already 1 here. The other handlers are likewise expected to stay silent until a patch is
    // applied.
    pair.client.OnSmallChange([&](std::int8_t, std::int8_t) { ++calls; }, false);
    pair.client.leaves().OnAdd([&](const std::string&, Leaf&) { ++calls; });
    pair.client.leaves().OnRemove([&](const std::string&, Leaf&) { ++calls; });
    pair.client.list().OnRemove([&](std::size_t, Leaf&) { ++calls; });

    EXPECT_FALSE(pair.client.ApplyPatch(GetParam().bytes));
    EXPECT_FALSE(pair.client.LastError().empty());
    // Compares the whole encoding, so an operation that was applied before the bad one and not
    // undone shows up here.
    EXPECT_EQ(pair.client.EncodeFull(), before);
    // Handlers may run only once the whole patch has been accepted; one called earlier would have
    // seen a change that was then taken back.
    EXPECT_EQ(calls, 0);

    Sample fresh;
    const Bytes empty = fresh.EncodeFull();
    EXPECT_FALSE(fresh.ApplyFull(GetParam().bytes)) << "a full state is checked the same way";
    EXPECT_EQ(fresh.EncodeFull(), empty);
}

// The bytes rely on the ids and field numbers noted above the test. TruncatedUInt16, for one,
// names record 0 and field 2, the port, and then gives a single byte where two are needed.
// Reordering Sample's fields, or the records the test creates, means going through these rows
// again, or a row may fail for a reason other than the one in its name.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedPatch,
    ::testing::Values(BadPatch{"TruncatedRecordId", {0x80}},
                      BadPatch{"TruncatedFieldByte", {0x00}},
                      BadPatch{"TruncatedUInt16", {0x00, 0x02, 0x01}},
                      BadPatch{"TruncatedFloat32", {0x00, 0x03, 0x01, 0x02}},
                      BadPatch{"TruncatedText", {0x00, 0x00, 0x05, 'a'}},
                      BadPatch{"OverlongVarint", {0x80, 0x00, 0x01, 0x05}},
                      BadPatch{"UnknownRecordRef", {0x63, 0x01, 0x05}},
                      BadPatch{"FieldOutOfRange", {0x00, 0x09, 0x01}},
                      BadPatch{"HighestFieldNumber", {0x02, 0x3F, 0x01}},
                      BadPatch{"UnknownOperation", {0x00, 0xC1, 0x01}},
                      BadPatch{"PutOnScalar", {0x00, 0x41, 0x01}},
                      BadPatch{"SetOnMap", {0x00, 0x06, 0x00}},
                      BadPatch{"RemoveOnRef", {0x00, 0x85, 0x00}},
                      BadPatch{"BooleanNotZeroOrOne", {0x00, 0x04, 0x02}},
                      BadPatch{"Float32NaN", {0x00, 0x03, 0x00, 0x00, 0xC0, 0x7F}},
                      BadPatch{"Float32Infinity", {0x00, 0x03, 0x00, 0x00, 0x80, 0x7F}},
                      BadPatch{"TextNotUtf8", {0x00, 0x00, 0x03, 0xC3, 0x28}},
                      BadPatch{"TextLongerThanLimit", {0x00, 0x00, 0x82, 0x80, 0x04}},
                      BadPatch{"RemoveMissingKey", {0x00, 0x86, 0x01, 'z'}},
                      BadPatch{"ArrayIndexPastEnd", {0x00, 0x47, 0x05, 0x32}},
                      BadPatch{"TruncatePastEnd", {0x00, 0x87, 0x05}},
                      BadPatch{"NewRecordIdInUse", {0x00, 0x46, 0x01, 'q', 0x02}},
                      BadPatch{"RemovedIdReused", {0x00, 0x86, 0x01, 'a', 0x00, 0x46, 0x01, 'b', 0x03}},
                      BadPatch{"IdInsideAnotherNewRecord", {0x00, 0x05, 0x3C, 0x00, 0x46, 0x01, 'q', 0x3D}},
                      BadPatch{"ReferenceBeforeAdd", {0x32, 0x00, 0x01, 0x00, 0x46, 0x01, 'q', 0x32}},
                      // Good operations of every kind, then one bad one: all undone.
                      BadPatch{"GoodOperationsThenBad",
                               {0x00, 0x01, 0x07,             // small = 7
                                0x00, 0x46, 0x01, 'n', 0x3C,  // leaves["n"] = new record 60
                                0x3C, 0x00, 0x09,             // its count = 9
                                0x00, 0x86, 0x01, 'a',        // remove leaves["a"]
                                0x00, 0x87, 0x00,             // list keeps 0 items
                                0x00, 0x48, 0x00, 0x01, 'm',  // names[0] = "m"
                                0x00, 0x05, 0x46,             // branch = new record 70
                                0x63, 0x01, 0x01}}),          // record 99: unknown
    [](const auto& info) { return std::string(info.param.name); });

TEST(MalformedPatch, EveryCutThroughAnOperationIsRefused) {
    Pair pair;
    pair.server.SetText("hello");
    const Bytes whole = pair.server.EncodeChanges();
    // Record, field, length and five letters make 8 bytes, so the cuts run from 1 to 7. The patch
    // holds a single operation on purpose: with two, a cut between them would leave a valid
    // shorter patch. Zero is left out because an empty patch cuts through nothing.
    for (std::size_t cut = 1; cut < whole.size(); ++cut) {
        // A new tree for each cut, so no result depends on the one before.
        Sample client;
        EXPECT_FALSE(client.ApplyPatch(std::span(whole).first(cut))) << "cut at " << cut;
        EXPECT_EQ(client.text(), std::nullopt);
    }
}

// ---- Recovery through a full state.

TEST(FullState, RecoversFromAMissedPatchAndKeepsSubscriptions) {
    Pair pair;
    pair.server.leaves().Emplace("a");
    (void)pair.server.EncodeChanges(); // lost on the way
    pair.server.leaves().Find("a")->SetCount(3);
    pair.server.SetSmall(2);
    EXPECT_FALSE(pair.Sync()) << "the next patch names a record the client never got";
    // The change to small was valid by itself, but it shared a patch with the unknown record and
    // is refused along with it.
    EXPECT_EQ(pair.client.small(), 0);

    std::vector<std::pair<int, int>> small;
    std::vector<std::string> added;
    // Small is still 0 at this point, so subscribing makes no call and the single entry expected
    // below comes from the full state.
    pair.client.OnSmallChange([&](std::int8_t now, std::int8_t before) { small.emplace_back(now, before); });
    pair.client.leaves().OnAdd([&](const std::string& k, Leaf& l) { added.push_back(k + std::to_string(l.count())); });
    Branch* branch = &pair.client.branch();

    // The failed Sync has already emptied the server's log, so the leaf and both values can reach
    // the client only this way.
    ASSERT_TRUE(pair.client.ApplyFull(pair.server.EncodeFull()));
    EXPECT_EQ(small, (std::vector<std::pair<int, int>>{{2, 0}}));
    // The handler reads the leaf's count, so "a3" also shows that a new record is filled in before
    // it is announced.
    EXPECT_EQ(added, std::vector<std::string>{"a3"});
    EXPECT_EQ(&pair.client.branch(), branch) << "records the client holds are kept";

    // Patches apply again afterwards.
    pair.server.leaves().Find("a")->SetCount(4);
    ASSERT_TRUE(pair.Sync());
    EXPECT_EQ(pair.client.leaves().Find("a")->count(), 4);

    // A full state equal to what the client holds runs nothing.
    small.clear();
    ASSERT_TRUE(pair.client.ApplyFull(pair.server.EncodeFull()));
    EXPECT_TRUE(small.empty());
}

TEST(FullState, JoinerFollowsPatchesAfterAFlushedFullState) {
    Pair pair;
    pair.server.leaves().Emplace("a").SetCount(1);
    pair.server.SetBranch(std::make_unique<Branch>());
    // A joiner's full state goes out right after the round's patch...
    ASSERT_TRUE(pair.Sync());
    Sample joiner;
    // The full state brings the record ids along, so the joiner knows leaf "a" by the id that the
    // next patch will use for it.
    ASSERT_TRUE(joiner.ApplyFull(pair.server.EncodeFull()));
    // ...so both follow the next patch alike.
    pair.server.list().Push();
    pair.server.leaves().Find("a")->SetCount(2);
    // Encoded once and given to both, because a second call would find the log empty.
    const Bytes next = pair.server.EncodeChanges();
    ASSERT_TRUE(joiner.ApplyPatch(next)) << joiner.LastError();
    ASSERT_TRUE(pair.client.ApplyPatch(next));
    EXPECT_EQ(joiner.EncodeFull(), pair.server.EncodeFull());
    EXPECT_EQ(pair.client.EncodeFull(), pair.server.EncodeFull());
}

TEST(FullState, AServerTreeLoadedFromItsOwnFullStateGoesOnPatchingItsClients) {
    // A restarted server: its tree comes from the full state the last one
    // encoded, and a client that takes that full state follows its patches.
    Sample before;
    FillEveryType(before);
    before.leaves().Emplace("y").SetCount(5);
    const Bytes full = before.EncodeFull();
    Sample server;
    ASSERT_TRUE(server.LoadFull(full)) << server.LastError();
    // Loading must not count as a change. Otherwise the first patch would add records that clients
    // already hold from the full state, and they would refuse it.
    EXPECT_FALSE(server.HasChanges());
    Sample client;
    ASSERT_TRUE(client.ApplyFull(server.EncodeFull()));
    // Scalars, a new record (its ids must not collide with the loaded ones) and a removal.
    server.SetSmall(7);
    server.leaves().Emplace("z").SetCount(9);
    server.list().Push().SetCount(4);
    server.leaves().Remove("x");
    ASSERT_TRUE(server.HasChanges());
    ASSERT_TRUE(client.ApplyPatch(server.EncodeChanges())) << client.LastError();
    // Equal bytes mean equal record ids too, so the loaded server and its client numbered the new
    // records alike.
    EXPECT_EQ(client.EncodeFull(), server.EncodeFull());
    EXPECT_EQ(client.leaves().Find("z")->count(), 9);

    Sample refused;
    // Half of the encoding, which ends before the tree is complete.
    const Bytes cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(full.size() / 2));
    EXPECT_FALSE(refused.LoadFull(cut));
    // A load that fails leaves the tree like a newly made one, with nothing of the first half in
    // it.
    EXPECT_EQ(refused.EncodeFull(), Sample().EncodeFull());
}

TEST(FullState, AResentRoundIsRefusedNotGuessed) {
    // Without the flush the joiner's state already holds the round's new
    // records; the patch names their ids again and is refused, and the
    // joiner recovers through a full state.
    Pair pair;
    pair.server.leaves().Emplace("a");
    Sample joiner;
    // EncodeFull does not empty the log, so the adding of "a" is in this state and again in the
    // patch encoded next.
    ASSERT_TRUE(joiner.ApplyFull(pair.server.EncodeFull()));
    EXPECT_FALSE(joiner.ApplyPatch(pair.server.EncodeChanges()));
    // The same joiner is used again: the refusal left it in a state from which a full state still
    // applies.
    ASSERT_TRUE(joiner.ApplyFull(pair.server.EncodeFull()));
    EXPECT_EQ(joiner.EncodeFull(), pair.server.EncodeFull());
}

} // namespace
} // namespace Brindlecove::Rooms::Testing
