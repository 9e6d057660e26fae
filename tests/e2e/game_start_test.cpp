// SPDX-License-Identifier: MIT
#include "tests/e2e/process.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>

#include <unistd.h>

namespace Brindlecove::E2E {
namespace {

// Runs real server and client programs through the way into a game: two clients meet in a lobby,
// the host starts, and both must reach the same game room or be told why not. Most tests call
// StartServer, which sets the port, then MeetInLobby, which builds the clients from that port and
// the scheme, and then startGame. The rest replace one of these steps, with TLS, a single process
// for both roles, an embedded server or autostart. Outcomes are read from the clients' reported
// state and from counts of log lines.
constexpr const char* Support = "help@brindlecove.test";

// A server program and two clients that meet in one lobby.
class GameStartTest : public ::testing::Test {
protected:
    // The matchmaker and, unless withGame is false, one game server that
    // registers with it over HTTP, as two processes. Ready once a lobby can be
    // created: the host's first create retries until then.
    void StartServer(std::map<std::string, std::string> gameEnvironment = {}, bool withGame = true,
                     std::map<std::string, std::string> matchmakerEnvironment = {})
    {
        port = FreePort();
        const int httpPort = FreePort();
        // Both processes get the same secret. Since insert leaves existing keys alone, a test that
        // passes its own value for this variable keeps it.
        const std::map<std::string, std::string> secret{{"BRINDLECOVE_REGISTRATION_SECRET", "e2e-secret"}};
        matchmakerEnvironment.insert(secret.begin(), secret.end());
        server = std::make_unique<Process>(
            BC_SERVER_PROGRAM,
            std::vector<std::string>{"--role", "matchmaker", "--port", std::to_string(port), "--metrics-port",
                                     std::to_string(httpPort)},
            std::move(matchmakerEnvironment));
        // Without a game server nothing is awaited here; the retries in MeetInLobby cover the
        // matchmaker's startup.
        if (!withGame)
            return;
        gameEnvironment.insert(secret.begin(), secret.end());
        // Assigned rather than inserted, so this address replaces one passed in by a test: it
        // depends on the port picked just above.
        gameEnvironment["BRINDLECOVE_MATCHMAKER_URL"] = "http://127.0.0.1:" + std::to_string(httpPort);
        const int gameHttpPort = FreePort();
        // Port 0 leaves the choice to the system, so the clients cannot be told the game port in
        // advance and have to get it from the allocation.
        gameServer = std::make_unique<Process>(
            BC_SERVER_PROGRAM,
            std::vector<std::string>{"--role", "game", "--port", "0", "--metrics-port", std::to_string(gameHttpPort)},
            std::move(gameEnvironment));
        // Ready once the matchmaker counts it among its game servers.
        for (int i = 0; i < 1000; ++i) {
            if (HttpGet(httpPort, "/metrics").find("brindlecove_game_servers 1") != std::string::npos)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        FAIL() << "the game server never registered with the matchmaker";
    }

    // Reads scheme and port at the time of the call, so both must be set before a client is made.
    // Extra arguments go last, after the common ones.
    std::unique_ptr<DriverClient> Client(std::vector<std::string> extra = {})
    {
        std::vector<std::string> arguments{"--headless", "--test-driver", "--no-embedded-server",
                                           "-matchmakerEndpoints", scheme + "://127.0.0.1:" + std::to_string(port),
                                           "-supportContact", Support};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return std::make_unique<DriverClient>(BC_CLIENT_PROGRAM, std::move(arguments));
    }

    // Host creates, guest joins by code, both choose and get ready.
    void MeetInLobby(std::vector<std::string> extra = {})
    {
        host = Client(extra);
        guest = Client(extra);
        // The server may not be listening yet, so a failed create is tried again after 50 ms.
        // Failures 0 to 50 are swallowed and the next is rethrown: 52 tries with about 2.5 s of
        // waiting between them.
        for (int attempt = 0;; ++attempt) {
            try {
                host->Run("createLobby", {{"detective", "OldDog"}});
                break;
            } catch (const std::exception&) {
                if (attempt > 50)
                    throw;
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        }
        // Kept in the fixture because the tests later compare the game room's id with it.
        code = host->Query("lobby")["code"].get<std::string>();
        ASSERT_EQ(code.size(), 6u);
        guest->Run("joinLobby", {{"code", code}});
        // The host must have seen the guest arrive before the choices are made, or its view could
        // still hold one player.
        host->Until("lobby", [](const Json& l) { return l["players"].size() == 2; });
        host->Run("chooseCharacter", {{"character", "OldDog"}});
        guest->Run("chooseCharacter", {{"character", "Ally"}});
        host->Run("ready");
        guest->Run("ready");
        // Each client is asked for its own copy of the lobby, since one may see a change before
        // the other. A character counts as unchosen when it is null or an empty string. Once this
        // returns, a test may call startGame.
        for (auto* client : {host.get(), guest.get()})
            client->Until("lobby", [](const Json& l) {
                for (const auto& p : l["players"])
                    if (!p["ready"].get<bool>() || p["character"].is_null() || p["character"] == "")
                        return false;
                return true;
            });
    }

    // Compares the whole alert, so a text that merely contains the expected words does not count.
    static bool HasAlert(const Json& modals, const std::string& text)
    {
        for (const auto& alert : modals["alerts"])
            if (alert == text)
                return true;
        return false;
    }

    std::string scheme = "ws";
    int port = 0;
    // Members are destroyed in reverse order, so the clients go before the servers they are
    // connected to. Keep the servers declared first.
    std::unique_ptr<Process> server;
    std::unique_ptr<Process> gameServer;
    std::unique_ptr<DriverClient> host;
    std::unique_ptr<DriverClient> guest;
    std::string code;
};

TEST_F(GameStartTest, BothPlayersReachTheOpeningCutsceneInOneGameRoom)
{
    StartServer();
    MeetInLobby();
    host->Run("startGame");

    // Compared as a whole array, so a second loaded level beside the cutscene would keep the wait
    // going.
    const Json opening = Json::array({"Cutscene1Intro"});
    for (auto* client : {host.get(), guest.get()})
        client->Until("levels", [&](const Json& levels) { return levels == opening; });

    const Json hostGame = host->Query("game");
    const Json guestGame = guest->Query("game");
    EXPECT_TRUE(hostGame["inRoom"].get<bool>());
    EXPECT_TRUE(guestGame["inRoom"].get<bool>());
    // The game room is named by the invitation code, and the host came first.
    EXPECT_EQ(hostGame["roomId"], code);
    EXPECT_EQ(guestGame["roomId"], code);
    ASSERT_EQ(hostGame["players"].size(), 2u);
    // The first player's key is the host's own session, which shows the order of joining and not
    // just the number of players.
    EXPECT_EQ(hostGame["players"][0]["key"], hostGame["sessionId"]);
    EXPECT_EQ(hostGame["players"][0]["character"], "OldDog");
    EXPECT_EQ(hostGame["players"][1]["character"], "Ally");

    for (auto* client : {host.get(), guest.get()}) {
        const Json lobby = client->Query("lobby");
        EXPECT_FALSE(lobby["inLobby"].get<bool>()) << "still in the lobby";
        // The last lobby state each saw had both members connected.
        for (const auto& member : lobby["players"])
            EXPECT_EQ(member["connectionStatus"], "connected");
        const Json modals = client->Query("modals");
        EXPECT_TRUE(modals["loading"].is_null());
        EXPECT_TRUE(modals["alerts"].empty());
    }
    // The loading text is gone by now, as checked above, so the record of past texts is used to
    // see that it was shown.
    EXPECT_EQ(host->Query("modals")["loadingRecord"].back(), "Connecting to the game server...");
}

// A certificate for 127.0.0.1 made for this run, signed by nobody the system
// trusts: only a client told to trust it may connect.
class SelfSignedCertificate {
public:
    SelfSignedCertificate()
    {
        // mkdtemp replaces the six X characters in place, so it needs a writable string, and
        // pattern holds the real folder name afterwards.
        std::string pattern = (std::filesystem::temp_directory_path() / "bc-e2e-tls-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot make a temporary folder");
        folder = pattern;
        certificate = (folder / "server.crt").string();
        key = (folder / "server.key").string();
        // The clients connect by IP address, so the address is also given as a subjectAltName of
        // type IP; a common name alone is not enough for current TLS clients. The quotes keep a
        // temporary path with spaces in one piece.
        const std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 "
                                    "-addext subjectAltName=IP:127.0.0.1 -keyout '" +
                                    key + "' -out '" + certificate + "' >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0)
            throw std::runtime_error("openssl could not make a certificate (scripts/setup installs it)");
    }
    // The error_code overload reports a failed removal without throwing, and an exception leaving
    // a destructor would end the test program.
    ~SelfSignedCertificate()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    // A copy would remove the folder while the other object still names the files in it.
    SelfSignedCertificate(const SelfSignedCertificate&) = delete;
    SelfSignedCertificate& operator=(const SelfSignedCertificate&) = delete;

    std::filesystem::path folder;
    std::string certificate;
    std::string key;
};

TEST_F(GameStartTest, GameStartsWhenTheServersRunWithTls)
{
    const SelfSignedCertificate tls;
    // Set before MeetInLobby, because Client builds the endpoint from it.
    scheme = "wss";
    // Both processes get the certificate: the clients connect first to the matchmaker and then to
    // the game server, and each of the two has to speak TLS.
    StartServer({{"BRINDLECOVE_TLS_CERT", tls.certificate}, {"BRINDLECOVE_TLS_KEY", tls.key}}, true,
                {{"BRINDLECOVE_TLS_CERT", tls.certificate}, {"BRINDLECOVE_TLS_KEY", tls.key}});
    MeetInLobby({"-trustedCertificates", tls.certificate});
    host->Run("startGame");
    const Json opening = Json::array({"Cutscene1Intro"});
    for (auto* client : {host.get(), guest.get()})
        client->Until("levels", [&](const Json& levels) { return levels == opening; });
    EXPECT_EQ(guest->Query("game")["roomId"], code);
    // The allocation led to wss on the game server's own port, not to ws.
    for (auto* client : {host.get(), guest.get()}) {
        // At least one, since a retried connection logs the line again. The count for plain ws has
        // to be exactly zero.
        EXPECT_GE(client->Query("logCount", {{"text", "Connecting to game server { endpoint = wss://127.0.0.1:"}})
                      .get<int>(),
                  1);
        EXPECT_EQ(client->Query("logCount", {{"text", "Connecting to game server { endpoint = ws://"}}).get<int>(), 0);
    }
}

TEST_F(GameStartTest, TlsServerIsRefusedWithoutTrustInItsCertificate)
{
    const SelfSignedCertificate tls;
    scheme = "wss";
    // The refusal happens at the matchmaker, so no game server is started.
    StartServer({}, false, {{"BRINDLECOVE_TLS_CERT", tls.certificate}, {"BRINDLECOVE_TLS_KEY", tls.key}});
    // Trusted: the lobby opens, so the server was up and speaking TLS.
    auto trusting = Client({"-trustedCertificates", tls.certificate});
    // Failures 0 to 49 are followed by a 50 ms pause and another try; the one numbered 50 ends the
    // test. This has to succeed first, or the refusal below could just mean that nothing was
    // listening yet.
    for (int attempt = 0;; ++attempt) {
        try {
            trusting->Run("createLobby");
            break;
        } catch (const std::exception&) {
            ASSERT_LT(attempt, 50) << "the TLS matchmaker never opened a lobby";
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    // The system's trust store alone does not know the certificate.
    host = Client();
    EXPECT_THROW(host->Run("createLobby"), std::exception);
    EXPECT_FALSE(host->Query("lobby")["inLobby"].get<bool>());
    // The exception alone would also fit a lost connection; the log line ties it to the
    // certificate.
    EXPECT_GE(host->Query("logCount", {{"text", "certificate verify failed"}}).get<int>(), 1);
}

TEST(GameStartOptionsTest, AnUnreadableTrustFileStopsTheClientAtStart)
{
    // Needs no server, hence no fixture. A client still running after 20 s gives an empty result,
    // which does not equal 2, so a hang fails the test as well.
    Process client(BC_CLIENT_PROGRAM, {"--headless", "--no-embedded-server", "--frames", "1",
                                       "-trustedCertificates", "/nonexistent/ca.pem"});
    EXPECT_EQ(client.Wait(std::chrono::seconds(20)), 2);
}

TEST_F(GameStartTest, OneServerProcessWithBothRolesWorksToo)
{
    port = FreePort();
    // Started directly instead of through StartServer: with both roles in one process there is no
    // registration to wait for. The game port is given explicitly, and the retries in MeetInLobby
    // cover the startup.
    server = std::make_unique<Process>(BC_SERVER_PROGRAM,
                                       std::vector<std::string>{"--port", std::to_string(port), "--game-port",
                                                                std::to_string(FreePort()), "--no-metrics"});
    MeetInLobby();
    host->Run("startGame");
    const Json opening = Json::array({"Cutscene1Intro"});
    for (auto* client : {host.get(), guest.get()})
        client->Until("levels", [&](const Json& levels) { return levels == opening; });
    EXPECT_EQ(guest->Query("game")["roomId"], code);
}

TEST_F(GameStartTest, NoFreeGameServerAlertsBothPlayers)
{
    // A matchmaker without any game server.
    StartServer({}, false);
    MeetInLobby();
    host->Run("startGame");
    const std::string text = std::string("Failed connecting to the game servers, please try again later. If the "
                                         "problem persists, please contact us at ") +
                             Support;
    // Only the host asked for the start, yet the guest has to show the same alert.
    for (auto* client : {host.get(), guest.get()})
        client->Until("modals", [&](const Json& m) { return HasAlert(m, text); });
    EXPECT_FALSE(host->Query("game")["inRoom"].get<bool>());
    EXPECT_TRUE(host->Query("levels").empty());
    // After the failure neither flag may stay set, or the client would still count as starting a
    // game.
    const Json start = host->Query("startGame");
    EXPECT_FALSE(start["connecting"].get<bool>());
    EXPECT_FALSE(start["trying"].get<bool>());
}

TEST_F(GameStartTest, DeadAllocationIsTriedTwiceThenAnotherIsRequested)
{
    // The matchmaker hands out an address where nothing listens.
    StartServer({{"BRINDLECOVE_PUBLIC_ADDRESS", "127.0.0.3"}});
    MeetInLobby();
    host->Run("startGame");
    // The empty object stands for no query arguments and is there to reach the timeout parameter.
    // The wait is for the first retry, which comes after the failed attempts counted below.
    host->Until("startGame", [](const Json& s) { return s["allocationRetries"].get<int>() >= 1; }, Json::object(),
                std::chrono::seconds(20));
    // Lower bounds, because the host may go on trying while these queries run.
    EXPECT_GE(host->Query("logCount", {{"text", "Connecting to game server"}}).get<int>(), 2);
    EXPECT_GE(host->Query("logCount", {{"text", "Failed connecting to a game server, requesting another allocation"}})
                  .get<int>(),
              1);
    EXPECT_GE(host->Query("logCount", {{"text", "One of the players failed to connect, requesting another allocation"}})
                  .get<int>(),
              1);
    // The host's "failed-to-connect" reached the guest through the lobby state.
    EXPECT_GE(guest->Query("logCount", {{"text", "failed-to-connect"}}).get<int>(), 1);
    EXPECT_FALSE(host->Query("game")["inRoom"].get<bool>());
    EXPECT_TRUE(guest->Query("levels").empty());
}

TEST_F(GameStartTest, NothingConnectingWithinThirtySecondsTimesOut)
{
    StartServer({{"BRINDLECOVE_PUBLIC_ADDRESS", "127.0.0.3"}});
    MeetInLobby({"--manual-clock"});
    host->Run("startGame");
    // Both clients must be trying before the clock is moved, or the 29 s would be counted from
    // before the attempt began.
    host->Until("startGame", [](const Json& s) { return s["trying"].get<bool>(); });
    guest->Until("startGame", [](const Json& s) { return s["trying"].get<bool>(); });
    const std::string text = std::string("Connecting to the game servers timed out. Please try again later. If the "
                                         "problem persists, please contact us at ") +
                             Support;
    // 29 s of game time: no alert yet.
    for (auto* client : {host.get(), guest.get()})
        client->Request({{"cmd", "advance"}, {"seconds", 29.0}, {"step", 0.05}});
    EXPECT_FALSE(HasAlert(host->Query("modals"), text));
    EXPECT_FALSE(HasAlert(guest->Query("modals"), text));
    for (auto* client : {host.get(), guest.get()})
        client->Request({{"cmd", "advance"}, {"seconds", 1.5}, {"step", 0.05}});
    for (auto* client : {host.get(), guest.get()}) {
        // Waits for the alert instead of querying once, so it need not be there the moment the
        // advance returns.
        client->Until("modals", [&](const Json& m) { return HasAlert(m, text); });
        EXPECT_FALSE(client->Query("startGame")["trying"].get<bool>());
    }
}

TEST_F(GameStartTest, SecondClientOnTheMachineUsesTheFirstOnesEmbeddedServer)
{
    port = FreePortPair();
    // Leaves out --no-embedded-server and the matchmaker endpoint that Client would add, so that
    // the local server is used. Both clients get the same port, which is how the second can find
    // the first one's server.
    const std::vector<std::string> local{"--headless", "--test-driver", "-localServerPort", std::to_string(port)};
    host = std::make_unique<DriverClient>(BC_CLIENT_PROGRAM, local);
    guest = std::make_unique<DriverClient>(BC_CLIENT_PROGRAM, local);
    host->Run("createLobby");
    code = host->Query("lobby")["code"].get<std::string>();
    guest->Run("joinLobby", {{"code", code}});
    host->Until("lobby", [](const Json& l) { return l["players"].size() == 2; });
    // Exactly one start between the two clients: a guest with a server of its own would log the
    // line too.
    EXPECT_EQ(host->Query("logCount", {{"text", "Started the embedded local server"}}).get<int>(), 1);
    EXPECT_EQ(guest->Query("logCount", {{"text", "Started the embedded local server"}}).get<int>(), 0);
    // And the embedded game server takes them into their game.
    host->Run("chooseCharacter", {{"character", "OldDog"}});
    guest->Run("chooseCharacter", {{"character", "Ally"}});
    host->Run("startGame");
    const Json opening = Json::array({"Cutscene1Intro"});
    for (auto* client : {host.get(), guest.get()})
        client->Until("levels", [&](const Json& levels) { return levels == opening; });
}

TEST_F(GameStartTest, AutostartMeetsInOneGameRoomWithoutALobby)
{
    port = FreePortPair();
    const std::vector<std::string> local{"--headless", "--test-driver", "-localServerPort", std::to_string(port),
                                         "-autostart", "-autostartDetective", "Ally"};
    host = std::make_unique<DriverClient>(BC_CLIENT_PROGRAM, local);
    // The host has to be in the room before the guest is started, since the order decides who
    // creates it and so who plays which character. The contains check guards the indexing while
    // the state has no player list yet.
    host->Until("game", [](const Json& g) { return g["inRoom"].get<bool>() && g.contains("players") && g["players"].size() == 1; });
    guest = std::make_unique<DriverClient>(BC_CLIENT_PROGRAM, local);
    for (auto* client : {host.get(), guest.get()})
        client->Until("game", [](const Json& g) { return g.contains("players") && g["players"].size() == 2; });
    const Json game = guest->Query("game");
    // There is no invitation code without a lobby, so the two meet by a fixed room name.
    EXPECT_EQ(game["roomId"], "test-autostart-room-id");
    // The first creates as the set detective, the second joins as the other.
    EXPECT_EQ(game["players"][0]["character"], "Ally");
    EXPECT_EQ(game["players"][1]["character"], "OldDog");
}

} // namespace
} // namespace Brindlecove::E2E
