// SPDX-License-Identifier: MIT
#include "server/persist/file_snapshot_store.hpp"

#include "server/core/log.hpp"
#include "server/persist/snapshot_format.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <utility>
#include <sys/stat.h>
#include <unistd.h>

namespace Brindlecove::Server {
namespace {

// Keeps the newest snapshot of each room on disk and reads the files back for a new start. Save
// and Remove only queue work under the mutex; the single writer thread in Run takes one room at a
// time, StateAfter builds its whole state and Write replaces its file. A queued room has one entry
// in _pending and one in _order, added and taken out together. When Save returns false the caller
// owes a full image. _states and _failing are touched by the writer thread alone, so they need no
// lock. LoadAll belongs before the first Save, and Close lets the writer finish the queue.
constexpr std::string_view Extension = ".room";
constexpr std::string_view TemporaryExtension = ".room.tmp";
constexpr std::string_view RefusedExtension = ".refused";

std::int64_t UnixMs(std::chrono::system_clock::time_point at)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count();
}

// One write may take only part of the bytes: of 10000, a first call may store 4096, and the next
// starts at offset 4096. A signal that interrupts the call is no failure, so it is tried again.
bool WriteAll(int fd, const Rooms::Bytes& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

void SyncFolder(const std::filesystem::path& folder)
{
    // The rename is durable only once the folder's entry is.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Best effort: the files already have their final names here, and only their survival of a
    // power loss depends on this sync.
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
}

// Reads the whole file, or returns nullopt with the cause in *why, which must not be null.
// O_NOFOLLOW makes the open fail on a symbolic link.
std::optional<Rooms::Bytes> ReadFile(const std::filesystem::path& file, std::string* why)
{
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        *why = std::string("cannot open: ") + std::strerror(errno);
        return std::nullopt;
    }
    Rooms::Bytes bytes;
    std::uint8_t buffer[8192];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            *why = std::string("cannot read: ") + std::strerror(errno);
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        bytes.insert(bytes.end(), buffer, buffer + n);
        if (bytes.size() > MaxSnapshotBytes) break; // the decoder refuses it as too large
    }
    ::close(fd);
    return bytes;
}

bool EndsWith(std::string_view text, std::string_view end)
{
    // The size test comes first because the subtraction is unsigned and would wrap for a text
    // shorter than the ending.
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

} // namespace

std::filesystem::path DefaultDataDirectory()
{
    // Only an absolute path counts; an empty or relative value falls through to HOME. With neither
    // usable the result is ./.local/share/brindlecove, relative to the working directory.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/') {
        return std::filesystem::path(data) / "brindlecove";
    }
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : ".") / ".local" / "share" / "brindlecove";
}

FileSnapshotStore::FileSnapshotStore(std::filesystem::path folder, Logger& log, TreeFactory trees,
                                     std::size_t maxPending, WallClock clock)
    : _folder(std::move(folder)), _log(log), _trees(std::move(trees)), _maxPending(maxPending), _clock(std::move(clock))
{
    std::error_code ec;
    std::filesystem::create_directories(_folder, ec);
    // The return value of create_directories is no help, since it is false for a folder that
    // already exists; the error code and the second look decide.
    if (ec || !std::filesystem::is_directory(_folder)) {
        throw std::runtime_error("cannot create the snapshot folder " + _folder.string() +
                                 ": set --data-dir (BRINDLECOVE_DATA_DIR) to a writable folder, or --no-snapshots");
    }
    // Tokens are hashed, but the state and session ids are the players' own.
    std::filesystem::permissions(_folder, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace, ec);
    // Started last, when every member Run uses is ready; a throw above leaves no thread to join.
    _writer = std::thread([this] { Run(); });
}

FileSnapshotStore::~FileSnapshotStore() { Close(); }

// Does not check the id itself: Save and Remove turn away unsuitable ones before anything is
// queued.
std::filesystem::path FileSnapshotStore::FileOf(const std::string& roomId) const
{
    return _folder / (roomId + std::string(Extension));
}

bool FileSnapshotStore::Save(Rooms::RoomImage image)
{
    // The id names a file: only the room host's own id characters may.
    if (!IsSnapshotRoomId(image.roomId)) return true; // never written: asking for a full image would not help
    std::unique_lock lock(_mutex);
    // Returns true although nothing is stored: after Close a full image would be no more use than
    // this one.
    if (_closed) return true;
    // A full image needs no earlier state, so it ends the room's refusal; patches are turned away
    // until one comes.
    if (image.full) {
        if (const auto need = _needFull.find(image.roomId); need != _needFull.end()) _needFull.erase(need);
    } else if (_needFull.contains(image.roomId)) {
        return false;
    }
    auto it = _pending.find(image.roomId);
    if (it != _pending.end() && it->second) {
        // Joined with the image already waiting: a full state replaces it, patches follow it.
        Rooms::RoomImage& waiting = *it->second;
        // The room keeps its place in _order, so only the content of the waiting entry changes.
        if (image.full) {
            waiting = std::move(image);
            return true;
        }
        // With 1000 patches waiting, 24 more still fit (1024) but 30 do not (1030). What already
        // waits is still written; the new patches are lost to it, so later ones would not follow
        // on and must wait for a full image.
        if (waiting.patches.size() + image.patches.size() > MaxPendingPatches) {
            _needFull.insert(image.roomId);
            return false;
        }
        waiting.patches.insert(waiting.patches.end(), std::make_move_iterator(image.patches.begin()),
                               std::make_move_iterator(image.patches.end()));
        waiting.sequence = image.sequence;
        waiting.seats = std::move(image.seats);
        return true;
    }
    if (it != _pending.end()) {
        // The room's removal waits: a later image means the id lives again.
        if (!image.full) return false;
        it->second = std::move(image);
        return true;
    }
    // Only a room not yet waiting can be dropped; images for waiting rooms were joined above and
    // do not lengthen the queue.
    if (_pending.size() >= _maxPending) {
        ++_dropped;
        _needFull.insert(image.roomId);
        const bool report = !std::exchange(_reportedFull, true);
        lock.unlock();
        if (report) _log.Warn("snapshot.queue_full", {{"pending", static_cast<std::uint64_t>(_maxPending)}});
        return false;
    }
    _order.push_back(image.roomId);
    // The key is copied first, as the image that holds the id is moved away in the same call.
    std::string id = image.roomId;
    _pending.emplace(std::move(id), std::move(image));
    lock.unlock();
    _wake.notify_one();
    return true;
}

void FileSnapshotStore::Remove(const std::string& roomId)
{
    if (!IsSnapshotRoomId(roomId)) return;
    std::unique_lock lock(_mutex);
    if (_closed) return;
    _needFull.erase(roomId);
    auto it = _pending.find(roomId);
    if (it != _pending.end()) {
        // The waiting image becomes a removal in place; the id is already in _order and must not
        // be added twice.
        it->second.reset();
        return;
    }
    // A removal is never dropped: a file left behind would bring an ended room back.
    _order.push_back(roomId);
    _pending.emplace(roomId, std::nullopt);
    lock.unlock();
    _wake.notify_one();
}

void FileSnapshotStore::Run()
{
    std::unique_lock lock(_mutex);
    for (;;) {
        // Close also wakes the thread, but the loop ends only once _order is empty, so rooms
        // queued before Close are still written.
        _wake.wait(lock, [this] { return _closed || !_order.empty(); });
        if (_order.empty()) break; // closed, and everything written
        _writing = true;
        while (!_order.empty()) {
            const std::string roomId = std::move(_order.front());
            _order.pop_front();
            // Taking the entry out before unlocking lets Save queue a new one for the same room
            // while this one is being written. The lock is released for the slow disk work, so
            // callers do not wait for it.
            auto node = _pending.extract(roomId);
            lock.unlock();
            Write(roomId, node.mapped());
            lock.lock();
        }
        lock.unlock();
        // One folder sync serves the whole batch of renames and removals. _writing stays true
        // until it is done, so Flush cannot return before it.
        SyncFolder(_folder);
        lock.lock();
        _writing = false;
        // The queue was drained, so the next overflow is reported again: one warning for each time
        // it fills up.
        _reportedFull = false;
        _idle.notify_all();
    }
    _idle.notify_all();
}

std::optional<Rooms::Bytes> FileSnapshotStore::StateAfter(const std::string& roomId, Rooms::RoomImage& image)
{
    Rooms::Bytes state;
    // A full image may also carry patches that Save joined to it later; they are applied on top of
    // this state below.
    if (image.full) {
        state = std::move(image.state);
    } else if (auto known = _states.find(roomId); known != _states.end()) {
        state = known->second;
    } else {
        return std::nullopt; // patches of a room this store never had the state of
    }
    if (image.patches.empty()) return state;
    // A tree for this write only: kept, thousands of rooms' trees would cost
    // tens of megabytes; their bytes cost a few hundred each.
    auto tree = _trees ? _trees(image.roomType) : nullptr;
    if (!tree || !tree->ApplyFull(state)) return std::nullopt;
    for (const auto& patch : image.patches) {
        // One failed patch gives up the whole image, since the ones after it build on its result.
        if (!patch || !tree->ApplyPatch(*patch)) return std::nullopt;
    }
    return tree->EncodeFull();
}

void FileSnapshotStore::Write(const std::string& roomId, Pending& pending)
{
    const auto file = FileOf(roomId);
    if (!pending) {
        _states.erase(roomId);
        // A missing file is fine: the room may have ended before its first write.
        if (::unlink(file.c_str()) != 0 && errno != ENOENT) {
            _log.Warn("snapshot.remove_failed", {{"room", roomId}, {"error", std::strerror(errno)}});
        }
        return;
    }
    auto state = StateAfter(roomId, *pending);
    if (!state) {
        // The file keeps the last state that applied; the room sends a full one next.
        _states.erase(roomId);
        {
            // _needFull is shared with Save, and Run calls this method without the lock.
            const std::lock_guard lock(_mutex);
            _needFull.insert(roomId);
        }
        // A bug of ours (the patches are the ones the clients applied): rare, so every one is told.
        _log.Warn("snapshot.patch_failed", {{"room", roomId}});
        return;
    }
    pending->full = true;
    pending->state = std::move(*state);
    pending->patches.clear();
    // Stored before the file is written, so after a failed write later patches still have their
    // base and the next image writes everything.
    _states[roomId] = pending->state;
    const auto bytes = EncodeSnapshot(*pending, UnixMs(_clock()));
    // In the same folder as the target, because rename replaces a file in one step only within one
    // file system.
    const auto temporary = _folder / (roomId + std::string(TemporaryExtension));
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    bool ok = fd >= 0;
    // The content must be on disk before the rename, or a crash could leave the final name
    // pointing at missing data.
    if (ok) ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    // Saved now because close may change errno.
    const int error = errno;
    if (fd >= 0) ok = (::close(fd) == 0) && ok;
    if (ok) ok = ::rename(temporary.c_str(), file.c_str()) == 0;
    if (!ok) {
        ::unlink(temporary.c_str());
        // Once until a write succeeds again: a full disk fails every room's write.
        if (!std::exchange(_failing, true)) {
            _log.Warn("snapshot.write_failed", {{"room", roomId}, {"error", std::strerror(error ? error : errno)}});
        }
        return;
    }
    if (std::exchange(_failing, false)) _log.Info("snapshot.write_recovered", {{"room", roomId}});
    const std::lock_guard lock(_mutex);
    ++_written;
}

void FileSnapshotStore::Flush()
{
    std::unique_lock lock(_mutex);
    // Waits for an empty queue, so saves that keep arriving prolong it. After Close has joined the
    // writer it returns at once.
    _idle.wait(lock, [this] { return (_order.empty() && !_writing) || !_writer.joinable(); });
}

void FileSnapshotStore::Close()
{
    {
        const std::lock_guard lock(_mutex);
        if (_closed && !_writer.joinable()) return;
        // Set under the mutex, so the writer cannot miss it between testing its condition and
        // going to sleep. The lock is released before the join, as Run needs it to finish.
        _closed = true;
    }
    _wake.notify_all();
    if (_writer.joinable()) _writer.join();
}

std::uint64_t FileSnapshotStore::Dropped() const noexcept
{
    const std::lock_guard lock(_mutex);
    return _dropped;
}

std::uint64_t FileSnapshotStore::Written() const noexcept
{
    const std::lock_guard lock(_mutex);
    return _written;
}

void FileSnapshotStore::SetAside(const std::filesystem::path& file, std::string_view reason)
{
    // Kept for a look, never read again: the next start must not refuse it a second time.
    std::error_code ec;
    // "AB12.room" becomes "AB12.room.refused", which LoadAll passes over because of its ending. If
    // the rename fails the file is deleted instead.
    std::filesystem::rename(file, file.string() + std::string(RefusedExtension), ec);
    if (ec) std::filesystem::remove(file, ec);
    _log.Warn("snapshot.refused", {{"file", file.filename().string()}, {"reason", reason}});
}

// Does not fill _states, so a restored room's first Save must be a full image; patches alone would
// fail in StateAfter. It takes no lock and deletes temporary files, hence its place before the
// first Save.
std::vector<Rooms::RoomImage> FileSnapshotStore::LoadAll(std::chrono::system_clock::time_point now,
                                                         std::chrono::seconds maxAge)
{
    std::vector<Rooms::RoomImage> images;
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    // Names are collected first, because the loop below renames and deletes files in the same
    // folder. Sorting makes the order of the result repeatable.
    for (const auto& entry : std::filesystem::directory_iterator(_folder, ec)) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        const std::string name = file.filename().string();
        if (EndsWith(name, TemporaryExtension)) {
            // A write the last run did not finish; the file it was to replace is intact.
            std::filesystem::remove(file, ec);
            continue;
        }
        if (!EndsWith(name, Extension)) continue;
        // symlink_status looks at the entry itself, so a link to a regular file is set aside too.
        if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(file, ec))) {
            SetAside(file, "not a regular file");
            continue;
        }
        std::string why;
        const auto bytes = ReadFile(file, &why);
        std::optional<Snapshot> snapshot;
        if (bytes) snapshot = DecodeSnapshot(*bytes, &why);
        if (!snapshot) {
            SetAside(file, why);
            continue;
        }
        // A copy of "AB12.room" named "CD34.room" would otherwise restore room AB12 twice.
        if (snapshot->image.roomId + std::string(Extension) != name) {
            SetAside(file, "room id mismatch");
            continue;
        }
        // Compared in milliseconds: with a maxAge of 90 seconds, an age of 90000 ms is kept and
        // 90500 ms expires. A save time ahead of now gives a negative age and is kept.
        const auto age = std::chrono::milliseconds(UnixMs(now) - snapshot->savedAtUnixMs);
        if (age > maxAge) {
            _log.Info("snapshot.expired", {{"room", snapshot->image.roomId},
                                           {"ageSeconds", static_cast<std::int64_t>(age.count() / 1000)}});
            std::filesystem::remove(file, ec);
            continue;
        }
        images.push_back(std::move(snapshot->image));
    }
    return images;
}

} // namespace Brindlecove::Server
