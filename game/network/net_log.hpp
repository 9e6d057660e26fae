// SPDX-License-Identifier: MIT
#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The few Logger forms the networking code writes, with the context fields
// as a record of named values (printed as {name=value, ...}).
namespace Brindlecove::NetLog {

using Fields = std::vector<std::pair<std::string, std::string>>;

[[nodiscard]] std::string Text(int value);
[[nodiscard]] std::string Text(bool value);

void Log(std::string_view message);
void Log(std::string_view message, const Fields& fields);
void Info(std::string_view message);
void Info(std::string_view message, const Fields& fields);
void Warn(std::string_view message);
void Warn(std::string_view message, const Fields& fields);
// Logger.Exception with severity Error (false) or Warn (true).
void ExceptionError(std::string_view message, const std::exception& error);
void ExceptionWarn(std::string_view message, const std::exception& error);
// For a caught std::exception_ptr.
void ExceptionError(std::string_view message, std::exception_ptr error);
void ExceptionWarn(std::string_view message, std::exception_ptr error);

// Logs every closed room connection of the process (lobby and game rooms,
// joins that failed too) with its code and reason: info for a normal close
// (1000), a warning for any other. Once at start; replaces an earlier one.
void LogRoomCloses();

} // namespace Brindlecove::NetLog
