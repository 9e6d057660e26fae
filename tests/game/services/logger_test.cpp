// SPDX-License-Identifier: MIT
#include "game/services/logger.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <stdexcept>
#include <thread>

#include "engine/core/platform_log.hpp"

namespace Brindlecove {
namespace {

using Core::LogChannel;

// Checks the channel and exact text of the lines that Logger hands to the platform log, by putting
// a recording sink in its place. LoggerTest installs that sink for the length of one test, and
// each line it receives is stored as one of these records. A parameterised suite sends the same
// four calls through Log, Info, Warn and Error. The remaining tests cover exceptions, the text and
// JSON forms of LogData, data that JSON cannot hold, and logging from several threads.
struct Captured {
    LogChannel channel;
    std::string line;
};

class LoggerTest : public ::testing::Test {
protected:
    // Declared before the sink that writes to it, so it is still alive when the sink is destroyed.
    std::vector<Captured> lines;
    // Copies the view into a string because the view need not outlive the call. The sink takes no
    // lock, so tests with several threads depend on the log calling it for one line at a time.
    Core::PlatformLog::SinkOverride capture{
        [this](LogChannel c, std::string_view l) { lines.push_back({c, std::string(l)}); }};
};

// One row per severity. The types of the two function pointers decide which overload of the same
// name each one takes.
struct FormatCase {
    const char* name;
    void (*plain)(std::string_view);
    void (*withData)(std::string_view, const LogData&, bool);
    LogChannel channel;
    const char* color; // nullptr: no markup
};

class LoggerFormats : public LoggerTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(LoggerFormats, PlainAndDataLines) {
    const FormatCase& c = GetParam();
    // Builds the expected line: "Connected" with "red" becomes "<color=red>Connected</color>", and
    // with a null color it stays as it is.
    auto wrap = [&](const std::string& body) {
        return c.color ? "<color=" + std::string(c.color) + ">" + body + "</color>" : body;
    };
    const LogData record = LogData::Record({{"code", 4212}, {"message", "Room not found"}});
    c.plain("Connected");
    // The last argument picks the form of the data, false for readable text and true for JSON.
    // Either way it follows the message after one space, inside the markup.
    c.withData("Lobby error", record, false);
    c.withData("Lobby error", record, true);
    // An empty message is not dropped: it still yields a line, with empty markup where the
    // severity has a color.
    c.plain("");
    ASSERT_EQ(lines.size(), 4u);
    for (const auto& l : lines) EXPECT_EQ(l.channel, c.channel);
    EXPECT_EQ(lines[0].line, wrap("Connected"));
    EXPECT_EQ(lines[1].line, wrap("Lobby error { code = 4212, message = Room not found }"));
    EXPECT_EQ(lines[2].line, wrap(R"(Lobby error {"code":4212,"message":"Room not found"})"));
    EXPECT_EQ(lines[3].line, wrap(""));
}

// The naming function makes the row's name the test suffix, so a failure shows as "Log" or "Warn"
// instead of a number.
INSTANTIATE_TEST_SUITE_P(
    Channels, LoggerFormats,
    ::testing::Values(FormatCase{"Log", &Logger::Log, &Logger::Log, LogChannel::Information, "yellow"},
                      FormatCase{"Info", &Logger::Info, &Logger::Info, LogChannel::Information, nullptr},
                      FormatCase{"Warn", &Logger::Warn, &Logger::Warn, LogChannel::Warning, "orange"},
                      FormatCase{"Error", &Logger::Error, &Logger::Error, LogChannel::Error, "red"}),
    [](const auto& info) { return std::string(info.param.name); });

// Error severity gives two lines: a red summary with the type and message, then the platform's own
// description of the exception.
TEST_F(LoggerTest, ExceptionWithErrorSeverityAddsTheExceptionEntry) {
    const std::invalid_argument err("bad code");
    Logger::Exception("Failed creating lobby", err, ExceptionSeverity::Error);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].channel, LogChannel::Error);
    EXPECT_EQ(lines[0].line,
              "<color=red>Failed creating lobby { type = std::invalid_argument, Message = bad code }</color>");
    EXPECT_EQ(lines[1].channel, LogChannel::Error);
    EXPECT_EQ(lines[1].line, Core::PlatformLog::DescribeException(err));
}

// Takes an exception pointer instead of a reference, and the real type still has to be found. The
// color is yellow here, while Logger::Warn uses orange.
TEST_F(LoggerTest, ExceptionWithWarnSeverityIsOneYellowWarning) {
    Logger::Exception("Failed creating lobby", std::make_exception_ptr(std::runtime_error("timeout")),
                      ExceptionSeverity::Warn);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].channel, LogChannel::Warning);
    EXPECT_EQ(lines[0].line,
              "<color=yellow>Failed creating lobby { type = std::runtime_error, Message = timeout }</color>");
}

TEST_F(LoggerTest, CallerTagsStayInTheMessage) {
    Logger::Info("<color=green>[Door puzzle]</color> Correct knock pattern!");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].line, "<color=green>[Door puzzle]</color> Correct knock pattern!");
}

// Null is where the forms differ most: nothing after the equals sign in text, but null in JSON.
// Text also leaves strings unquoted.
TEST_F(LoggerTest, DataTextFormsOfNestedValues) {
    const LogData data = LogData::Record(
        {{"ok", true}, {"ratio", 0.5}, {"none", nullptr}, {"list", LogData::MakeList({1, "a"})},
         {"inner", LogData::Record({{"x", -3}})}});
    EXPECT_EQ(data.ToText(), "{ ok = true, ratio = 0.5, none = , list = [1, a], inner = { x = -3 } }");
    EXPECT_EQ(data.ToJson(), R"({"ok":true,"ratio":0.5,"none":null,"list":[1,"a"],"inner":{"x":-3}})");
    EXPECT_EQ(LogData("plain").ToJson(), R"("plain")");
}

TEST_F(LoggerTest, UnserialisableDataReachesTheCaller) {
    // These bytes are not valid UTF-8, so the JSON form throws. The empty list afterwards shows
    // that the data is turned into text before anything is written.
    EXPECT_THROW(Logger::Log("bad", LogData(std::string("\xff\xfe")), true), std::exception);
    EXPECT_TRUE(lines.empty());
    Logger::Log("bad", LogData(std::string("\xff\xfe")), false); // the text form never fails
    EXPECT_EQ(lines.size(), 1u);
}

TEST_F(LoggerTest, ThreadsHaveTheirOwnNumbers) {
    const int mine = Logger::CurrentThreadNumber();
    int other = 0;
    // The join makes the worker's write to the number and its log line visible before they are
    // read below.
    std::thread([&] {
        other = Logger::CurrentThreadNumber();
        Logger::Info("from worker");
    }).join();
    EXPECT_NE(other, mine);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].line, "from worker");
}

TEST_F(LoggerTest, LinesFromManyThreadsStayWhole) {
    constexpr int kThreads = 4;
    constexpr int kLines = 200;
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t) {
        workers.emplace_back([t] {
            for (int i = 0; i < kLines; ++i) {
                Logger::Log("worker", LogData::Record({{"t", t}, {"i", i}}), true);
            }
        });
    }
    // All workers must be finished before the vector is read. 4 threads with 200 lines each make
    // 800.
    for (auto& w : workers) w.join();
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kLines));
    // Anchored at both ends, so two lines run together or a cut one will not match. The single \d
    // for the thread is enough only while there are at most ten threads.
    const std::regex whole(R"(^<color=yellow>worker \{"t":\d,"i":\d+\}</color>$)");
    for (const auto& l : lines) EXPECT_TRUE(std::regex_match(l.line, whole)) << l.line;
}

} // namespace
} // namespace Brindlecove
