// SPDX-License-Identifier: MIT
#include "engine/core/settings_guard.hpp"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <mutex>
#include <set>
#include <system_error>
#include <vector>

namespace Brindlecove::Core::SettingsGuard {
namespace {

// Reads settings files under a size limit and preserves damaged ones as time-stamped backups
// beside the original. ReadSmallFile() reports its outcome as a status that Describe() turns into
// log text, while Excerpt() shortens values for the log. KeepBackup() names a backup with
// UtcStamp() and then lets PruneBackups() delete the oldest, which relies on the stamps sorting by
// name. FirstReportThisRun() keeps a process-wide set of paths already reported.
std::string UtcStamp() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    // The stamp takes 20 characters plus the terminator; zero padding keeps the fields at fixed
    // width, which the name sort in PruneBackups() depends on.
    char buffer[48];
    // No ':' in a file name: it is a path separator on some systems the
    // folder may be copied to.
    std::snprintf(buffer, sizeof buffer, "%04d%02d%02dT%02d%02d%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(millis));
    return buffer;
}

void PruneBackups(const std::filesystem::path& path) {
    const std::string prefix = path.filename().string() + ".damaged-";
    std::vector<std::filesystem::path> backups;
    std::error_code ec;
    // A bare file name has an empty parent path, so the current directory is searched instead. If
    // the directory can't be opened, the loop has no entries and nothing is pruned.
    for (const auto& entry : std::filesystem::directory_iterator(path.parent_path().empty() ? "." : path.parent_path(), ec)) {
        if (entry.path().filename().string().starts_with(prefix)) backups.push_back(entry.path());
    }
    // The stamps sort as their times do.
    std::sort(backups.begin(), backups.end());
    // Adding to `i` rather than subtracting from size() avoids unsigned wraparound with few
    // backups. With 5 backups and 3 kept, indices 0 and 1 go; with 2, none do.
    for (std::size_t i = 0; i + KeptBackups < backups.size(); ++i) std::filesystem::remove(backups[i], ec);
}

} // namespace

// A 250 byte value becomes its first 200 bytes followed by "... (250 bytes)".
std::string Excerpt(std::string_view value) {
    if (value.size() <= ExcerptBytes) return std::string(value);
    return std::string(value.substr(0, ExcerptBytes)) + "... (" + std::to_string(value.size()) + " bytes)";
}

ReadResult ReadSmallFile(const std::filesystem::path& path, std::uintmax_t maxBytes) {
    ReadResult result;
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    // A failed status query is reported like an absent file, since `result` starts out as Missing.
    if (ec || !std::filesystem::exists(status)) return result;
    if (!std::filesystem::is_regular_file(status)) {
        result.status = ReadStatus::NotAFile;
        return result;
    }
    result.size = std::filesystem::file_size(path, ec);
    if (ec) {
        result.status = ReadStatus::Unreadable;
        return result;
    }
    if (result.size > maxBytes) {
        result.status = ReadStatus::TooLarge;
        return result;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        result.status = ReadStatus::Unreadable;
        return result;
    }
    // The one extra byte reveals a file that grew after the size check: with a limit of 100,
    // reading 101 bytes means TooLarge.
    result.text.resize(static_cast<std::size_t>(maxBytes) + 1);
    in.read(result.text.data(), static_cast<std::streamsize>(result.text.size()));
    result.text.resize(static_cast<std::size_t>(in.gcount()));
    // Reaching the end early sets eofbit and failbit, which is normal here; only badbit signals a
    // real read error.
    if (in.bad()) {
        result.status = ReadStatus::Unreadable;
        result.text.clear();
        return result;
    }
    if (result.text.size() > maxBytes) {
        result.status = ReadStatus::TooLarge;
        result.size = result.text.size();
        result.text.clear();
        return result;
    }
    // The buffer was sized for the limit, so a small file would otherwise hold on to that
    // capacity.
    result.text.shrink_to_fit();
    result.status = ReadStatus::Read;
    return result;
}

std::string Describe(const ReadResult& result, std::uintmax_t maxBytes) {
    switch (result.status) {
    case ReadStatus::Read: return "read";
    case ReadStatus::Missing: return "missing";
    case ReadStatus::NotAFile: return "not a regular file";
    case ReadStatus::TooLarge:
        return "too large (" + std::to_string(result.size) + " bytes; at most " + std::to_string(maxBytes) + " are read)";
    case ReadStatus::Unreadable: return "unreadable";
    }
    return "unreadable";
}

// Returns an empty path when `path` is not a regular file or when both the link and the copy fail.
// Pruning comes after the new backup exists, so a failed attempt deletes no older ones.
std::filesystem::path KeepBackup(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return {};
    std::filesystem::path backup = path;
    backup += ".damaged-" + UtcStamp();
    // A hard link costs no copy of a 150 MB file; the rename that replaces
    // the original leaves the link holding the old content.
    if (::link(path.c_str(), backup.c_str()) != 0) {
        std::filesystem::copy_file(path, backup, std::filesystem::copy_options::overwrite_existing, ec);
        if (ec) return {};
    }
    PruneBackups(path);
    return backup;
}

// insert() reports whether the path was new. Normalizing the absolute form lets "a/../b" and "b"
// count as one file, and the mutex guards the shared set against concurrent callers.
bool FirstReportThisRun(const std::filesystem::path& path) {
    static std::mutex mutex;
    static std::set<std::string> reported;
    std::error_code ec;
    const auto absolute = std::filesystem::absolute(path, ec);
    const std::lock_guard lock(mutex);
    return reported.insert(ec ? path.string() : absolute.lexically_normal().string()).second;
}

} // namespace Brindlecove::Core::SettingsGuard
