// SPDX-License-Identifier: MIT
#pragma once

#include "server/persist/snapshot_store.hpp"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

namespace Brindlecove::Server {

class Logger;

// One file per room, "<room id>.room" in a folder of its own (mode 0700,
// files 0600), each written whole: a temporary file, fsync, rename, then the
// folder's fsync, so a kill at any moment leaves the old snapshot or the new
// one, never half of either. One writer thread; while it writes, newer
// images of a room join the one waiting (a full state replaces it, patches
// follow it), so a busy room costs one write at a time however fast its
// messages come. The writer applies patches to the room's last state in a
// tree of its own (the game thread encodes no full state for them) and
// keeps only the resulting bytes, a few hundred per room.
class FileSnapshotStore final : public SnapshotStore {
public:
    using WallClock = std::function<std::chrono::system_clock::time_point()>;
    // An empty state tree of a room type, for applying its patches; nullptr
    // for a type it does not know (its images must then be full).
    using TreeFactory = std::function<std::unique_ptr<Rooms::SyncRoot>(std::string_view roomType)>;

    // Creates the folder; throws std::runtime_error naming it when it cannot.
    // maxPending bounds the rooms waiting for a write; an image beyond it is
    // refused (and counted), and the room's next image is full.
    FileSnapshotStore(std::filesystem::path folder, Logger& log, TreeFactory trees, std::size_t maxPending = 20000,
                      WallClock clock = &std::chrono::system_clock::now);
    ~FileSnapshotStore() override; // Close()

    [[nodiscard]] bool Save(Rooms::RoomImage image) override;
    void Remove(const std::string& roomId) override;
    [[nodiscard]] std::vector<Rooms::RoomImage> LoadAll(std::chrono::system_clock::time_point now,
                                                        std::chrono::seconds maxAge) override;
    void Close() override;

    // Blocks until everything queued before the call is on disk. For tests and benchmarks.
    void Flush();
    [[nodiscard]] const std::filesystem::path& Folder() const noexcept { return _folder; }
    [[nodiscard]] std::uint64_t Dropped() const noexcept;
    [[nodiscard]] std::uint64_t Written() const noexcept;
    // "<folder>/<room id>.room".
    [[nodiscard]] std::filesystem::path FileOf(const std::string& roomId) const;

private:
    // What waits for the writer: the latest image (its state full, or the
    // patches of every image since the last write), or nullopt when the room
    // ended (its file goes).
    using Pending = std::optional<Rooms::RoomImage>;
    // A room's patches waiting at most: far more than a second of a busy room
    // (60 messages and 20 ticks); past it the room's next image is full.
    static constexpr std::size_t MaxPendingPatches = 1024;
    void Run();
    void Write(const std::string& roomId, Pending& pending);
    // The room's whole state after the pending image, on the writer thread.
    [[nodiscard]] std::optional<Rooms::Bytes> StateAfter(const std::string& roomId, Rooms::RoomImage& image);
    void SetAside(const std::filesystem::path& file, std::string_view reason);

    std::filesystem::path _folder;
    Logger& _log;
    TreeFactory _trees;
    std::size_t _maxPending;
    WallClock _clock;
    mutable std::mutex _mutex;
    std::condition_variable _wake;
    std::condition_variable _idle;
    std::map<std::string, Pending, std::less<>> _pending;
    std::deque<std::string> _order; // rooms in the order they first waited
    bool _writing = false;
    bool _closed = false;
    bool _reportedFull = false;
    bool _failing = false; // the writer thread's own: the last write failed
    std::uint64_t _dropped = 0;
    std::uint64_t _written = 0;
    std::set<std::string, std::less<>> _needFull; // their patches could not be applied: refuse until a full image
    // The writer thread's own: each room's state as last written.
    std::map<std::string, Rooms::Bytes, std::less<>> _states;
    std::thread _writer;
};

// $XDG_DATA_HOME/brindlecove, else ~/.local/share/brindlecove.
[[nodiscard]] std::filesystem::path DefaultDataDirectory();

} // namespace Brindlecove::Server
