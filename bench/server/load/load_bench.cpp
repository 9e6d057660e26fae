// SPDX-License-Identifier: MIT
// A load generator in its own process against the real brindlecove-server on
// loopback: simulated pairs each go lobby -> allocation -> game room -> 100
// messages, a bounded number at once and within a bounded time.
#include "rooms/client/client.hpp"
#include "schema/game_state.hpp"
#include "schema/lobby_state.hpp"
#include "schema/messages/lobby_messages.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <memory>
#include <optional>
#include <regex>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// The benchmark starts the server as a child process, learns its address from the first line it
// prints, then forks workers that play the clients. Inside a worker one loop pumps the client
// library, and each pair moves itself on from callback to callback until it finishes, fails or
// runs out of time. Workers share no memory with the parent, so each leaves its samples in a file
// that the parent merges afterwards. Meanwhile the parent samples the server's memory from /proc.
// Send and join times count from one start point taken before the first fork, so they compare
// across workers.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using namespace Brindlecove;

// The fallback applies only when the variable is unset. Text that is not a number reads as 0 and
// is raised to 1, as are zero and negative values, so callers may divide by the result.
int EnvInt(const char* name, int fallback)
{
    const char* value = std::getenv(name);
    return value ? std::max(1, std::atoi(value)) : fallback;
}

// The server as a child process; its pid gives CPU time and resident memory.
class ServerProcess {
public:
    // Returns only once the server has printed its address, so a run can connect straight away.
    // Any failure to get that far throws.
    explicit ServerProcess(const std::string& patchRate)
    {
        int fds[2];
        if (pipe(fds) != 0) throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child's standard output becomes the write end of the pipe, which is how the address
        // gets back here.
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) env.emplace_back(*e);
        env.push_back("BRINDLECOVE_PATCH_RATE_HZ=" + patchRate);
        env.push_back("BRINDLECOVE_GAME_CAPACITY=100000");
        std::vector<char*> envp;
        // The pointers are taken only after the last push_back: growing the vector can move the
        // strings and leave earlier pointers dangling. Both vectors must also live until
        // posix_spawn has returned. The same holds for args and argv below.
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string program = BC_SERVER_PROGRAM;
        // Port 0 lets the system pick a free port, so the real one is known only from what the
        // server prints.
        std::vector<std::string> args = {program, "--port", "0", "--game-port", "0", "--no-metrics", "--log-level", "off"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        // posix_spawn reports an error through its return value, not through errno.
        if (posix_spawn(&_pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) {
            throw std::runtime_error("cannot start " + program);
        }
        posix_spawn_file_actions_destroy(&actions);
        // The parent must drop its own write end. While it stayed open, fgets would never see end
        // of file and would wait forever on a server that exited without printing.
        close(fds[1]);
        FILE* out = fdopen(fds[0], "r");
        char line[256] = {};
        if (!std::fgets(line, sizeof line, out)) throw std::runtime_error("the server printed nothing");
        std::fclose(out);
        std::cmatch m;
        if (!std::regex_search(line, m, std::regex("(ws://[0-9.]+:[0-9]+)"))) throw std::runtime_error(line);
        endpoint = m[1];
    }
    ~ServerProcess()
    {
        // Asks the server to stop, then blocks until it has, so the next run never overlaps with
        // this server.
        kill(_pid, SIGTERM);
        int status = 0;
        waitpid(_pid, &status, 0);
    }
    // utime + stime in seconds; -1 once the process is gone.
    [[nodiscard]] double CpuSeconds() const
    {
        std::ifstream stat("/proc/" + std::to_string(_pid) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        if (text.rfind(')') == std::string::npos) return -1; // the server process is gone
        // The second field is the program name in brackets and may itself hold spaces or brackets,
        // so counting starts after the last closing one. Skipping that bracket and the space
        // behind it makes field 3 the first one read.
        std::istringstream fields(text.substr(text.rfind(')') + 2));
        std::string f;
        double ticks = 0;
        // Fields 14 and 15 are user and system time in clock ticks. With 100 ticks a second, 180
        // and 70 ticks add up to 2.5 seconds.
        for (int i = 3; i <= 15 && fields >> f; ++i) {
            if (i == 14 || i == 15) ticks += std::stod(f);
        }
        return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
    }
    [[nodiscard]] double RssKiB() const
    {
        std::ifstream status("/proc/" + std::to_string(_pid) + "/status");
        for (std::string line; std::getline(status, line);) {
            // The label is six characters long; stod skips the padding after it and stops at the
            // unit, so "VmRSS:  20480 kB" gives 20480. A status without that line gives 0.
            if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6));
        }
        return 0;
    }

    std::string endpoint;

private:
    pid_t _pid = -1;
};

// Every latency list is in milliseconds, in the order the replies came in. The entries of message
// and messageSentAt are pushed together, so the same index in both means the same message; sorting
// either in place would break that.
struct Samples {
    std::vector<double> lobbyCreate, lobbyJoin, allocation, gameCreate, gameJoin, message;
    // Seconds since the run began at which each message went out, and at
    // which the last pair took its game seat: messages sent after that see a
    // server no longer busy with connects and joins.
    std::vector<double> messageSentAt;
    double lastGameJoinAt = 0;
    Clock::time_point runStart;
};

// Sorts its own copy, so the caller's order survives. The index is p times the count, rounded
// down: for 200 samples p50 reads index 100 and p99 index 198. The clamp keeps p = 1 inside the
// list, and an empty list gives 0.
double Percentile(std::vector<double> v, double p)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }
double Since(Clock::time_point start, Clock::time_point at = Clock::now())
{
    return std::chrono::duration<double>(at - start).count();
}

// One simulated pair, driven by the callbacks of the client library.
class Pair {
public:
    // The client, the samples and the live counter are held by reference and must outlive the
    // pair. The callbacks capture this, so the pair must also stay at one address, which is why
    // the worker keeps it in a unique_ptr.
    Pair(Rooms::Client& lobbyClient, Samples& samples, int messages, Clock::duration interval, int& liveClients)
        : _lobbyClient(lobbyClient), _samples(samples), _messages(messages), _interval(interval), _live(liveClients)
    {
    }
    // The first link of the chain: each successful reply stores its room, counts one more live
    // client and starts the next step. A failed reply ends the pair at once and adds no sample for
    // that step.
    void Start()
    {
        const auto t0 = Clock::now();
        _lobbyClient.Create("lobby", {{"name", "Host"}, {"version", "bench"}, {"platform", "LinuxPlayer"}},
                            [] { return std::make_unique<Schema::LobbyState>(); },
                            [this, t0](Rooms::JoinResult r) {
                                if (!r) return Fail();
                                _samples.lobbyCreate.push_back(Ms(Clock::now() - t0));
                                _hostLobby = r.room;
                                ++_live;
                                JoinLobby();
                            });
    }
    // True after success and failure alike; Failed tells the two apart.
    [[nodiscard]] bool Done() const noexcept { return _done; }
    // Sends the next message once its pause is over (paced runs only).
    void Poll(Clock::time_point now)
    {
        // Clearing the due time before sending keeps a later Poll from sending the same message
        // again.
        if (_nextDue && now >= *_nextDue) {
            _nextDue.reset();
            SendOne();
        }
    }
    [[nodiscard]] bool Failed() const noexcept { return _failed; }

private:
    void Fail()
    {
        _failed = true;
        Finish();
    }
    // Only marks the pair as done and leaves its rooms. It runs inside the pair's own callbacks,
    // so the object has to survive it; the worker deletes the pair later, outside the pump.
    void Finish()
    {
        _done = true;
        // Rooms that were never reached are null, and the lobby rooms are reset once the game is
        // joined, so neither is left or counted down a second time.
        for (auto* room : {&_hostLobby, &_guestLobby, &_hostGame, &_guestGame}) {
            if (*room && (*room)->IsOpen()) {
                (*room)->Leave(true);
                --_live;
            }
        }
    }
    void JoinLobby()
    {
        const auto t0 = Clock::now();
        _lobbyClient.JoinById(_hostLobby->RoomId(), {{"name", "Guest"}, {"platform", "LinuxPlayer"}},
                              [] { return std::make_unique<Schema::LobbyState>(); },
                              [this, t0](Rooms::JoinResult r) {
                                  if (!r) return Fail();
                                  _samples.lobbyJoin.push_back(Ms(Clock::now() - t0));
                                  _guestLobby = r.room;
                                  ++_live;
                                  Allocate();
                              });
    }
    void Allocate()
    {
        const auto t0 = Clock::now();
        // Subscribes before the request goes out, so the change that answers it cannot slip past.
        _subscription = _hostLobby->OnStateChange([this, t0](Rooms::SyncRoot& root, bool) {
            auto& lobby = static_cast<Schema::LobbyState&>(root);
            // Later lobby changes still carry the allocated status; the flag keeps them from
            // adding a second sample or creating a second game.
            if (_allocated || lobby.allocation().status() != "allocated") return;
            _allocated = true;
            _samples.allocation.push_back(Ms(Clock::now() - t0));
            const std::string endpoint =
                "ws://" + *lobby.allocation().ip() + ":" + std::to_string(lobby.allocation().port());
            // The game room sits at the address just allocated, so the pair needs a client of its
            // own beside the shared lobby client.
            _gameClient = std::make_unique<Rooms::Client>(endpoint);
            CreateGame();
        });
        _hostLobby->Send(Schema::Messages::GetAllocation::Name);
    }
    void CreateGame()
    {
        const auto t0 = Clock::now();
        // The game room is created under the lobby's room id, which is how the guest can join it
        // by that same id without being told another.
        _gameClient->Create("game", {{"roomId", _hostLobby->RoomId()}, {"character", "Ally"}, {"version", "bench"}},
                            [] { return std::make_unique<Schema::GameState>(); },
                            [this, t0](Rooms::JoinResult r) {
                                if (!r) return Fail();
                                _samples.gameCreate.push_back(Ms(Clock::now() - t0));
                                _hostGame = r.room;
                                ++_live;
                                JoinGame();
                            });
    }
    void JoinGame()
    {
        const auto t0 = Clock::now();
        _gameClient->JoinById(_hostLobby->RoomId(), {{"character", "OldDog"}, {"version", "bench"}},
                              [] { return std::make_unique<Schema::GameState>(); },
                              [this, t0](Rooms::JoinResult r) {
                                  if (!r) return Fail();
                                  _samples.gameJoin.push_back(Ms(Clock::now() - t0));
                                  // Callbacks run in the order replies arrive; this ends up as the
                                  // time of the worker's latest game join.
                                  _samples.lastGameJoinAt = std::max(_samples.lastGameJoinAt, Since(_samples.runStart));
                                  _guestGame = r.room;
                                  ++_live;
                                  // Both have their game seat: the lobby is done with.
                                  _subscription.Unsubscribe();
                                  _hostLobby->Leave(true);
                                  _guestLobby->Leave(true);
                                  // Takes both lobby seats off the count. A pair that succeeds
                                  // counts 1, 2, 3, 4, then 2 while it plays and 0 at the end.
                                  _live -= 2;
                                  _hostLobby.reset();
                                  _guestLobby.reset();
                                  StartMessages();
                              });
    }
    // Each message is a knock; its patch is the sender's knock counter rising.
    void StartMessages()
    {
        // One message is in flight at a time, so a rise of the counter belongs to the latest send
        // and _sentAt is its start time.
        _subscription = _hostGame->OnStateChange([this](Rooms::SyncRoot& root, bool) {
            auto& game = static_cast<Schema::GameState&>(root);
            const int knocks = game.gameWorld().playerKnock().knockA();
            // Skips state that arrives before the first send, and patches that changed something
            // other than the counter.
            if (_sent == 0 || knocks == _lastKnocks) return;
            _lastKnocks = knocks;
            _samples.message.push_back(Ms(Clock::now() - _sentAt));
            _samples.messageSentAt.push_back(Since(_samples.runStart, _sentAt));
            // With 100 messages, the patch of the hundredth ends the pair.
            if (_sent >= _messages) return Finish();
            // The pause counts from the send, not from the reply. At 100 ms, a patch back after 30
            // ms leaves 70 ms to wait; one back after 150 ms is already overdue and the next Poll
            // sends.
            if (_interval.count() > 0) _nextDue = _sentAt + _interval;
            else SendOne();
        });
        SendOne();
    }
    void SendOne()
    {
        ++_sent;
        // The clock is read before Send, so the cost of sending is part of the latency.
        _sentAt = Clock::now();
        _hostGame->Send(Schema::Messages::PlayerKnocked::Name);
    }

    Rooms::Client& _lobbyClient;
    std::unique_ptr<Rooms::Client> _gameClient;
    Samples& _samples;
    int _messages;
    Clock::duration _interval;
    std::optional<Clock::time_point> _nextDue;
    int& _live;
    std::shared_ptr<Rooms::Room> _hostLobby, _guestLobby, _hostGame, _guestGame;
    Rooms::Subscription _subscription;
    bool _allocated = false, _done = false, _failed = false;
    int _sent = 0, _lastKnocks = 0;
    Clock::time_point _sentAt;
};

// An empty list reports 0 for both figures, so a zero here can also mean that no pair got as far
// as this step.
void Report(benchmark::State& state, const char* name, const std::vector<double>& v)
{
    state.counters[std::string(name) + "_p50_ms"] = Percentile(v, 0.50);
    state.counters[std::string(name) + "_p99_ms"] = Percentile(v, 0.99);
}

// The finished count includes the failed pairs; successes are the difference of the two.
struct WorkerResult {
    Samples samples;
    int finished = 0, failed = 0, peakLive = 0;
};

// One load-generator process: its own client I/O, its share of the pairs.
WorkerResult RunWorker(const std::string& endpoint, int total, int concurrent, Clock::duration interval,
                       Clock::time_point runStart, Clock::time_point deadline)
{
    WorkerResult result;
    result.samples.runStart = runStart;
    // Declared before the pairs, so pairs still running at the deadline are destroyed first, while
    // the client they refer to exists.
    Rooms::Client lobbyClient{endpoint};
    std::deque<std::unique_ptr<Pair>> running;
    int started = 0, live = 0;
    // At the deadline the loop stops even with pairs running. Those count as neither finished nor
    // failed, though the samples they have already taken stay in the result.
    while ((started < total || !running.empty()) && Clock::now() < deadline) {
        while (started < total && static_cast<int>(running.size()) < concurrent) {
            running.push_back(std::make_unique<Pair>(lobbyClient, result.samples, 100, interval, live));
            running.back()->Start();
            ++started;
        }
        // Sleeps only when the pump had nothing to do, so a busy worker does not add this pause to
        // its latencies.
        if (Rooms::Pump() == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
        // Sampled once per turn after the pump, so a peak that comes and goes within one pump is
        // not seen.
        result.peakLive = std::max(result.peakLive, live);
        const auto now = Clock::now();
        for (auto it = running.begin(); it != running.end();) {
            (*it)->Poll(now);
            if ((*it)->Done()) {
                ++result.finished;
                result.failed += (*it)->Failed() ? 1 : 0;
                // The pair is destroyed here, after the pump has returned and none of its
                // callbacks is on the stack. erase gives the next position, so the loop does not
                // step again.
                it = running.erase(it);
            } else {
                ++it;
            }
        }
    }
    return result;
}

// One line of totals, then one line per list: its length followed by its values. MergeResult reads
// by position alone, so the order of the lists must be the same in both functions. Numbers are
// written with the stream's default six significant digits.
void WriteResult(const std::string& path, const WorkerResult& r)
{
    std::ofstream out(path);
    out << r.finished << ' ' << r.failed << ' ' << r.peakLive << ' ' << r.samples.lastGameJoinAt << '\n';
    for (const auto* v : {&r.samples.lobbyCreate, &r.samples.lobbyJoin, &r.samples.allocation, &r.samples.gameCreate,
                          &r.samples.gameJoin, &r.samples.message, &r.samples.messageSentAt}) {
        out << v->size();
        for (double x : *v) out << ' ' << x;
        out << '\n';
    }
}

void MergeResult(const std::string& path, WorkerResult& into)
{
    std::ifstream in(path);
    int finished = 0, failed = 0, peak = 0;
    double lastGameJoinAt = 0;
    // A missing or empty file leaves the totals as they were, so a worker that wrote nothing
    // simply adds nothing.
    if (!(in >> finished >> failed >> peak >> lastGameJoinAt)) return;
    // The latest join of any worker counts, since all of them load the same server.
    into.samples.lastGameJoinAt = std::max(into.samples.lastGameJoinAt, lastGameJoinAt);
    into.finished += finished;
    into.failed += failed;
    into.peakLive += peak; // workers run side by side: their peaks add up
    for (auto* v : {&into.samples.lobbyCreate, &into.samples.lobbyJoin, &into.samples.allocation,
                    &into.samples.gameCreate, &into.samples.gameJoin, &into.samples.message,
                    &into.samples.messageSentAt}) {
        std::size_t n = 0;
        in >> n;
        for (std::size_t i = 0; i < n; ++i) {
            double x = 0;
            in >> x;
            v->push_back(x);
        }
    }
}

void BM_PairsThroughLobbyAllocationAndGame(benchmark::State& state)
{
    const int total = EnvInt("BC_BENCH_PAIRS", 400);
    const int concurrent = EnvInt("BC_BENCH_CONCURRENT", 200);
    const int workers = EnvInt("BC_BENCH_WORKERS", 4);
    const auto bound = std::chrono::seconds(EnvInt("BC_BENCH_SECONDS", 60));
    // 0: each message goes as soon as the last one's patch is back, so every
    // pair in the game keeps one message in flight and latency is the pairs
    // in play over the server's throughput (Little's law). A pause per
    // message (BC_BENCH_MESSAGE_INTERVAL_MS) models players pressing buttons.
    const char* intervalText = std::getenv("BC_BENCH_MESSAGE_INTERVAL_MS");
    // Parsed here rather than through EnvInt, which would raise 0 to 1 and make the unpaced run
    // impossible.
    const auto interval = std::chrono::milliseconds(intervalText ? std::max(0, std::atoi(intervalText)) : 0);
    const std::string patchRate = std::to_string(static_cast<int>(state.range(0)));

    for (auto _ : state) {
        ServerProcess server(patchRate);
        // Baselines taken before the first client, so starting the server is not charged to the
        // pairs.
        const double cpu0 = server.CpuSeconds();
        const double rss0 = server.RssKiB();
        const auto t0 = Clock::now();
        std::vector<std::pair<pid_t, std::string>> children;
        for (int w = 0; w < workers; ++w) {
            // Built before the fork, so parent and child agree on the name and the parent's
            // process id is in it.
            const std::string path = "/tmp/bench_server_" + std::to_string(getpid()) + "_" + std::to_string(w);
            const pid_t pid = fork();
            if (pid == 0) {
                // The remainder goes to the first workers: 10 pairs over 4 workers make 3, 3, 2
                // and 2.
                const int share = total / workers + (w < total % workers ? 1 : 0);
                WriteResult(path,
                            RunWorker(server.endpoint, share, std::max(1, concurrent / workers), interval, t0, t0 + bound));
                // Leaves without running destructors. The child holds a copy of the ServerProcess,
                // and its destructor would stop the server under the other workers.
                _exit(0);
            }
            children.emplace_back(pid, path);
        }
        double peakRss = rss0;
        for (std::size_t running = children.size(); running > 0;) {
            // The pause sets how often memory is sampled and how finely the end is timed: the
            // measured duration can run about 100 ms past the last worker's exit.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            peakRss = std::max(peakRss, server.RssKiB());
            int status = 0;
            while (running > 0 && waitpid(-1, &status, WNOHANG) > 0) --running;
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
        const double cpuEnd = server.CpuSeconds();
        // The loop above reaps any child, the server too if it has died. Its /proc entry is then
        // gone and CpuSeconds gives -1.
        if (cpuEnd < 0) {
            state.SkipWithError("the server process died during the run");
            break;
        }
        const double cpu = cpuEnd - cpu0;
        WorkerResult all;
        for (const auto& [pid, path] : children) {
            MergeResult(path, all);
            std::remove(path.c_str());
        }
        state.SetIterationTime(seconds);
        state.counters["pairs_done"] = all.finished - all.failed;
        state.counters["pairs_failed"] = all.failed;
        state.counters["pairs_per_second"] = (all.finished - all.failed) / seconds;
        state.counters["peak_clients"] = all.peakLive;
        // Divides by all finished pairs, failed ones included, since those cost the server time
        // too.
        state.counters["server_cpu_ms_per_pair"] = all.finished ? cpu * 1000.0 / all.finished : 0;
        // CPU seconds per second of run: 1.5 means one and a half cores busy on average.
        state.counters["server_cpu_share"] = cpu / seconds;
        // Growth over the baseline: 20000 KiB more at a peak of 400 clients gives 50 KiB each.
        state.counters["server_kib_per_client"] = all.peakLive ? (peakRss - rss0) / all.peakLive : 0;
        Report(state, "lobby_create", all.samples.lobbyCreate);
        Report(state, "lobby_join", all.samples.lobbyJoin);
        Report(state, "allocation", all.samples.allocation);
        Report(state, "game_create", all.samples.gameCreate);
        Report(state, "game_join", all.samples.gameJoin);
        Report(state, "message_to_patch", all.samples.message);
        std::vector<double> settled;
        for (std::size_t i = 0; i < all.samples.message.size() && i < all.samples.messageSentAt.size(); ++i) {
            // Keeps only messages sent after the last join of the whole run. This needs the merged
            // lists, because that moment is known only once every worker's file has been read.
            if (all.samples.messageSentAt[i] > all.samples.lastGameJoinAt) settled.push_back(all.samples.message[i]);
        }
        Report(state, "message_to_patch_settled", settled);
        state.counters["last_game_join_s"] = all.samples.lastGameJoinAt;
    }
}

// The argument is the server's patch rate. Each rate gets one iteration, which is a whole run with
// a fresh server, and the time shown is the one set by hand in the loop.
BENCHMARK(BM_PairsThroughLobbyAllocationAndGame)
    ->Arg(20)
    ->Arg(60)
    ->ArgName("patch_hz")
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    // Every simulated client is a socket on both sides.
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0) {
        // Raises the soft limit to the hard one, which needs no privilege. It has to happen before
        // the benchmarks run, because the server and the workers inherit the limit when they are
        // started.
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
