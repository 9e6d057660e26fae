// SPDX-License-Identifier: MIT
#include "game/services/logger.hpp"

#include <atomic>
#include <ctime>
#include <stdexcept>

#include "engine/core/platform_log.hpp"

namespace Brindlecove {
namespace {

using Core::LogChannel;
using Core::PlatformLog;
using Color = Logger::ConsoleColor;

void Write(LogChannel channel, Color color, std::string_view message, const LogData* data, bool convertToJson) {
    std::string dataText;
    if (data != nullptr) dataText = convertToJson ? data->ToJson() : data->ToText();
    const std::string line = Logger::FormatLine(color, message, data ? &dataText : nullptr,
                                                std::to_string(Logger::CurrentThreadNumber()), Logger::CurrentDateTime());
    PlatformLog::Write(channel, line);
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
    return "standard";
}

std::string Logger::FormatLine(ConsoleColor color, std::string_view message, const std::string* data,
                               std::string_view threadNumber, std::string_view dateTime) {
    std::string body(message);
    if (data != nullptr) {
        body += ' ';
        body += *data;
    }
    std::string line = "[";
    line += dateTime;
    line += "] ";
    if (color == Color::standard) {
        line += body;
    } else {
        line += "<color=";
        line += ColorName(color);
        line += '>';
        line += body;
        line += "</color>";
    }
    line += " [";
    line += threadNumber;
    line += ']';
    return line;
}

int Logger::CurrentThreadNumber() noexcept {
    static std::atomic<int> next{1};
    thread_local const int number = next.fetch_add(1);
    return number;
}

std::string Logger::CurrentDateTime() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buffer[32];
    const std::size_t n = std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &local);
    return std::string(buffer, n);
}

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
    const LogData record = LogData::Record({{"type", PlatformLog::TypeName(err)}, {"Message", std::string(err.what())}});
    if (severity == ExceptionSeverity::Error) {
        Write(LogChannel::Error, Color::red, message, &record, false);
        PlatformLog::WriteException(err);
    } else {
        Write(LogChannel::Warning, Color::yellow, message, &record, false);
    }
}

void Logger::Exception(std::string_view message, std::exception_ptr err, ExceptionSeverity severity) {
    try {
        if (err) std::rethrow_exception(err);
        Exception(message, std::runtime_error("no exception"), severity);
    } catch (const std::exception& e) {
        Exception(message, e, severity);
    } catch (...) {
        Exception(message, std::runtime_error("unknown exception"), severity);
    }
}

} // namespace Brindlecove
