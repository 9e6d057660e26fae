// SPDX-License-Identifier: MIT
#include "server/core/log_file.hpp"

#include <cstdlib>
#include <string>
#include <system_error>

namespace Brindlecove::Server {

namespace {

// 16 MiB a file, three old ones: a day of info lines of a busy server.
constexpr std::uintmax_t kRotateBytes = 16u << 20;
// Old files are numbered from .1, the newest, to .3, the oldest.
constexpr int kKeptFiles = 3;

} // namespace

std::filesystem::path LogFile::DefaultDirectory()
{
    // Only an absolute path is accepted; an unset, empty or relative one falls through to HOME.
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state == '/') {
        return std::filesystem::path(state) / "brindlecove";
    }
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : ".") / ".local" / "state" / "brindlecove";
}

LogFile::LogFile(std::filesystem::path path) : _path(std::move(path)) { Open(); }

void LogFile::Open()
{
    std::error_code ec;
    if (_path.has_parent_path()) std::filesystem::create_directories(_path.parent_path(), ec);
    // The file is opened for appending, so what it already holds counts towards the limit. A file
    // that does not exist yet gives an error and counts as 0.
    _bytes = std::filesystem::file_size(_path, ec);
    if (ec) _bytes = 0;
    _file.open(_path, std::ios::app | std::ios::binary);
}

void LogFile::Rotate()
{
    _file.close();
    std::error_code ec;
    const std::string base = _path.string();
    // Goes from the highest number down: .2 replaces .3, then .1 becomes .2. The other order would
    // overwrite files not yet moved.
    for (int i = kKeptFiles - 1; i >= 1; --i) {
        std::filesystem::rename(base + "." + std::to_string(i), base + "." + std::to_string(i + 1), ec);
    }
    std::filesystem::rename(_path, base + ".1", ec);
    _bytes = 0;
    _file.open(_path, std::ios::trunc | std::ios::binary);
}

void LogFile::Write(std::string_view line)
{
    const std::lock_guard lock(_mutex);
    if (!_file.is_open()) return;
    // The 1 is the line break. At 16777200 bytes a 15-byte line still fits exactly, while a
    // 16-byte line rotates first. An empty file takes a line of any length.
    if (_bytes > 0 && _bytes + line.size() + 1 > kRotateBytes) Rotate();
    if (!_file.is_open()) return;
    _file.write(line.data(), static_cast<std::streamsize>(line.size()));
    _file.put('\n');
    // Flushed per line: the lines before a crash are the ones a report needs.
    _file.flush();
    _bytes += line.size() + 1;
}

} // namespace Brindlecove::Server
