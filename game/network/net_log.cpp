// SPDX-License-Identifier: MIT
#include "game/network/net_log.hpp"

#include "rooms/client/client.hpp"

#include "game/services/logger.hpp"

namespace Brindlecove::NetLog {

namespace {

// Forwards the networking code's messages to Logger, packing name and value pairs into one LogData
// record on the way. Numbers and flags become text through the Text overloads first, since a field
// holds strings. LogRoomCloses installs an observer that sends each room close report through the
// same Info and Warn functions.
LogData Record(const Fields& fields)
{
    LogData::Fields record;
    record.reserve(fields.size());
    for (const auto& [name, value] : fields)
        record.emplace_back(name, LogData(value));
    return LogData::Record(std::move(record));
}

} // namespace

// The overload follows the argument's type: Text(1) gives "1", while Text(true) gives "True".
std::string Text(int value) { return std::to_string(value); }
std::string Text(bool value) { return value ? "True" : "False"; }

void Log(std::string_view message) { Logger::Log(message); }
void Log(std::string_view message, const Fields& fields) { Logger::Log(message, Record(fields), false); }
void Info(std::string_view message) { Logger::Info(message); }
void Info(std::string_view message, const Fields& fields) { Logger::Info(message, Record(fields), false); }
void Warn(std::string_view message) { Logger::Warn(message); }
void Warn(std::string_view message, const Fields& fields) { Logger::Warn(message, Record(fields), false); }
void ExceptionError(std::string_view message, const std::exception& error)
{
    Logger::Exception(message, error, ExceptionSeverity::Error);
}
void ExceptionWarn(std::string_view message, const std::exception& error)
{
    Logger::Exception(message, error, ExceptionSeverity::Warn);
}
void ExceptionError(std::string_view message, std::exception_ptr error)
{
    Logger::Exception(message, error, ExceptionSeverity::Error);
}
void ExceptionWarn(std::string_view message, std::exception_ptr error)
{
    Logger::Exception(message, error, ExceptionSeverity::Warn);
}

void LogRoomCloses()
{
    // The lambda captures nothing, so it depends on no object's lifetime and can stay installed
    // for the whole run.
    Rooms::SetCloseObserver([](const Rooms::CloseReport& close) {
        const Fields fields{{"room", close.joined ? std::string(close.roomType) : std::string("(join not answered)")},
                            {"roomId", std::string(close.roomId)},
                            {"code", Text(close.code)},
                            {"reason", std::string(close.reason)},
                            {"closedBy", close.closedByUs ? "client" : "server or network"}};
        // The fields are the same either way and the code alone picks the level: 1000 is logged as
        // info, 1006 as a warning.
        if (close.code == 1000)
            Info("Room connection closed", fields);
        else
            Warn("Room connection closed", fields);
    });
}

} // namespace Brindlecove::NetLog
