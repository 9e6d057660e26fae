// SPDX-License-Identifier: MIT
#pragma once

#include <exception>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace Brindlecove::Core {

enum class LogChannel { Information, Warning, Error };

// The platform's log: finished lines go to every sink. Thread-safe.
// The default sink writes to stderr and to a rotating file
// $XDG_STATE_HOME/brindlecove/brindlecove.log (XDG_STATE_HOME defaulting to
// ~/.local/state; $BRINDLECOVE_LOG_DIR overrides the folder); at 1 MiB the file
// becomes brindlecove.log.1 and older ones shift, three are kept. It frames
// each line as FrameLine does: UTC time with milliseconds, level, thread,
// then the text as one line with no colour tags and no control characters.
class PlatformLog {
public:
    using Sink = std::function<void(LogChannel, std::string_view line)>;

    static void Write(LogChannel channel, std::string_view line) noexcept;
    // The exception's own entry (its type and message), on the error channel.
    static void WriteException(const std::exception& error) noexcept;
    static void WriteException(std::exception_ptr error) noexcept;

    // Replaces every sink with `sink` (nullptr: back to the default); returns
    // a token that restores the previous sinks when destroyed (tests).
    class SinkOverride {
    public:
        explicit SinkOverride(Sink sink);
        SinkOverride(const SinkOverride&) = delete;
        SinkOverride& operator=(const SinkOverride&) = delete;
        ~SinkOverride();

    private:
        Sink _previous;
        bool _previousWasDefault;
    };

    // The default sink, for an override that adds to it rather than replacing
    // it (e.g. one that also counts lines). Only call it from inside a sink.
    [[nodiscard]] static Sink DefaultSink();

    // The folder of the rotating file, and the file.
    [[nodiscard]] static std::filesystem::path LogDirectory();
    [[nodiscard]] static std::filesystem::path LogFile();
    // "2026-12-25T19:09:20.123Z WARN [1] text": `text` without the rich-text
    // colour tags (<color=...>, </color>), control characters as \xNN (a line
    // break as \n), cut after 16 KiB with the full length noted.
    [[nodiscard]] static std::string FrameLine(LogChannel channel, std::string_view text, long long unixMillis,
                                               int threadNumber);
    [[nodiscard]] static std::string_view LevelName(LogChannel channel) noexcept;
    // Small number of the calling thread: 1 for the first thread that asks, then 2, 3...
    [[nodiscard]] static int ThreadNumber() noexcept;
    // Text form of an exception entry: "<type>: <message>".
    [[nodiscard]] static std::string DescribeException(const std::exception& error);
    [[nodiscard]] static std::string DescribeException(std::exception_ptr error);
    // Readable run-time type name of the exception.
    [[nodiscard]] static std::string TypeName(const std::exception& error);
};

} // namespace Brindlecove::Core
