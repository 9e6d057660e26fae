// SPDX-License-Identifier: MIT
#include "game/services/logger.hpp"

#include <stdexcept>

#include "engine/core/platform_log.hpp"

namespace Brindlecove {
namespace {

using Core::LogChannel;
using Core::PlatformLog;
using Color = Logger::ConsoleColor;

// Builds one log line per call and hands it to PlatformLog. The Log, Info, Warn and Error
// overloads differ only in the channel and colour they pass to Write, which renders the data and
// lets FormatLine join and colour the result. The Exception overloads turn the exception into a
// small record and take the same path, so changes to the line's layout belong in FormatLine.
void Write(LogChannel channel, Color color, std::string_view message, const LogData* data, bool convertToJson) {
    std::string dataText;
    // ToJson can throw on text that is not valid UTF-8, and it runs before anything is written, so
    // such a call leaves no line behind.
    if (data != nullptr) dataText = convertToJson ? data->ToJson() : data->ToText();
    // The test is on the pointer, not the text: a LogData holding nothing still adds the
    // separating space after the message.
    PlatformLog::Write(channel, Logger::FormatLine(color, message, data ? &dataText : nullptr));
}

} // namespace

std::string_view Logger::ColorName(ConsoleColor color) noexcept {
    switch (color) {
    case Color::yellow: return "yellow";
    case Color::red: return "red";
    case Color::blue: return "blue";
    case Color::white: return "white";
    case Color::orange: return "orange";
    case Color::standard: return "standard";
    }
    // Reached only by a value cast from outside the enumerators. Leaving out a default case lets
    // compilers warn when a new colour is not handled above.
    return "standard";
}

std::string Logger::FormatLine(ConsoleColor color, std::string_view message, const std::string* data) {
    std::string body(message);
    if (data != nullptr) {
        body += ' ';
        body += *data;
    }
    if (color == Color::standard) return body;
    std::string line = "<color=";
    line += ColorName(color);
    line += '>';
    line += body;
    line += "</color>";
    return line;
}

int Logger::CurrentThreadNumber() noexcept { return PlatformLog::ThreadNumber(); }

void Logger::Log(std::string_view message) { Write(LogChannel::Information, Color::yellow, message, nullptr, false); }
void Logger::Log(std::string_view message, const LogData& data, bool convertToJson) {
    Write(LogChannel::Information, Color::yellow, message, &data, convertToJson);
}
void Logger::Info(std::string_view message) { Write(LogChannel::Information, Color::standard, message, nullptr, false); }
void Logger::Info(std::string_view message, const LogData& data, bool convertToJson) {
    Write(LogChannel::Information, Color::standard, message, &data, convertToJson);
}
void Logger::Warn(std::string_view message) { Write(LogChannel::Warning, Color::orange, message, nullptr, false); }
void Logger::Warn(std::string_view message, const LogData& data, bool convertToJson) {
    Write(LogChannel::Warning, Color::orange, message, &data, convertToJson);
}
void Logger::Error(std::string_view message) { Write(LogChannel::Error, Color::red, message, nullptr, false); }
void Logger::Error(std::string_view message, const LogData& data, bool convertToJson) {
    Write(LogChannel::Error, Color::red, message, &data, convertToJson);
}

void Logger::Exception(std::string_view message, const std::exception& err, ExceptionSeverity severity) {
    // The plain text form is used for this record, so a what() text in any encoding can be logged
    // without a UTF-8 error.
    const LogData record = LogData::Record({{"type", PlatformLog::TypeName(err)}, {"Message", std::string(err.what())}});
    if (severity == ExceptionSeverity::Error) {
        Write(LogChannel::Error, Color::red, message, &record, false);
        PlatformLog::WriteException(err);
    } else {
        // Yellow sets these lines apart from those of Warn, which are orange.
        Write(LogChannel::Warning, Color::yellow, message, &record, false);
    }
}

void Logger::Exception(std::string_view message, std::exception_ptr err, ExceptionSeverity severity) {
    try {
        // Rethrowing is the standard way to reach the exception behind the pointer. A null pointer
        // must not be rethrown, hence the test.
        if (err) std::rethrow_exception(err);
        Exception(message, std::runtime_error("no exception"), severity);
    } catch (const std::exception& e) {
        // Catching by reference keeps the run-time type, which the other overload reports through
        // TypeName.
        Exception(message, e, severity);
    } catch (...) {
        // Something like `throw 42` has no what(), so a substitute is logged and the type shown is
        // that of the substitute.
        Exception(message, std::runtime_error("unknown exception"), severity);
    }
}

} // namespace Brindlecove
