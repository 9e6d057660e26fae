// SPDX-License-Identifier: MIT
// /metrics as a monitoring system sees it: scraped over HTTP from the real
// server on loopback, held against the names docs/server.md promises.
#include "tests/server/integration/harness.hpp"

#include "rooms/protocol/close_codes.hpp"
#include "rooms/protocol/frames.hpp"
#include "server/http/http_endpoint.hpp"
#include "tests/rooms/net/raw_ws.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace Brindlecove::Server::Testing {
namespace {

// The metric names of the "/metrics" section of docs/server.md.
std::set<std::string> DocumentedMetrics()
{
    // A file that cannot be opened leaves the text empty; the heading is then not found and the
    // result is an empty set.
    std::ifstream file(BC_SOURCE_DIR "/docs/server.md");
    std::stringstream text;
    text << file.rdbuf();
    const std::string doc = text.str();
    const auto begin = doc.find("## `/metrics`");
    // The section runs to the next level-two heading; a "###" heading does not end it. In the last
    // section end is npos, and end - begin is still more than what is left, so substr takes the
    // rest.
    const auto end = doc.find("\n## ", begin + 1);
    if (begin == std::string::npos) return {};
    const std::string section = doc.substr(begin, end - begin);
    std::set<std::string> names;
    // A name counts only right after a backtick and ends at the first character outside a-z and
    // underscore: `brindlecove_rooms{type="lobby"}` gives brindlecove_rooms. The regex needs a
    // variable of its own because the iterator keeps a pointer to it.
    const std::regex name("`(brindlecove_[a-z_]+)");
    for (auto it = std::sregex_iterator(section.begin(), section.end(), name); it != std::sregex_iterator(); ++it) {
        names.insert((*it)[1]);
    }
    return names;
}

// Sample values by series ("name" or "name{label=...}"), and the names of the TYPE lines.
struct Scrape {
    std::map<std::string, std::int64_t> values;
    std::set<std::string> names;

    // An absent series gives -1, which no counter or room count can reach, so a check for 0 or 1
    // tells "missing" from "zero".
    [[nodiscard]] std::int64_t Value(const std::string& series) const
    {
        const auto it = values.find(series);
        return it == values.end() ? -1 : it->second;
    }
};

Scrape Parse(const std::string& body)
{
    Scrape out;
    std::istringstream lines(body);
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("# TYPE ")) {
            // The name starts after the 7 characters of "# TYPE " and ends at the next space: in
            // "# TYPE a_total counter" that space is at 14, so 7 characters are taken.
            out.names.insert(line.substr(7, line.find(' ', 7) - 7));
        } else if (!line.empty() && line[0] != '#') {
            // The split is at the last space, since a label value may hold spaces itself. The key
            // keeps its labels, and the value must be a number or stoll throws.
            const auto space = line.rfind(' ');
            out.values[line.substr(0, space)] = std::stoll(line.substr(space + 1));
        }
    }
    return out;
}

class MetricsTest : public testing::Test {
protected:
    static ServerSettings Settings()
    {
        ServerSettings s = LoopbackSettings(Role::All);
        // Port 0 lets the system pick a free port; Get asks the host which one it became.
        s.metricsPort = 0;
        return s;
    }
    Scrape Get()
    {
        const auto reply = HttpRequest("127.0.0.1", *host.MetricsPort(), "GET", "/metrics");
        EXPECT_EQ(reply.status, 200);
        return Parse(reply.body);
    }

    // The host comes before the client, whose initializer starts it and takes its endpoint.
    ServerHost host{Settings(), nullptr, QuietLog()};
    Rooms::Client client{Started(host).Endpoint()};
};

TEST_F(MetricsTest, EveryDocumentedMetricIsExportedAndNothingElse)
{
    const std::set<std::string> documented = DocumentedMetrics();
    // With an empty set the first loop below would check nothing, so a moved or renamed section
    // stops the test here.
    ASSERT_FALSE(documented.empty()) << "no metric names found in docs/server.md";
    const Scrape scrape = Get();
    for (const auto& name : documented) EXPECT_TRUE(scrape.names.contains(name)) << name << " is documented, not exported";
    for (const auto& name : scrape.names) EXPECT_TRUE(documented.contains(name)) << name << " is exported, not documented";
}

TEST_F(MetricsTest, EachFrameCountsOnceInTheCounterOfItsKind)
{
    auto lobby = Await([&](Rooms::JoinCallback done) { client.Create("lobby", LobbyOptions("Mara"), LobbyTree(), std::move(done)); });
    ASSERT_TRUE(lobby) << lobby.error.message;
    Joined joined(lobby.room);
    ASSERT_TRUE(joined.WaitForState());
    // Taken once the join and its first state are done, so that their frames stay out of the
    // differences below.
    const Scrape before = Get();

    // Two refusals that each send one Error frame and no named message.
    auto missing = Await([&](Rooms::JoinCallback done) { client.JoinById("NOPE00", {}, LobbyTree(), std::move(done)); });
    EXPECT_EQ(missing.error.code, Rooms::ErrorCode::RoomNotFound);
    Rooms::Testing::RawWebSocket raw(host.Port());
    ASSERT_TRUE(raw.IsOpen());
    raw.Send(Rooms::Bytes{0xc1, 0x00});
    EXPECT_EQ(raw.ReadUntilClose().CloseCode(), Rooms::ErrorCode::MalformedFrame);
    // The counters are scraped again until both Error frames are in, since the client can see a
    // refusal before the scrape shows it. Equality also fails the test if a refusal counts twice.
    ASSERT_TRUE(PumpUntil([&] { return Get().Value("brindlecove_host_errors_out_total") == before.Value("brindlecove_host_errors_out_total") + 2; }));

    const Scrape after = Get();
    const auto delta = [&](const std::string& series) { return after.Value(series) - before.Value(series); };
    EXPECT_EQ(delta("brindlecove_host_frames_malformed_total"), 1);
    EXPECT_EQ(delta("brindlecove_messages_refused_total{reason=\"bad_payload\"}"), 0) << "a frame is no message";
    EXPECT_EQ(delta("brindlecove_host_messages_out_total"), 0) << "Error frames are not named messages";
    // Absolute values, not differences: the lobby's creator is the one client that joined, and
    // neither refusal added a client or a room.
    EXPECT_EQ(after.Value("brindlecove_host_clients_joined_total"), 1);
    EXPECT_EQ(after.Value("brindlecove_host_rooms"), 1);
    EXPECT_GE(after.Value("brindlecove_host_full_states_out_total"), 1);
}

} // namespace
} // namespace Brindlecove::Server::Testing
