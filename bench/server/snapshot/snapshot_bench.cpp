// SPDX-License-Identifier: MIT
// What keeping game rooms across a restart costs the game thread: one
// applied message in a real game room of two players, with the file store
// and without it (the image is the patch already sent and the seats, and a
// queue push), and beside it the full-state encoding the image avoids. The
// writes and the patches' application run on the store's own thread.
#include "rooms/protocol/frames.hpp"
#include "rooms/server/room_host.hpp"
#include "schema/game_state.hpp"
#include "server/core/live_rooms.hpp"
#include "server/core/log.hpp"
#include "server/core/metrics.hpp"
#include "server/game/expected_rooms.hpp"
#include "server/game/game_room.hpp"
#include "server/persist/file_snapshot_store.hpp"
#include "server/protocol/tables.hpp"
#include "server/rules/puzzle_data.hpp"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <map>

namespace Brindlecove::Server {
namespace {

// Timers are kept, never run: the devices' steps stay out of the figure.
class IdleScheduler final : public Rooms::Detail::Scheduler {
public:
    Rooms::TimerId After(std::chrono::nanoseconds, std::function<void()> fn) override
    {
        _timers.emplace(++_next, std::move(fn));
        return _next;
    }
    void Cancel(Rooms::TimerId id) noexcept override { _timers.erase(id); }
    [[nodiscard]] std::chrono::steady_clock::time_point Now() const noexcept override { return {}; }

    // Deferred disposals and the like, as the I/O loop would run them.
    void RunDue()
    {
        while (!_timers.empty()) {
            auto fn = std::move(_timers.begin()->second);
            _timers.erase(_timers.begin());
            fn();
        }
    }

private:
    std::map<Rooms::TimerId, std::function<void()>> _timers;
    Rooms::TimerId _next = 0;
};

class NullConnection final : public Rooms::Detail::ServerConnection {
public:
    void SendFrame(std::shared_ptr<const Rooms::Bytes> frame) override { bytes += frame->size(); }
    void Close(int, std::string_view) override {}
    void Drop() override {}
    [[nodiscard]] std::size_t QueuedBytes() const noexcept override { return 0; }
    std::size_t bytes = 0;
};

std::filesystem::path TemporaryFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "bc-bench-snapshots-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary folder");
    return pattern;
}

// One game room with Ally and OldDog seated, on a host with or without a store.
struct GameRoomOnAHost {
    explicit GameRoomOnAHost(bool keep)
    {
        if (keep) {
            folder = TemporaryFolder();
            store = std::make_shared<FileSnapshotStore>(folder / "rooms", log, [](std::string_view) {
                return std::make_unique<Schema::GameState>();
            });
        }
        Rooms::ServerSettings settings;
        settings.messagesPerSecond = 0; // no rate limit: the bench sends back to back
        settings.images = store;
        host = std::make_unique<Rooms::Detail::RoomHost>(settings, clock);
        Rooms::RoomTypeDefinition game{"game", [this] { return std::make_unique<GameRoom>(services); },
                                       [](const Rooms::Options& o) { return o.at("roomId"); }, {}};
        game.persisted = keep;
        host->Define(std::move(game));
        host->Start();
        for (auto [connection, character] : {std::pair{&ally, "Ally"}, std::pair{&oldDog, "OldDog"}}) {
            host->OnOpen(*connection);
            const Rooms::Options options{{"roomId", "BENCH1"}, {"character", character}};
            const Rooms::ClientFrame join = connection == &ally ? Rooms::ClientFrame{Rooms::CreateFrame{"game", options}}
                                                                : Rooms::ClientFrame{Rooms::JoinByIdFrame{"BENCH1", options}};
            host->OnFrame(*connection, Rooms::EncodeClientFrame(join));
        }
        message = Rooms::EncodeClientFrame(Rooms::MessageFrame{"PlayerKnockedCommand", {}});
    }
    ~GameRoomOnAHost()
    {
        host.reset();
        if (store) store->Close();
        if (!folder.empty()) std::filesystem::remove_all(folder);
    }

    IdleScheduler clock;
    Logger log{LogLevel::Off};
    ServerMetrics metrics;
    LiveRooms rooms;
    ExpectedRooms expected{std::chrono::minutes(5)};
    GameServices services{log, metrics, rooms, expected, Rules::DefaultPuzzleData(),
                          GameMessageTable(Rules::DefaultPuzzleData(), true), true, 120, 50, {}};
    std::filesystem::path folder;
    std::shared_ptr<FileSnapshotStore> store;
    std::unique_ptr<Rooms::Detail::RoomHost> host;
    NullConnection ally, oldDog;
    Rooms::Bytes message;
};

void BM_AppliedMessage(benchmark::State& state)
{
    const bool keep = state.range(0) != 0;
    GameRoomOnAHost room(keep);
    for (auto _ : state) {
        room.host->OnFrame(room.ally, room.message);
    }
    state.SetLabel(keep ? "file store" : "memory only");
    if (keep) {
        room.store->Flush();
        // Coalesced: the writer writes the room once a turn, with every patch since the last.
        state.counters["files_written_per_message"] =
            static_cast<double>(room.store->Written()) / static_cast<double>(state.iterations());
    }
    // The partner's patches: the message really changed the state each time.
    state.counters["patch_bytes_per_message"] =
        static_cast<double>(room.oldDog.bytes) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_AppliedMessage)->Arg(0)->Arg(1)->ArgName("keep");

// What an image would cost if the game thread encoded the whole state for
// each one (it sends the patches instead; the writer applies them).
void BM_StateEncoding(benchmark::State& state)
{
    GameRoomOnAHost room(false);
    Rooms::Detail::HostedRoom* hosted = room.host->FindRoom("BENCH1");
    if (hosted == nullptr) {
        state.SkipWithError("no room");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(hosted->logic->State().EncodeFull());
}
BENCHMARK(BM_StateEncoding);

} // namespace
} // namespace Brindlecove::Server

BENCHMARK_MAIN();
