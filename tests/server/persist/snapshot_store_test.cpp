// SPDX-License-Identifier: MIT
// The file store of game-room snapshots: what goes in comes out, what was
// damaged, cut short, misnamed or of another version never does.
#include "server/persist/file_snapshot_store.hpp"

#include "server/core/log.hpp"
#include "server/persist/snapshot_format.hpp"
#include "tests/rooms/net/test_state.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sys/stat.h>

namespace Brindlecove::Server {
namespace {

using namespace std::chrono_literals;

// Tests a file store of room images through a fixture that gives each test its own temporary
// folder, a clock moved by hand and a list of captured log lines. A test saves images, waits with
// Flush or Close until the writer is done, and only then looks at files, counters or the log. Most
// then open a second store on the same folder and load from disk, as a restarted server would.
// Images are built from room id and sequence alone, so an expected image can be made again instead
// of being kept.
Rooms::RoomImage Image(const std::string& roomId, std::uint64_t sequence)
{
    Rooms::RoomImage image;
    image.roomId = roomId;
    image.roomType = "game";
    image.sequence = sequence;
    // The mask keeps the last byte within 0 to 127: sequence 200 gives 200 - 128 = 72. Sequences
    // 72 and 200 therefore share the same state, and only the sequence field tells them apart.
    image.state = {0x82, 0xa1, 'a', 0x01, 0xa1, 'b', static_cast<std::uint8_t>(sequence & 0x7f)};
    // The image carries the hash of the token, not the token. The two seats differ in every field,
    // one with a message count of zero, so a load that swaps or drops a field shows.
    image.seats.push_back({"sessionA", Rooms::HashToken("secretA"), 12, "Ally"});
    image.seats.push_back({"sessionB", Rooms::HashToken("secretB"), 0, "OldDog"});
    return image;
}

void ExpectSame(const Rooms::RoomImage& a, const Rooms::RoomImage& b)
{
    EXPECT_EQ(a.roomId, b.roomId);
    EXPECT_EQ(a.roomType, b.roomType);
    EXPECT_EQ(a.sequence, b.sequence);
    EXPECT_EQ(a.state, b.state);
    // Fatal, because the loop below indexes both lists by the length of the first. It leaves only
    // this helper; the calling test runs on.
    ASSERT_EQ(a.seats.size(), b.seats.size());
    for (std::size_t i = 0; i < a.seats.size(); ++i) {
        EXPECT_EQ(a.seats[i].sessionId, b.seats[i].sessionId);
        EXPECT_EQ(a.seats[i].tokenHash, b.seats[i].tokenHash);
        EXPECT_EQ(a.seats[i].messagesReceived, b.seats[i].messagesReceived);
        EXPECT_EQ(a.seats[i].role, b.seats[i].role);
    }
}

// A file that cannot be opened reads as empty, without an error. Callers that look for something
// absent must first make sure that the file is there.
Rooms::Bytes ReadBytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces what the file held. The folder must exist already, and a failed write is not reported.
// The stream closes on return, so the bytes can be read back at once.
void WriteBytes(const std::filesystem::path& file, const Rooms::Bytes& bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class SnapshotStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X's in place, so it needs a writable string, and
        // the path is taken from it only afterwards. The rooms folder is left for the store to
        // create.
        std::string pattern = (std::filesystem::temp_directory_path() / "bc-snapshots-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
        folder = root / "rooms";
    }
    void TearDown() override { std::filesystem::remove_all(root); }

    // Opens a store on the test's folder; calling it again plays a restart. The store uses the
    // fixture's log and clock, so it must not outlive the test.
    std::unique_ptr<FileSnapshotStore> Open()
    {
        // Gives the store an empty tree of the right kind to apply patches to. Only the type that
        // Image() writes is known; others get null.
        const auto trees = [](std::string_view type) -> std::unique_ptr<Rooms::SyncRoot> {
            if (type == "game") return std::make_unique<Rooms::Testing::TestState>();
            return nullptr;
        };
        // The clock is read through the fixture at each call, so moving `now` also moves the time
        // of a store that is already open.
        return std::make_unique<FileSnapshotStore>(folder, log, trees, 20000, [this] { return now; });
    }
    // Counts lines, not occurrences, and matches the start of the event name: a longer name with
    // the same beginning counts too. Lines from the writer are sure to be there only after Flush
    // or Close.
    [[nodiscard]] int Lines(std::string_view event) const
    {
        int n = 0;
        for (const auto& line : lines) n += line.find("event=" + std::string(event)) != std::string::npos;
        return n;
    }

    std::filesystem::path root, folder;
    std::chrono::system_clock::time_point now = std::chrono::system_clock::now();
    std::vector<std::string> lines;
    // Declared after `lines`, which it appends to, so the list is built before the logger and
    // destroyed after it.
    Logger log{LogLevel::Info, [this](std::string_view line) { lines.emplace_back(line); }};
};

TEST_F(SnapshotStoreTest, TheLatestImageOfEachRoomComesBackAndAnEndedRoomDoesNot)
{
    auto store = Open();
    // No Flush in between, so the writer may skip images that a newer one has already replaced.
    for (std::uint64_t i = 1; i <= 200; ++i) ASSERT_TRUE(store->Save(Image("ROOMAA", i)));
    ASSERT_TRUE(store->Save(Image("ROOMBB", 7)));
    ASSERT_TRUE(store->Save(Image("ROOMCC", 3)));
    // The save just before may still be waiting; after the removal it must not bring the file
    // back.
    store->Remove("ROOMCC");
    store->Flush();
    // Coalesced: never more writes than images, and the last one wins.
    EXPECT_LE(store->Written(), 201u);
    EXPECT_FALSE(std::filesystem::exists(store->FileOf("ROOMCC")));

    struct stat info{};
    ASSERT_EQ(::stat(store->FileOf("ROOMAA").c_str(), &info), 0);
    // The mask drops the file type bits and leaves the permissions: read and write for the owner
    // alone. The folder also needs the execute bit, or its owner could not enter it.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // No secret in the file, only its hash.
    const auto bytes = ReadBytes(store->FileOf("ROOMAA"));
    EXPECT_EQ(std::search(bytes.begin(), bytes.end(), std::begin("secretA"), std::end("secretA") - 1), bytes.end());

    // Needed before the reopening below: Open() builds the new store before the assignment
    // destroys the old one, so both exist for a moment on the same folder.
    store->Close();
    (void)store->Save(Image("ROOMDD", 1)); // after Close: ignored, no write
    store = Open();
    const auto images = store->LoadAll(now, 120s);
    ASSERT_EQ(images.size(), 2u);
    // The order counts as well: these checks expect ROOMAA ahead of ROOMBB.
    ExpectSame(images[0], Image("ROOMAA", 200));
    ExpectSame(images[1], Image("ROOMBB", 7));
    EXPECT_EQ(Lines("snapshot.refused"), 0);
}

TEST_F(SnapshotStoreTest, TheWriterAppliesPatchesToTheRoomsLastStateAndAsksForTheWholeStateWhenOneFails)
{
    // The room's own tree, as the game thread has it.
    Rooms::Testing::TestState room;
    room.Set("a", 1);
    (void)room.EncodeChanges();
    auto store = Open();
    auto image = Image("ROOMAA", 1);
    image.state = room.EncodeFull();
    ASSERT_TRUE(store->Save(image));
    // Builds an image that carries changes only: not full, no state, and the patches in the order
    // given. The writer needs an earlier state of the same room to make sense of it.
    const auto patched = [&](std::uint64_t sequence, std::vector<Rooms::Bytes> patches) {
        auto next = Image("ROOMAA", sequence);
        next.full = false;
        next.state.clear();
        for (auto& p : patches) next.patches.push_back(std::make_shared<const Rooms::Bytes>(std::move(p)));
        return next;
    };
    // The keys b0, b1 and b2 are each added once and then overwritten, so the patches cover both
    // cases. After step 50 the tree holds a = 50, b0 = 48, b1 = 49 and b2 = 50.
    for (std::int64_t i = 2; i <= 50; ++i) {
        room.Set("a", i);
        room.Set("b" + std::to_string(i % 3), i);
        ASSERT_TRUE(store->Save(patched(static_cast<std::uint64_t>(i), {room.EncodeChanges()})));
    }
    store->Flush();
    // Patches of a room whose state the store never had: nothing to apply them to.
    auto orphan = patched(1, {});
    orphan.roomId = "ROOMZZ";
    orphan.patches.push_back(std::make_shared<const Rooms::Bytes>(Rooms::Bytes{0x90}));
    EXPECT_TRUE(store->Save(orphan)); // taken now, refused by the writer
    store->Flush();
    EXPECT_EQ(Lines("snapshot.patch_failed"), 1);
    // The failure happens in the writer, after the first Save has returned true. The room learns
    // of it from the false of its next Save.
    EXPECT_FALSE(store->Save(orphan)) << "the room must send its whole state";

    // A patch that does not apply: the file keeps the last state, the room is asked for the whole one.
    const Rooms::Bytes good = room.EncodeFull();
    // True only means that the image was taken; the patch is not tried until the writer gets to
    // it.
    EXPECT_TRUE(store->Save(patched(51, {Rooms::Bytes{0x91, 0x93, 0xc2, 0xa1, 'z'}})));
    store->Flush();
    EXPECT_EQ(Lines("snapshot.patch_failed"), 2);
    room.Set("a", 99);
    // This patch is sound in itself, but it builds on a state the writer does not have, so it is
    // refused until a whole state arrives.
    EXPECT_FALSE(store->Save(patched(52, {room.EncodeChanges()})));
    auto whole = Image("ROOMAA", 53);
    whole.state = room.EncodeFull();
    store->Close();
    auto images = Open()->LoadAll(now, 120s);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].state, good);
    // Neither 51 nor 52 reached the file: the last state that applied stands with its own
    // sequence.
    EXPECT_EQ(images[0].sequence, 50u);

    store = Open();
    EXPECT_TRUE(store->Save(whole));
    store->Close();
    images = Open()->LoadAll(now, 120s);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].state, room.EncodeFull());
}

TEST_F(SnapshotStoreTest, AFileThatIsNotAnIntactSnapshotOfThisVersionIsRefusedOnceAndSetAside)
{
    // Stamped with the fixture's clock, so a refusal below cannot be due to age.
    const Rooms::Bytes good = EncodeSnapshot(Image("ROOMAA", 5), std::chrono::duration_cast<std::chrono::milliseconds>(
                                                                        now.time_since_epoch())
                                                                        .count());
    struct Case {
        const char* name;
        std::string file;
        // A function, so that each damaged file is built only when its case runs; the oversized
        // one is not held in memory throughout.
        std::function<Rooms::Bytes()> bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"truncated", "ROOMAA.room", [&] { return Rooms::Bytes(good.begin(), good.end() - 5); }, "truncated"},
        {"only a header", "ROOMAA.room", [&] { return Rooms::Bytes(good.begin(), good.begin() + 12); }, "truncated"},
        {"empty", "ROOMAA.room", [] { return Rooms::Bytes{}; }, "truncated"},
        {"a byte of the state flipped", "ROOMAA.room",
         [&] {
             auto b = good;
             // One bit changes and the length stays the same, so only the checksum can tell.
             b[b.size() / 2] ^= 0x40;
             return b;
         },
         "checksum mismatch"},
        {"another version", "ROOMAA.room",
         [&] {
             auto b = good;
             b[4] = 2;
             return b;
         },
         "another format version"},
        {"not a snapshot", "ROOMAA.room", [] { return Rooms::Bytes(100, 'x'); }, "not a room snapshot"},
        {"under another room's name", "ROOMZZ.room", [&] { return good; }, "room id mismatch"},
        {"too large", "ROOMAA.room", [&] { return Rooms::Bytes(MaxSnapshotBytes + 1, 'B'); }, "too large"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Before Open(), which creates the folder again. Without it the file set aside by one case
        // would still lie there in the next.
        std::filesystem::remove_all(folder);
        auto store = Open();
        WriteBytes(folder / c.file, c.bytes());
        // Drops whatever opening the store logged, so the count below covers LoadAll alone.
        lines.clear();
        EXPECT_TRUE(store->LoadAll(now, 120s).empty());
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("event=snapshot.refused"), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(c.reason), std::string::npos) << lines[0];
        EXPECT_FALSE(std::filesystem::exists(folder / c.file));
        EXPECT_TRUE(std::filesystem::exists(folder / (c.file + ".refused")));
        // Set aside: the next start says nothing more about it.
        EXPECT_TRUE(store->LoadAll(now, 120s).empty());
        EXPECT_EQ(lines.size(), 1u);
    }
}

TEST_F(SnapshotStoreTest, ASnapshotOlderThanTheSeatWindowAndAnUnfinishedWriteAreDropped)
{
    {
        // The inner scope ends this store before the leftover file is planted and the next store
        // opens.
        auto store = Open();
        ASSERT_TRUE(store->Save(Image("ROOMAA", 1)));
        ASSERT_TRUE(store->Save(Image("ROOMBB", 1)));
        store->Flush();
    }
    // A kill in the middle of a write leaves the temporary file; the snapshot it replaces stands.
    WriteBytes(folder / "ROOMBB.room.tmp", Rooms::Bytes(10, 'x'));
    auto store = Open();
    now += 121s;
    // The time passed in decides the age, not the store's clock. With the save at T, this call
    // asks for T + 61 s, within the 120 s window; the later one asks for T + 121 s, just past it.
    auto images = store->LoadAll(now - 60s, 120s); // ROOMAA and ROOMBB both 61 s old: kept
    EXPECT_EQ(images.size(), 2u);
    EXPECT_FALSE(std::filesystem::exists(folder / "ROOMBB.room.tmp"));
    images = store->LoadAll(now, 120s);
    EXPECT_TRUE(images.empty());
    EXPECT_EQ(Lines("snapshot.expired"), 2);
    EXPECT_FALSE(std::filesystem::exists(folder / "ROOMAA.room"));
}

TEST_F(SnapshotStoreTest, FailedWritesKeepThePreviousSnapshotAndAreLoggedOnceUntilOneSucceeds)
{
    auto store = Open();
    ASSERT_TRUE(store->Save(Image("ROOMAA", 1)));
    store->Flush();
    // Something in the way of both rooms' temporary files (as a full disk would be for every write).
    std::filesystem::create_directory(folder / "ROOMAA.room.tmp");
    // A directory cannot be opened as a file for writing, whoever runs the test, whereas removed
    // permissions would not stop root.
    std::filesystem::create_directory(folder / "ROOMBB.room.tmp");
    ASSERT_TRUE(store->Save(Image("ROOMAA", 2)));
    ASSERT_TRUE(store->Save(Image("ROOMBB", 2)));
    store->Flush();
    // Two rooms failed, yet one line is logged: the failure is reported for the store, not per
    // room.
    EXPECT_EQ(Lines("snapshot.write_failed"), 1);
    EXPECT_FALSE(std::filesystem::exists(store->FileOf("ROOMBB")));
    std::filesystem::remove(folder / "ROOMAA.room.tmp");
    std::filesystem::remove(folder / "ROOMBB.room.tmp");
    // Only ROOMBB is saved again. One success ends the failing spell, while ROOMAA's lost image 2
    // is not retried, so its file still holds image 1 at the end.
    ASSERT_TRUE(store->Save(Image("ROOMBB", 3)));
    store->Flush();
    EXPECT_EQ(Lines("snapshot.write_recovered"), 1);
    store->Close();
    const auto images = Open()->LoadAll(now, 120s);
    ASSERT_EQ(images.size(), 2u);
    ExpectSame(images[0], Image("ROOMAA", 1));
    ExpectSame(images[1], Image("ROOMBB", 3));
}

TEST_F(SnapshotStoreTest, AFolderThatCannotBeMadeIsRefusedWithTheFix)
{
    // A plain file stands where a parent folder is needed, so creating the folder below it must
    // fail.
    WriteBytes(root / "plain-file", {1});
    try {
        FileSnapshotStore store(root / "plain-file" / "rooms", log, {});
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        // The message has to name the option that the operator can change.
        EXPECT_NE(std::string(e.what()).find("--data-dir"), std::string::npos) << e.what();
    }
}

} // namespace
} // namespace Brindlecove::Server
