// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

// What every settings file reader does with a file that came back damaged:
// read it only when it is small, keep a copy before it is overwritten, say so
// once per run, and never put a huge value into the log.
namespace Brindlecove::Core::SettingsGuard {

// Bytes of a value shown in a log line before it is cut.
inline constexpr std::size_t ExcerptBytes = 200;
// Backups of one damaged file kept next to it; the oldest go first.
inline constexpr int KeptBackups = 3;

// `value` for a log line: whole up to 200 bytes, else its first 200 bytes,
// "..." and its length ("... (20971520 bytes)").
[[nodiscard]] std::string Excerpt(std::string_view value);

enum class ReadStatus { Read, Missing, NotAFile, TooLarge, Unreadable };
struct ReadResult {
    ReadStatus status = ReadStatus::Missing;
    std::string text;        // Read only
    std::uintmax_t size = 0; // the file's size as stat saw it
};
// The whole file when it is a regular file of at most maxBytes. A larger one
// is refused from its size, without reading it; one that grows while being
// read is refused after maxBytes + 1 bytes.
[[nodiscard]] ReadResult ReadSmallFile(const std::filesystem::path& path, std::uintmax_t maxBytes);
// A short English description of a refused read, for the warning.
[[nodiscard]] std::string Describe(const ReadResult& result, std::uintmax_t maxBytes);

// Keeps the damaged file as "<name>.damaged-<UTC time>" next to it (a hard
// link, else a copy) and removes all but the newest KeptBackups of them.
// Returns the backup's path, empty when none could be made.
std::filesystem::path KeepBackup(const std::filesystem::path& path);

// True the first time it is asked for `path` in this process: a damaged
// file is reported once per run, however often it is read.
[[nodiscard]] bool FirstReportThisRun(const std::filesystem::path& path);

} // namespace Brindlecove::Core::SettingsGuard
