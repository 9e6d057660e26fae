// SPDX-License-Identifier: MIT
// A headless client for the crane's end-to-end test: the game's persistent
// objects, the Level1 scene opened in the main room (as a game resumed at
// its second save point), the engine's input and the test driver on
// stdin/stdout, on a manual clock. It joins a game room directly, then loads
// the level; after that the driver plays as a player would: keys, clicks and
// time going by, read back through the level's "level1" query.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "apps/brindlecove/driver_input.hpp"
#include "content/level1/scene/cell_scene.hpp"
#include "content/level1/scene/level1_driver.hpp"
#include "content/level1/scene/level_frame.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/platform_log.hpp"
#include "engine/core/scene.hpp"
#include "engine/input/input_runtime.hpp"
#include "engine/localization/string_store.hpp"
#include "engine/testdriver/test_driver.hpp"
#include "game/flow/player/player.hpp"
#include "game/menu/modals/modal_manager.hpp"
#include "game/network/network_manager.hpp"
#include "game/services/sequence_runner.hpp"
#include "rooms/client/client.hpp"

namespace {

using namespace Brindlecove;
using Json = nlohmann::json;
namespace L1 = Content::Level1;

volatile std::sig_atomic_t g_stop = 0;
void OnStop(int) { g_stop = 1; }

struct Entering {
    std::optional<Core::Task<>> task;
    std::string error;
    bool done = false;
};

} // namespace

int main()
{
    Core::ManualClock clock;
    Core::Engine engine(clock);
    auto pump = engine.OnPumpNetwork().Subscribe([] { Rooms::Pump(); });
    // Log lines go to stderr: stdout carries the driver's answers alone.
    Core::PlatformLog::SinkOverride logs([](Core::LogChannel, std::string_view line) {
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fputc('\n', stderr);
    });
    TestDriver::TestDriver driver(engine, &clock);
    auto driverPump = engine.OnPollInput().Subscribe([&driver] { driver.Pump(); });
    Input::InputRuntime input(engine, Input::InputRuntime::Options{false, {}});
    App::AttachDriverInput(driver, engine, input, [](Core::Vec2 world) { return world; });

    for (auto* keep : {&engine.CreateObject("Modals"), &engine.CreateObject("SequenceRunner"),
                       &engine.CreateObject("Player"), &engine.CreateObject("NetworkManager")})
        keep->KeepAlive();
    engine.FindObject("Modals")->AddComponent<UI::ModalManager>();
    engine.FindObject("SequenceRunner")->AddComponent<SequenceRunner>();
    auto& player = engine.FindObject("Player")->AddComponent<Player>();
    auto& network = engine.FindObject("NetworkManager")->AddComponent<Network::NetworkManager>();
    L10n::StringStore::Shared().LoadFolder(std::string(BC_CONTENT_DIR) + "/localization");
    // The level as the game builds it, opening in the main room.
    engine.Scenes().Register(std::string(L1::Level1SceneName), [&player](Core::Scene& scene) {
        L1::BuildLevel1(scene, player.detective, L1::Chapter::MainRoom);
    });
    L1::RegisterLevel1Driver(driver);

    Entering entering;
    driver.RegisterAction("enterGame", [&](const Json& args) {
        const auto detective = ParseDetective(args.value("detective", ""));
        if (!detective) return Json(false);
        player.detective = *detective;
        const std::string endpoint = args.value("endpoint", "");
        const std::string room = args.value("roomId", "");
        entering.task = args.value("create", false) ? network.CreateRoom(endpoint, room, *detective)
                                                    : network.JoinRoom(endpoint, room, *detective);
        return Json(true);
    });
    auto entered = engine.OnPollInput().Subscribe([&] {
        if (!entering.task || entering.done || !entering.task->IsDone()) return;
        entering.done = true;
        try {
            entering.task->TakeResult();
            player.MoveToLevel(LoadableLevel::Level1);
        } catch (const std::exception& error) {
            entering.error = error.what();
        }
    });
    driver.RegisterQuery("entered", [&](const Json&) { return Json{{"done", entering.done}, {"error", entering.error}}; });
    driver.AttachStdio();

    std::signal(SIGTERM, OnStop);
    std::signal(SIGINT, OnStop);
    while (!engine.QuitRequested() && g_stop == 0) {
        const auto start = std::chrono::steady_clock::now();
        engine.Tick();
        std::this_thread::sleep_until(start + std::chrono::milliseconds(1));
    }
    // The desk and the level's shortcuts hold input actions: the scene goes before the input system.
    engine.Scenes().UnloadScene(L1::Level1SceneName);
    engine.Tick();
    engine.Tick();
    auto leave = Network::NetworkManager::Leave();
    for (int i = 0; i < 5; ++i) {
        Rooms::Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return 0;
}
