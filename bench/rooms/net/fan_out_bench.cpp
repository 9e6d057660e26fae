// SPDX-License-Identifier: MIT
// Fan-out of the room host over real loopback sockets: one room of two
// clients, and thousands of two-player rooms patched at 20 per second on the
// server's single I/O thread, with message-to-patch latency probes. For many
// rooms the clients run in a child process (this same program, started with
// --bc-clients), so each side has its own descriptor limit and core.
#include "rooms/client/client.hpp"
#include "rooms/server/room_server.hpp"
#include "tests/rooms/net/test_state.hpp"

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <thread>

extern char** environ;

namespace Brindlecove::Rooms {
namespace {

using Clock = std::chrono::steady_clock;
using Testing::TestState;

// "Probe" sets a field and patches at once; "Set" leaves it to the tick;
// Background() is the rest of the game changing state every tick.
class BenchRoom final : public RoomLogic {
public:
    explicit BenchRoom(std::vector<BenchRoom*>& live) : _live(live) { _live.push_back(this); }
    ~BenchRoom() override { std::erase(_live, this); }
    SyncRoot& State() override { return state; }
    // The first room drives every room's background change from one timer
    // on the I/O thread (one timer instead of thousands).
    void OnCreate(const Options& options) override {
        if (options.contains("driver")) {
            SetInterval(std::chrono::milliseconds(50), [this] {
                ++_tick;
                for (auto* room : _live) room->Background(_tick);
            });
        }
    }
    void OnMessage(RoomClient&, std::string_view name, const Payload& payload) override {
        state.Set("probe", payload.GetInt("id").value_or(0));
        if (name == "Probe") BroadcastPatch();
    }
    void Background(std::int64_t v) { state.Set("bg", v); }
    TestState state;

private:
    std::vector<BenchRoom*>& _live;
    std::int64_t _tick = 0;
};

struct BenchServer {
    explicit BenchServer(ServerSettings settings) : server(std::move(settings)) {
        server.Define({"bench", [this] { return std::make_unique<BenchRoom>(live); }, {}, {}});
        server.Start();
    }
    std::vector<BenchRoom*> live; // server thread only
    RoomServer server;
};

struct BenchClients {
    explicit BenchClients(const std::string& endpoint) : client(endpoint) {}
    ~BenchClients() {
        rooms.clear();
        const auto end = Clock::now() + std::chrono::seconds(2);
        while (Clock::now() < end && Pump() > 0) {}
    }

    // Opens `count` rooms of two clients, a few hundred handshakes at a time.
    bool Open(std::size_t count, bool driveBackground = false) {
        const auto factory = [] { return std::make_unique<TestState>(); };
        rooms.resize(count);
        std::size_t done = 0, failed = 0;
        for (std::size_t begin = 0; begin < count; begin += 256) {
            const auto end = std::min(count, begin + 256);
            for (auto i = begin; i < end; ++i) {
                Options options;
                if (driveBackground && i == 0) options.emplace("driver", "1");
                client.Create("bench", std::move(options), factory, [&, i](JoinResult r) {
                    if (!r) { ++failed; return; }
                    rooms[i].first = r.room;
                    client.JoinById(r.room->RoomId(), {}, factory, [&, i](JoinResult j) {
                        if (!j) ++failed;
                        rooms[i].second = j.room;
                        ++done;
                    });
                });
            }
            const auto deadline = Clock::now() + std::chrono::seconds(30);
            while (done + failed < end && Clock::now() < deadline) {
                if (Pump() == 0) std::this_thread::sleep_for(std::chrono::microseconds(50));
            }
            if (failed || done < end) return false;
        }
        return true;
    }

    static TestState& StateOf(Room& room) { return *room.StateAs<TestState>(); }

    Client client;
    std::vector<std::pair<std::shared_ptr<Room>, std::shared_ptr<Room>>> rooms;
};

void RaiseFileLimit() {
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
}

// User and kernel CPU seconds of the calling thread.
std::pair<double, double> ThreadCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
    return {seconds(usage.ru_utime), seconds(usage.ru_stime)};
}

double Percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(p * static_cast<double>(values.size())))];
}

// One room, two clients: a message, then both clients holding the patch.
void FanOut(benchmark::State& st, const char* message) {
    ServerSettings settings;
    settings.messagesPerSecond = 0; // one client sends as fast as the round trip allows
    BenchServer server(settings);
    BenchClients clients(server.server.Endpoint());
    if (!clients.Open(1)) return st.SkipWithError("could not open the room");
    auto& [a, b] = clients.rooms[0];
    std::int64_t id = 0;
    const auto before = server.server.Metrics();
    for (auto _ : st) {
        ++id;
        a->Send(message, Payload{}.Set("id", id));
        while (BenchClients::StateOf(*a).Get("probe") != id || BenchClients::StateOf(*b).Get("probe") != id) {
            Pump();
            if (!a->IsOpen() || !b->IsOpen()) return st.SkipWithError("a client was disconnected");
        }
    }
    const auto after = server.server.Metrics();
    const auto patches = after.patchesOut - before.patchesOut;
    st.counters["patch_frame_bytes"] = patches ? static_cast<double>(after.bytesOut - before.bytesOut) / static_cast<double>(patches) : 0;
}

void BM_TwoClientRoom_PatchOnDemand(benchmark::State& st) { FanOut(st, "Probe"); }
void BM_TwoClientRoom_PatchAtRate20(benchmark::State& st) { FanOut(st, "Set"); }

constexpr auto WarmUp = std::chrono::seconds(1);
constexpr auto Window = std::chrono::seconds(3);

// The child's side: open the rooms, say "ready", warm up, say "start", probe
// for the window (one probe per room per second, spread evenly), then report
// "done <p50 ms> <p99 ms> <probes>".
int RunClients(const std::string& endpoint, std::size_t roomCount) {
    RaiseFileLimit();
    BenchClients clients(endpoint);
    if (!clients.Open(roomCount, true)) {
        std::printf("failed\n");
        return 1;
    }
    std::vector<std::pair<std::int64_t, Clock::time_point>> pending(roomCount, {0, {}});
    std::vector<double> latencies;
    std::vector<Subscription> subs;
    for (std::size_t i = 0; i < roomCount; ++i) {
        subs.push_back(clients.rooms[i].first->OnStateChange([&, i](SyncRoot& root, bool) {
            auto& [id, sent] = pending[i];
            if (id != 0 && static_cast<TestState&>(root).Get("probe") == id) {
                latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
                id = 0;
            }
        }));
    }
    std::printf("ready\n");
    std::fflush(stdout);
    const auto warm = Clock::now() + WarmUp;
    while (Clock::now() < warm) Pump();
    std::printf("start\n");
    std::fflush(stdout);

    const auto start = Clock::now();
    std::size_t next = 0;
    std::int64_t probeId = 0;
    double owed = 0;
    auto last = start;
    while (Clock::now() < start + Window) {
        Pump();
        const auto now = Clock::now();
        owed += std::chrono::duration<double>(now - last).count() * static_cast<double>(roomCount);
        last = now;
        for (; owed >= 1.0; owed -= 1.0, next = (next + 1) % roomCount) {
            auto& [id, sent] = pending[next];
            if (id != 0) continue; // still in flight: counts as sent late, not twice
            id = ++probeId;
            sent = now;
            clients.rooms[next].first->Send("Probe", Payload{}.Set("id", id));
        }
    }
    std::printf("done %.3f %.3f %zu\n", Percentile(latencies, 0.50), Percentile(latencies, 0.99), latencies.size());
    std::fflush(stdout);
    return 0;
}

// Many rooms at once: every room changes every tick (20 patches per second
// to each of its two clients) while each room also sends one probe per second.
void BM_ManyRooms(benchmark::State& st) {
    const auto roomCount = static_cast<std::size_t>(st.range(0));
    RaiseFileLimit();
    ServerSettings settings;
    settings.maxConnections = roomCount * 2 + 16;
    BenchServer server(settings);

    int out[2];
    if (pipe(out) != 0) return st.SkipWithError("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const auto endpoint = server.server.Endpoint();
    const auto rooms = std::to_string(roomCount);
    char self[] = "/proc/self/exe";
    char flag[] = "--bc-clients";
    char* argv[] = {self, flag, const_cast<char*>(endpoint.c_str()), const_cast<char*>(rooms.c_str()), nullptr};
    pid_t child = 0;
    const int spawned = posix_spawn(&child, self, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) return st.SkipWithError("could not start the client process");
    FILE* fromChild = fdopen(out[0], "r");
    char line[256];
    const auto expect = [&](const char* word) {
        return std::fgets(line, sizeof line, fromChild) && std::strncmp(line, word, std::strlen(word)) == 0;
    };

    const bool ready = expect("ready");
    for (auto _ : st) {
        if (!ready || !expect("start")) {
            st.SkipWithError("the client process could not open its rooms");
            break;
        }
        std::pair<double, double> cpuStart, cpuEnd;
        server.server.RunOnIoThread([&] { cpuStart = ThreadCpuSeconds(); });
        const auto before = server.server.Metrics();
        const auto start = Clock::now();
        double p50 = 0, p99 = 0;
        std::size_t probes = 0;
        const bool done = expect("done") && std::sscanf(line, "done %lf %lf %zu", &p50, &p99, &probes) == 3;
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        server.server.RunOnIoThread([&] { cpuEnd = ThreadCpuSeconds(); });
        const auto after = server.server.Metrics();
        if (!done) {
            st.SkipWithError("the client process ended early");
            break;
        }
        const double user = cpuEnd.first - cpuStart.first;
        const double cpu = user + cpuEnd.second - cpuStart.second;
        st.counters["rooms"] = static_cast<double>(roomCount);
        st.counters["server_core_pct"] = 100.0 * cpu / seconds;
        st.counters["server_user_pct"] = 100.0 * user / seconds;
        st.counters["cpu_us_per_room_s"] = 1e6 * cpu / seconds / static_cast<double>(roomCount);
        // Frames: a room's patch goes to each of its two clients.
        st.counters["patch_frames_per_room_s"] = static_cast<double>(after.patchesOut - before.patchesOut) / seconds / static_cast<double>(roomCount);
        st.counters["out_MB_s"] = static_cast<double>(after.bytesOut - before.bytesOut) / seconds / 1e6;
        st.counters["probes"] = static_cast<double>(probes);
        st.counters["p50_ms"] = p50;
        st.counters["p99_ms"] = p99;
    }
    fclose(fromChild);
    int status = 0;
    waitpid(child, &status, 0);
}

BENCHMARK(BM_TwoClientRoom_PatchOnDemand)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_TwoClientRoom_PatchAtRate20)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_ManyRooms)->Arg(1000)->Arg(2500)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace
} // namespace Brindlecove::Rooms

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--bc-clients") == 0) {
        return Brindlecove::Rooms::RunClients(argv[2], static_cast<std::size_t>(std::stoul(argv[3])));
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
