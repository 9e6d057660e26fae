// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace Brindlecove::Server {

enum class LogLevel { Debug = 0, Info = 1, Warn = 2, Error = 3, Off = 4 };

[[nodiscard]] std::optional<LogLevel> ParseLogLevel(std::string_view text) noexcept;
[[nodiscard]] std::string_view LogLevelName(LogLevel level) noexcept;

// One key=value pair of a structured line. Values from outside (names, room
// ids, message names) are quoted and escaped on output, so a client cannot
// forge a line break or a key of its own.
struct LogField {
    LogField(std::string_view k, std::string_view v) : key(k), value(v) {}
    LogField(std::string_view k, const char* v) : key(k), value(v) {}
    LogField(std::string_view k, const std::string& v) : key(k), value(v) {}
    LogField(std::string_view k, bool v) : key(k), value(v ? "true" : "false"), bare(true) {}
    LogField(std::string_view k, std::int64_t v) : key(k), value(std::to_string(v)), bare(true) {}
    LogField(std::string_view k, std::uint64_t v) : key(k), value(std::to_string(v)), bare(true) {}
    LogField(std::string_view k, int v) : LogField(k, static_cast<std::int64_t>(v)) {}
    LogField(std::string_view k, unsigned v) : LogField(k, static_cast<std::uint64_t>(v)) {}
    LogField(std::string_view k, double v);

    std::string_view key;
    std::string value;
    bool bare = false;
};

// Structured lines: "<ISO-8601 UTC> level=<level> event=<event> k=v ...".
// Thread-safe: the HTTP endpoint and the signal watcher log from their own
// threads.
class Logger {
public:
    using Sink = std::function<void(std::string_view line)>;

    Logger();
    explicit Logger(LogLevel level, Sink sink = {});

    void SetLevel(LogLevel level) noexcept { _level = level; }
    [[nodiscard]] LogLevel Level() const noexcept { return _level; }
    [[nodiscard]] bool Enabled(LogLevel level) const noexcept
    {
        return _level != LogLevel::Off && level >= _level;
    }

    void Write(LogLevel level, std::string_view event, std::initializer_list<LogField> fields = {});
    void Debug(std::string_view event, std::initializer_list<LogField> fields = {}) { Write(LogLevel::Debug, event, fields); }
    void Info(std::string_view event, std::initializer_list<LogField> fields = {}) { Write(LogLevel::Info, event, fields); }
    void Warn(std::string_view event, std::initializer_list<LogField> fields = {}) { Write(LogLevel::Warn, event, fields); }
    void Error(std::string_view event, std::initializer_list<LogField> fields = {}) { Write(LogLevel::Error, event, fields); }
    // A line written at every level but off: what a report needs whatever
    // the level (the run's first line, the previous run's crash).
    void Notice(LogLevel level, std::string_view event, std::initializer_list<LogField> fields = {});

    // The line as Write would emit it, without the time stamp (for tests).
    [[nodiscard]] static std::string Format(LogLevel level, std::string_view event,
                                            std::initializer_list<LogField> fields);

private:
    void WriteLine(LogLevel level, std::string_view event, std::initializer_list<LogField> fields);

    LogLevel _level;
    Sink _sink;
    std::mutex _mutex;
};

} // namespace Brindlecove::Server
