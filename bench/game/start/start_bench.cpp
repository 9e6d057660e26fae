// SPDX-License-Identifier: MIT
// The whole start on loopback: the host creates a lobby, the guest joins by
// code, both choose and get ready, the host starts, and both end up in the
// game room. The host is this client's real stack (lobby client, start
// orchestration, game-room client) on the real clock; the guest speaks the
// same messages on the raw room client; the servers are the embedded
// matchmaker and game server, in-process on loopback.
#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/platform_log.hpp"
#include "game/flow/player/player.hpp"
#include "game/matchmaker/matchmaker_commands.hpp"
#include "game/matchmaker/matchmaker_manager.hpp"
#include "game/matchmaker/start_game_manager.hpp"
#include "game/menu/modals/modal_manager.hpp"
#include "game/network/network_manager.hpp"
#include "schema/messages/lobby_messages.hpp"
#include "server/host/server_host.hpp"
#include "tests/game/support/peer.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using namespace Brindlecove;
using Clock = std::chrono::steady_clock;
namespace Msg = Schema::Messages;

// Repeats the start against one pair of servers and one client stack, with a new scene and a new
// guest each time. BM_WholeStart owns the servers and the Stack, and OneStart plays a single start
// and returns its duration. The host side is driven by ticking the engine in Stack::Until, so the
// steps that must finish first are followed by such a wait. Port 0 makes the system pick a free
// port, which is why the endpoints are read from the servers after they have started.
Server::ServerSettings Settings(Server::Role role)
{
    Server::ServerSettings settings;
    settings.role = role;
    settings.listenAddress = "127.0.0.1";
    settings.port = 0;
    settings.metricsPort = std::nullopt;
    settings.logLevel = Server::LogLevel::Warn;
    return settings;
}

// Members are built in this order and destroyed in reverse: the engine needs the clock, and the
// subscription and both components need the engine.
struct Stack {
    Core::RealClock clock;
    Core::Engine engine{clock};
    // Room traffic is pumped from within the engine's tick, so waiting in Until also moves the
    // network along.
    Core::Subscription pump = engine.OnPumpNetwork().Subscribe([] { Rooms::Pump(); });
    Network::NetworkManager* network = &engine.CreateObject("Network").AddComponent<Network::NetworkManager>();
    Player* player = &engine.CreateObject("Player").AddComponent<Player>();

    // Tests pred before the first tick, so a condition that already holds costs no frame. A start
    // that stalls ends in an exception after 10 s instead of looping forever.
    void Until(const std::function<bool()>& pred)
    {
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        while (!pred()) {
            if (Clock::now() > deadline)
                throw std::runtime_error("the start did not finish within 10 s");
            engine.Tick();
            std::this_thread::yield();
        }
    }
};

// One start; returns its wall time in seconds.
double OneStart(Stack& stack, const std::string& lobbyEndpoint, const std::string& gameEndpoint)
{
    auto& scene = stack.engine.Scenes().CreateScene("Main");
    auto& matchmaker = scene.CreateObject("Matchmaker").AddComponent<Matchmaker::MatchmakerManager>();
    matchmaker.ProductionMatchmakerEndpoints = {lobbyEndpoint};
    // Created inactive; Activate is called only once the lobby exists.
    auto& start = scene.CreateObject("StartGame", false).AddComponent<Matchmaker::StartGameManager>();
    TestSupport::Peer peer(lobbyEndpoint, gameEndpoint);
    // The player outlives a single start, so its list can already hold levels from earlier ones.
    // Remembering the size lets the last wait look for growth: with 3 before, it needs at least 4.
    const std::size_t levelsBefore = stack.player->RequestedLevels().size();

    // Building the scene and the guest is done by now and stays out of the measured time.
    const auto begin = Clock::now();
    auto create = matchmaker.CreateLobby(Detective::OldDog);
    stack.Until([&] { return create.IsDone(); });
    create.TakeResult();
    // The lobby's room id is the code the guest uses for the lobby and later for the game room.
    const std::string code = Matchmaker::MatchmakerManager::Lobby()->RoomId();
    start.Activate(true);
    peer.JoinLobby(code, {{"version", "0.1.0"}, {"platform", "LinuxPlayer"}});
    // Both sides must agree before going on: the guest has its room, and the host's own copy of
    // the state shows two players.
    stack.Until([&] { return peer.lobby && Matchmaker::MatchmakerManager::State()->players().Count() == 2; });
    auto choose = Network::MatchmakerCommands::ChooseCharacterCommand("OldDog");
    auto ready = Network::MatchmakerCommands::SetReadyCommand();
    peer.lobby->Send(Msg::ChooseCharacter::Name, Msg::Encode(Msg::ChooseCharacter{.character = "Ally"}));
    peer.lobby->Send(Msg::SetReady::Name);
    auto go = start.StartGame();
    // The guest joins the game room only after it has seen the connected status.
    stack.Until([&] { return peer.StatusOf(true) == "connected"; });
    peer.JoinGame(code);
    stack.Until([&] { return peer.game != nullptr; });
    peer.lobby->Send(Msg::SetConnectionStatusPlayer::Name,
                     Msg::Encode(Msg::SetConnectionStatusPlayer{.status = Msg::ConnectionStatusNames[0]}));
    // The start counts as finished when the host's player has requested a new level and the game
    // room lists both players. The state pointer can be null, so it is tested before use.
    stack.Until([&] {
        const auto* state = Network::NetworkManager::State();
        return stack.player->RequestedLevels().size() > levelsBefore && state && state->players().Count() == 2;
    });
    const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();

    // The time is already taken, so leaving and unloading are not measured. The ticks that follow
    // let this work run before the next start.
    auto leave = Network::NetworkManager::Leave();
    peer.game->Leave(true);
    peer.lobby->Leave(true);
    stack.engine.Scenes().UnloadScene("Main");
    for (int i = 0; i < 5; ++i)
        stack.engine.Tick();
    return seconds;
}

void BM_WholeStart(benchmark::State& state)
{
    // The client's log lines are formatted as in the game but not printed:
    // a terminal would measure itself.
    Core::PlatformLog::SinkOverride quiet([](Core::LogChannel, std::string_view) {});
    auto cluster = Server::MakeInMemoryCluster();
    Server::ServerHost game(Settings(Server::Role::Game), cluster);
    Server::ServerHost matchmaker(Settings(Server::Role::Matchmaker), cluster);
    game.Start();
    matchmaker.Start();
    Stack stack;
    std::vector<double> times;
    for (auto _ : state) {
        const double seconds = OneStart(stack, matchmaker.Endpoint(), game.Endpoint());
        // Only the seconds from OneStart are reported, which keeps its setup and cleanup out of
        // the result.
        state.SetIterationTime(seconds);
        times.push_back(seconds);
    }
    std::sort(times.begin(), times.end());
    // Picks from the sorted times by index, capped at the last one. With 50 runs, 0.5 gives index
    // 25 and 0.99 gives 49.5, cut to 49, so the p99 equals the maximum.
    const auto at = [&](double q) { return times[std::min(times.size() - 1, static_cast<std::size_t>(q * times.size()))]; };
    state.counters["median_ms"] = at(0.5) * 1e3;
    state.counters["p99_ms"] = at(0.99) * 1e3;
    state.counters["max_ms"] = times.back() * 1e3;
    UI::ModalManager::ClearRecord();
}

BENCHMARK(BM_WholeStart)->Iterations(50)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
