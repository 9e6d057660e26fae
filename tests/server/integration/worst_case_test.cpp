// SPDX-License-Identifier: MIT
// What one client can cost the real server, measured on loopback and printed
// (docs/server.md, "Worst case per client"). Nothing here asserts time: the
// checks are that each input was taken or refused as documented.
#include "tests/server/integration/harness.hpp"

#include "rooms/server/room_server.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <regex>

namespace Brindlecove::Server::Testing {
namespace {

using Rooms::Payload;

std::int64_t Metric(const ServerHost& host, const std::string& name)
{
    const std::string body = host.RenderMetrics();
    std::smatch m;
    if (!std::regex_search(body, m, std::regex("\n" + std::regex_replace(name, std::regex(R"([{}"])"), R"(\$&)") +
                                                   " ([0-9]+)\n")))
        return -1;
    return std::stoll(m[1]);
}

double CpuSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

TEST(WorstCasePerClient, MeasuresTheCostOfTheLargestInputs)
{
    ServerSettings settings = LoopbackSettings(Role::Game);
    settings.allowAnyRoomId = true;
    // The rate limit would close the measuring client long before the figures settle.
    settings.rateLimitMessagesPerSecond = 1e9;
    settings.rateLimitBurst = 1e9;
    ServerHost host{settings, nullptr, QuietLog()};
    host.Start();
    Rooms::Client client{"ws://127.0.0.1:" + std::to_string(host.GamePort())};
    auto created = Await([&](Rooms::JoinCallback done) {
        client.Create("game", GameOptions("WORST1", "Ally"), GameTree(), std::move(done));
    });
    ASSERT_TRUE(created) << created.error.message;
    Joined seat{created.room};
    ASSERT_TRUE(seat.WaitForState());
    auto settle = [&](const char* metric, std::int64_t target) {
        return PumpUntil([&] { return Metric(host, metric) >= target; });
    };

    // The biggest patch one accepted message causes: a new platform with an
    // index at its bound (16 bytes) and every float set.
    std::int64_t largestPatch = 0;
    for (int i = 0; i < 8; ++i) {
        const auto bytesBefore = Metric(host, "brindlecove_bytes_out_total");
        const auto patchesBefore = Metric(host, "brindlecove_patches_out_total");
        char index[17];
        std::snprintf(index, sizeof index, "platform-%07d", i);
        seat.room->Send("AddWaterPhysicsPlatformCommand", Payload()
                                                              .Set("index", std::string(index))
                                                              .Set("rotation", -179.5)
                                                              .Set("positionX", -49.5)
                                                              .Set("positionY", 49.5));
        // Counted by the server before it sends: once the client has the
        // platform, the frame that brought it is in the figures.
        auto& platforms = seat.Game().level1().waterPhysics().platforms();
        ASSERT_TRUE(PumpUntil([&] { return platforms.Count() == static_cast<std::size_t>(i + 1); }));
        // A device step's own patch in between would blur the figure: only
        // single-patch steps count.
        if (Metric(host, "brindlecove_patches_out_total") == patchesBefore + 1)
            largestPatch = std::max(largestPatch, Metric(host, "brindlecove_bytes_out_total") - bytesBefore);
    }
    EXPECT_EQ(seat.Game().level1().waterPhysics().platforms().Count(), 8u);

    // What a join costs in bytes once the platforms are all there: the
    // joiner's Joined frame and full state, and the patch of its entry.
    const auto bytesBeforeJoin = Metric(host, "brindlecove_bytes_out_total");
    Rooms::Client second{"ws://127.0.0.1:" + std::to_string(host.GamePort())};
    auto joined = Await([&](Rooms::JoinCallback done) {
        second.JoinById("WORST1", GameOptions("WORST1", "OldDog"), GameTree(), std::move(done));
    });
    ASSERT_TRUE(joined) << joined.error.message;
    Joined other{joined.room};
    ASSERT_TRUE(other.WaitForState());
    ASSERT_TRUE(PumpUntil([&] { return seat.Game().players().Count() == 2; }));
    const auto joinBytes = Metric(host, "brindlecove_bytes_out_total") - bytesBeforeJoin;
    other.room->Leave(true);
    ASSERT_TRUE(PumpUntil([&] { return seat.Game().players().Count() == 1; }));

    // CPU of accepted messages that each change the state (a rotation patch
    // each), server and this client together: an upper bound for the server.
    constexpr int Accepted = 5000;
    auto messagesBefore = Metric(host, "brindlecove_messages_in_total");
    double cpu = CpuSeconds();
    for (int i = 0; i < Accepted; ++i)
        seat.room->Send("RotateWaterPhysicsPlatformCommand",
                        Payload().Set("index", "platform-0000000").Set("change", (i % 2) ? 3.0 : -3.0));
    ASSERT_TRUE(settle("brindlecove_messages_in_total", messagesBefore + Accepted));
    const double acceptedCpu = (CpuSeconds() - cpu) / Accepted;

    // A refused message as big as the frame decoder lets through: an unknown
    // name and three texts at the 1,024-byte bound (a fourth would pass the
    // 4,096-byte frame bound). 50 are refused, more close the client (4005).
    constexpr int Refused = 50;
    const auto refusedBefore = Metric(host, "brindlecove_messages_refused_total{reason=\"unknown_name\"}");
    cpu = CpuSeconds();
    for (int i = 0; i < Refused; ++i)
        seat.room->Send("NoSuchCommand", Payload()
                                             .Set("a", std::string(1024, 'x'))
                                             .Set("b", std::string(1024, 'y'))
                                             .Set("c", std::string(1024, 'z')));
    ASSERT_TRUE(settle("brindlecove_messages_refused_total{reason=\"unknown_name\"}", refusedBefore + Refused))
        << "left with " << seat.leftCode.value_or(0) << ", malformed " << Metric(host, "brindlecove_host_frames_malformed_total");
    const double refusedCpu = (CpuSeconds() - cpu) / Refused;
    EXPECT_FALSE(seat.leftCode.has_value()) << "50 refusals are within the allowance";

    std::printf("worst case per client: largest patch of one message %lld bytes (new platform, 16-byte index); "
                "accepted message with a patch %.1f us CPU (server and client); refused 3 KiB message %.1f us CPU; "
                "join into the full room %lld bytes out; inbound frame bound %zu bytes; outbound queue bound %zu bytes\n",
                static_cast<long long>(largestPatch), acceptedCpu * 1e6, refusedCpu * 1e6,
                static_cast<long long>(joinBytes), Rooms::ServerSettings{}.maxInboundFrameBytes, Rooms::ServerSettings{}.maxOutboundQueueBytes);
    EXPECT_GT(largestPatch, 16);
}

} // namespace
} // namespace Brindlecove::Server::Testing
