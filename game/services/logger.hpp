// SPDX-License-Identifier: MIT
#pragma once

#include <exception>
#include <string>
#include <string_view>

#include "game/services/log_data.hpp"

namespace Brindlecove {

enum class ExceptionSeverity { Error = 0, Warn = 1 };

// The game's single way to write diagnostics. Each call writes one line
//   "<color=<colour>><message>[ <data>]</color>"
// (no colour markup for `standard`) to the platform log's channel; the
// platform log's file and stderr get it framed with the UTC time, level and
// thread, and without the colour tags, which only an in-process sink sees.
// Callable from any thread; keeps no state between calls.
class Logger {
public:
    enum class ConsoleColor { yellow = 0, red = 1, blue = 2, white = 3, orange = 4, standard = 5 };

    // yellow, information channel
    static void Log(std::string_view message);
    static void Log(std::string_view message, const LogData& data, bool convertToJson);
    // no colour, information channel
    static void Info(std::string_view message);
    static void Info(std::string_view message, const LogData& data, bool convertToJson);
    // orange, warning channel
    static void Warn(std::string_view message);
    static void Warn(std::string_view message, const LogData& data, bool convertToJson);
    // red, error channel
    static void Error(std::string_view message);
    static void Error(std::string_view message, const LogData& data, bool convertToJson);
    // The line carries { type = <run-time type>, Message = <what()> }.
    // Error: red on the error channel, then the exception's own entry.
    // Warn: yellow on the warning channel only.
    static void Exception(std::string_view message, const std::exception& err, ExceptionSeverity severity);
    static void Exception(std::string_view message, std::exception_ptr err, ExceptionSeverity severity);

    // The line as the platform log receives it, for tests and tools.
    [[nodiscard]] static std::string FormatLine(ConsoleColor color, std::string_view message, const std::string* data);
    [[nodiscard]] static std::string_view ColorName(ConsoleColor color) noexcept;
    // Small number of the calling thread (the platform log's): 1 for the
    // first thread that asks, then 2, 3...
    [[nodiscard]] static int CurrentThreadNumber() noexcept;
};

} // namespace Brindlecove
