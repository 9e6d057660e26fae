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
#include <thread>

namespace Brindlecove::Server {

class Logger;

// One file per room, "<room id>.room" in a folder of its own (mode 0700,
// files 0600), each written whole: a temporary file, fsync, rename, then the
// folder's fsync, so a kill at any moment leaves the old snapshot or the new
// one, never half of either. One writer thread; while it writes, newer
// images of a room replace the one waiting (the latest wins), so a busy room
// costs one write at a time however fast its messages come.
class FileSnapshotStore final : public SnapshotStore {
public:
    using WallClock = std::function<std::chrono::system_clock::time_point()>;

    // Creates the folder; throws std::runtime_error naming it when it cannot.
    // maxPending bounds the rooms waiting for a write; an image beyond it is
    // dropped (and counted), the room's next one is written instead.
    FileSnapshotStore(std::filesystem::path folder, Logger& log, std::size_t maxPending = 20000,
                      WallClock clock = &std::chrono::system_clock::now);
    ~FileSnapshotStore() override; // Close()

    void Save(Rooms::RoomImage image) override;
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
    // nullopt: the room ended, delete its file.
    using Pending = std::optional<Rooms::RoomImage>;
    void Run();
    void Write(const std::string& roomId, const Pending& pending);
    void SetAside(const std::filesystem::path& file, std::string_view reason);

    std::filesystem::path _folder;
    Logger& _log;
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
    std::thread _writer;
};

// $XDG_DATA_HOME/brindlecove, else ~/.local/share/brindlecove.
[[nodiscard]] std::filesystem::path DefaultDataDirectory();

} // namespace Brindlecove::Server
