// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string_view>

namespace Brindlecove::Server {

// The server's log file: lines appended, and at 16 MiB the file becomes
// "<name>.1" (older ones shift, three are kept), so a busy server never fills
// its disk with logs. A file that cannot be opened leaves stderr as the only
// log (the caller says so). Thread-safe.
class LogFile {
public:
    explicit LogFile(std::filesystem::path path);

    void Write(std::string_view line);
    [[nodiscard]] bool IsOpen() const noexcept { return _file.is_open(); }
    [[nodiscard]] const std::filesystem::path& Path() const noexcept { return _path; }

    // The default folder, the client's: $XDG_STATE_HOME/brindlecove
    // (XDG_STATE_HOME defaulting to ~/.local/state).
    [[nodiscard]] static std::filesystem::path DefaultDirectory();

private:
    void Open();
    void Rotate();

    std::filesystem::path _path;
    std::ofstream _file;
    std::uintmax_t _bytes = 0;
    std::mutex _mutex;
};

} // namespace Brindlecove::Server
