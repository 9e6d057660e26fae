// SPDX-License-Identifier: MIT
#include "server/core/log.hpp"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace Brindlecove::Server {

namespace {

// Turns log events into single lines of time stamp, level, event and key=value pairs, and hands
// them to a sink. Write filters by the logger's level, whereas Notice drops a line only when
// either level is off; both end in WriteLine, which uses Format for the text. Event names and text
// values are quoted when they could break the line apart, while bare values such as numbers go out
// as they are. Keys are written unescaped, so callers must pass plain ones.
bool NeedsQuotes(std::string_view value) noexcept
{
    // An empty value is written as a pair of quotes, so the key visibly has a value.
    if (value.empty()) {
        return true;
    }
    for (const char c : value) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == '"' || u == '=' || u == '\\' || u >= 0x7f) {
            return true;
        }
    }
    return false;
}

void AppendQuoted(std::string& out, std::string_view value)
{
    out += '"';
    for (const char c : value) {
        const auto u = static_cast<unsigned char>(c);
        // The backslash is escaped too, so a typed backslash and n stays distinct from a real line
        // break.
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (u < 0x20 || u == 0x7f) {
            char buffer[8];
            // A tab becomes \x09: four characters and the terminator, which fit the buffer.
            std::snprintf(buffer, sizeof buffer, "\\x%02x", u);
            out += buffer;
        } else {
            // Bytes from 0x80 up pass unchanged, which keeps UTF-8 text readable inside the
            // quotes.
            out += c;
        }
    }
    out += '"';
}

std::string NowIso8601()
{
    const auto now = std::chrono::system_clock::now();
    const auto seconds = std::chrono::system_clock::to_time_t(now);
    // The part within the second: 1700000000123 ms leaves 123, printed as .123.
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    // Fills a local struct, where gmtime would share a static one between logging threads.
    gmtime_r(&seconds, &utc);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                  static_cast<int>(millis));
    return buffer;
}

} // namespace

LogField::LogField(std::string_view k, double v) : key(k), bare(true)
{
    if (!std::isfinite(v)) {
        value = std::isnan(v) ? "NaN" : (v > 0 ? "+Inf" : "-Inf");
        return;
    }
    char buffer[32];
    // Six significant digits: 1234567.0 is written as 1.23457e+06.
    std::snprintf(buffer, sizeof buffer, "%.6g", v);
    value = buffer;
}

// Matching is exact and case-sensitive: "INFO" gives nullopt, and the caller decides what to do
// then.
std::optional<LogLevel> ParseLogLevel(std::string_view text) noexcept
{
    if (text == "debug") return LogLevel::Debug;
    if (text == "info") return LogLevel::Info;
    if (text == "warn" || text == "warning") return LogLevel::Warn;
    if (text == "error") return LogLevel::Error;
    if (text == "off" || text == "none") return LogLevel::Off;
    return std::nullopt;
}

std::string_view LogLevelName(LogLevel level) noexcept
{
    switch (level) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warn: return "warn";
    case LogLevel::Error: return "error";
    case LogLevel::Off: return "off";
    }
    return "off";
}

Logger::Logger() : Logger(LogLevel::Info) {}

Logger::Logger(LogLevel level, Sink sink) : _level(level), _sink(std::move(sink))
{
    // Calling an empty std::function would throw, so a missing sink is replaced by one that writes
    // to stderr.
    if (!_sink) {
        _sink = [](std::string_view line) {
            std::fwrite(line.data(), 1, line.size(), stderr);
            std::fputc('\n', stderr);
        };
    }
}

std::string Logger::Format(LogLevel level, std::string_view event, std::initializer_list<LogField> fields)
{
    std::string line = "level=";
    line += LogLevelName(level);
    line += " event=";
    if (NeedsQuotes(event)) {
        AppendQuoted(line, event);
    } else {
        line += event;
    }
    for (const LogField& field : fields) {
        line += ' ';
        line += field.key;
        line += '=';
        if (!field.bare && NeedsQuotes(field.value)) {
            AppendQuoted(line, field.value);
        } else {
            line += field.value;
        }
    }
    return line;
}

void Logger::Notice(LogLevel level, std::string_view event, std::initializer_list<LogField> fields)
{
    if (_level != LogLevel::Off && level != LogLevel::Off) {
        WriteLine(level, event, fields);
    }
}

void Logger::Write(LogLevel level, std::string_view event, std::initializer_list<LogField> fields)
{
    if (Enabled(level)) {
        WriteLine(level, event, fields);
    }
}

void Logger::WriteLine(LogLevel level, std::string_view event, std::initializer_list<LogField> fields)
{
    std::string line = NowIso8601();
    line += ' ';
    line += Format(level, event, fields);
    // The line is built before locking, so only the sink runs one at a time. A sink must not log
    // through this same logger: the mutex is not recursive.
    const std::lock_guard lock(_mutex);
    _sink(line);
}

} // namespace Brindlecove::Server
