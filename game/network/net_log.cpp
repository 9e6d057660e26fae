// SPDX-License-Identifier: MIT
#include "game/network/net_log.hpp"

#include "engine/core/platform_log.hpp"

#include <chrono>
#include <ctime>
#include <functional>
#include <thread>

namespace Brindlecove::NetLog {

namespace {

using Core::LogChannel;

std::string Now()
{
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%m/%d/%Y %H:%M:%S", &local);
    return text;
}

std::string ThreadNumber() { return std::to_string(std::hash<std::thread::id>{}(std::this_thread::get_id()) % 1000); }

std::string FieldsText(const Fields& fields)
{
    std::string text = "{";
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            text += ", ";
        text += fields[i].first + "=" + fields[i].second;
    }
    return text + "}";
}

void Write(LogChannel channel, std::string_view color, std::string_view message, const std::string* data)
{
    std::string line = "[" + Now() + "] ";
    std::string body(message);
    if (data != nullptr)
        body += " " + *data;
    if (color.empty())
        line += body;
    else
        line += "<color=" + std::string(color) + ">" + body + "</color>";
    line += " [" + ThreadNumber() + "]";
    Core::PlatformLog::Write(channel, line);
}

std::string ExceptionText(const std::exception& error)
{
    return std::string("{type=") + typeid(error).name() + ", Message=" + error.what() + "}";
}

void WriteException(std::string_view message, std::exception_ptr error, bool warn)
{
    std::string data = "{type=unknown, Message=unknown}";
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception& e) {
        data = ExceptionText(e);
    } catch (...) {
    }
    Write(warn ? LogChannel::Warning : LogChannel::Error, warn ? "yellow" : "red", message, &data);
    if (!warn && error)
        Core::PlatformLog::WriteException(error);
}

} // namespace

std::string Text(int value) { return std::to_string(value); }
std::string Text(bool value) { return value ? "True" : "False"; }

void Log(std::string_view message) { Write(LogChannel::Information, "yellow", message, nullptr); }
void Info(std::string_view message) { Write(LogChannel::Information, {}, message, nullptr); }
void Info(std::string_view message, const Fields& fields)
{
    const std::string data = FieldsText(fields);
    Write(LogChannel::Information, {}, message, &data);
}
void Warn(std::string_view message) { Write(LogChannel::Warning, "orange", message, nullptr); }
void Warn(std::string_view message, const Fields& fields)
{
    const std::string data = FieldsText(fields);
    Write(LogChannel::Warning, "orange", message, &data);
}
void ExceptionError(std::string_view message, const std::exception& error)
{
    WriteException(message, std::make_exception_ptr(std::runtime_error(error.what())), false);
}
void ExceptionWarn(std::string_view message, const std::exception& error)
{
    const std::string data = ExceptionText(error);
    Write(LogChannel::Warning, "yellow", message, &data);
}
void ExceptionError(std::string_view message, std::exception_ptr error) { WriteException(message, error, false); }
void ExceptionWarn(std::string_view message, std::exception_ptr error) { WriteException(message, error, true); }

} // namespace Brindlecove::NetLog
