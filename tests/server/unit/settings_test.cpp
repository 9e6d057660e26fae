// SPDX-License-Identifier: MIT
#include "server/core/settings.hpp"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace Brindlecove::Server {
namespace {

// Checks how command-line flags and environment variables become server settings. Parse feeds both
// to ParseSettings, with a map standing in for the real environment, so the tests neither read nor
// change the process's own variables. A result carries settings, an error text or a help request,
// and the tests check which of these is filled. The last group runs bad inputs and looks for the
// offending name in the error.
EnvironmentLookup Env(std::map<std::string, std::string> values)
{
    // The map is moved into the lambda, so the lookup owns its data and stays valid after Env
    // returns.
    return [values = std::move(values)](std::string_view name) -> std::optional<std::string> {
        const auto it = values.find(std::string(name));
        // An unset variable gives nullopt, which is distinct from one set to empty text.
        if (it == values.end()) return std::nullopt;
        return it->second;
    };
}

// The arguments are views and own no text; the string literals passed by the tests outlive the
// call.
SettingsResult Parse(std::vector<std::string_view> args, std::map<std::string, std::string> env = {})
{
    return ParseSettings(args, Env(std::move(env)));
}

TEST(ServerSettings, DefaultsServeLocalPlayFromOneProcess)
{
    const auto result = Parse({});
    // Stops here on failure and prints the parser's message, since the next line reads through the
    // optional.
    ASSERT_TRUE(result.settings) << result.error;
    const ServerSettings& s = *result.settings;
    EXPECT_EQ(s.role, Role::All);
    EXPECT_EQ(s.listenAddress, "127.0.0.1");
    EXPECT_EQ(s.port, 2567);
    EXPECT_DOUBLE_EQ(s.seatReservationSeconds, 120.0);
    EXPECT_FALSE(s.allowAnyRoomId);
    EXPECT_TRUE(s.registrationSecret.empty());
    EXPECT_FALSE(s.UsesTls());
    // The program keeps game rooms across a restart; a host made in code does not.
    EXPECT_TRUE(s.snapshots);
    EXPECT_TRUE(s.dataDirectory.empty());
    EXPECT_FALSE(ServerSettings{}.snapshots);
}

TEST(ServerSettings, FlagsOverrideEnvironment)
{
    // Covers both spellings of a flag: the value as the next argument and the value after an
    // equals sign. The log level is set in both places, and debug from the flag wins over error
    // from the environment. The other variables have no flag here and must come through unchanged.
    const auto result = Parse({"--role", "game", "--port=3000", "--metrics-port", "0", "--log-level", "debug"},
                              {{"BRINDLECOVE_LISTEN_ADDRESS", "0.0.0.0"},
                               {"BRINDLECOVE_LOG_LEVEL", "error"},
                               {"BRINDLECOVE_SEAT_RESERVATION_SECONDS", "30"},
                               {"BRINDLECOVE_FAILED_JOIN_BURST", "40"},
                               {"BRINDLECOVE_FAILED_JOINS_PER_MINUTE", "6"},
                               {"BRINDLECOVE_ALLOW_ANY_ROOM_ID", "1"},
                               {"BRINDLECOVE_REGISTRATION_SECRET", "s3cret"},
                               {"BRINDLECOVE_TLS_CERT", "c.pem"},
                               {"BRINDLECOVE_TLS_KEY", "k.pem"}});
    ASSERT_TRUE(result.settings) << result.error;
    const ServerSettings& s = *result.settings;
    EXPECT_EQ(s.role, Role::Game);
    EXPECT_EQ(s.port, 3000);
    // Port 0 counts as a given value and must not be mistaken for an unset port, so the comparison
    // is with a filled optional.
    EXPECT_EQ(s.metricsPort, std::optional<std::uint16_t>(0));
    EXPECT_EQ(s.logLevel, LogLevel::Debug);
    EXPECT_EQ(s.listenAddress, "0.0.0.0");
    EXPECT_DOUBLE_EQ(s.seatReservationSeconds, 30.0);
    EXPECT_DOUBLE_EQ(s.failedJoinBurst, 40.0);
    EXPECT_DOUBLE_EQ(s.failedJoinsPerMinute, 6.0);
    EXPECT_TRUE(s.allowAnyRoomId);
    EXPECT_EQ(s.registrationSecret, "s3cret");
    EXPECT_TRUE(s.UsesTls());
}

TEST(ServerSettings, LogFolderFromTheEnvironmentOrTheFlagAndStderrOnly)
{
    EXPECT_TRUE(Parse({}).settings->logDirectory.empty());
    EXPECT_TRUE(Parse({}).settings->logToFile);
    EXPECT_EQ(Parse({}, {{"BRINDLECOVE_LOG_DIR", "/var/log/bc"}}).settings->logDirectory, "/var/log/bc");
    EXPECT_EQ(Parse({"--log-dir", "/srv/logs"}, {{"BRINDLECOVE_LOG_DIR", "/var/log/bc"}}).settings->logDirectory,
              "/srv/logs");
    EXPECT_FALSE(Parse({"--no-log-file"}).settings->logToFile);
    EXPECT_EQ(Parse({"--data-dir", "/srv/bc"}, {{"BRINDLECOVE_DATA_DIR", "/var/lib/bc"}}).settings->dataDirectory, "/srv/bc");
    EXPECT_EQ(Parse({}, {{"BRINDLECOVE_DATA_DIR", "/var/lib/bc"}}).settings->dataDirectory, "/var/lib/bc");
    EXPECT_FALSE(Parse({"--no-snapshots"}).settings->snapshots);
    // A flag that takes a value fails when it comes last with nothing after it.
    EXPECT_FALSE(Parse({"--data-dir"}).settings);
    EXPECT_FALSE(Parse({"--log-dir"}).settings);
}

// Help leaves both settings and error empty, so a caller has to look at helpRequested before
// treating missing settings as a failure.
TEST(ServerSettings, HelpIsNotAnError)
{
    const auto result = Parse({"--port", "1", "--help"});
    EXPECT_TRUE(result.helpRequested);
    EXPECT_FALSE(result.settings);
    EXPECT_TRUE(result.error.empty());
    EXPECT_NE(HelpText("brindlecove-server").find("--role matchmaker|game|all"), std::string::npos);
}

struct BadInput {
    std::vector<std::string_view> args;
    std::map<std::string, std::string> env;
    std::string mention; // the error names what to fix
};

class ServerSettingsRefuses : public testing::TestWithParam<BadInput> {};

// Finding the name in the error matters as much as the refusal: it shows that the input failed for
// the intended setting and not for some other one.
TEST_P(ServerSettingsRefuses, WithAMessageNamingTheSetting)
{
    const auto result = Parse(GetParam().args, GetParam().env);
    EXPECT_FALSE(result.settings);
    EXPECT_NE(result.error.find(GetParam().mention), std::string::npos) << result.error;
}

// The expected name follows the source of the bad value: the flag for an argument, the variable
// for the environment. The TLS case differs, because a certificate without a key must name the
// missing key variable. Port 70000 is above the 16-bit limit of 65535, and "nan" must be refused
// although number parsers commonly accept it.
INSTANTIATE_TEST_SUITE_P(
    Cases, ServerSettingsRefuses,
    testing::Values(BadInput{{"--role", "lobby"}, {}, "--role"}, BadInput{{"--port", "70000"}, {}, "--port"},
                    BadInput{{"--port"}, {}, "--port"}, BadInput{{"--frobnicate"}, {}, "--frobnicate"},
                    BadInput{{}, {{"BRINDLECOVE_PATCH_RATE_HZ", "-3"}}, "BRINDLECOVE_PATCH_RATE_HZ"},
                    BadInput{{}, {{"BRINDLECOVE_SEAT_RESERVATION_SECONDS", "nan"}}, "BRINDLECOVE_SEAT_RESERVATION_SECONDS"},
                    BadInput{{}, {{"BRINDLECOVE_LOG_LEVEL", "loud"}}, "BRINDLECOVE_LOG_LEVEL"},
                    BadInput{{}, {{"BRINDLECOVE_FAILED_JOIN_BURST", "0"}}, "BRINDLECOVE_FAILED_JOIN_BURST"},
                    BadInput{{}, {{"BRINDLECOVE_TLS_CERT", "c.pem"}}, "BRINDLECOVE_TLS_KEY"}));

} // namespace
} // namespace Brindlecove::Server
