// SPDX-License-Identifier: MIT
// A headless client for the cell's end-to-end test: the game's persistent
// objects, the Level1 scene, the engine's input and the test driver on
// stdin/stdout, on a manual clock. It joins a game room directly (no lobby),
// then loads Level1 as the level flow does; everything after that is done by
// the driver as a player would: clicks on the props and time going by. The
// cutscenes are the program's own, played on top of the level as it does.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "apps/brindlecove/driver_input.hpp"
#include "content/cutscenes/cutscene_scenes.hpp"
#include "content/level1/scene/cell_scene.hpp"
#include "content/level1/scene/level1_driver.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/platform_log.hpp"
#include "engine/core/scene.hpp"
#include "engine/input/input_runtime.hpp"
#include "engine/localization/string_store.hpp"
#include "engine/testdriver/test_driver.hpp"
#include "game/flow/cutscenes/click_to_advance.hpp"
#include "game/flow/cutscenes/cutscene_loader.hpp"
#include "game/flow/levels/level_switcher.hpp"
#include "game/flow/player/player.hpp"
#include "game/level1/door_knock/manager.hpp"
#include "game/level1/walkie_talkie/manager.hpp"
#include "game/menu/modals/modal_manager.hpp"
#include "game/network/network_manager.hpp"
#include "game/network/send.hpp"
#include "game/services/achievements/game_services_kit.hpp"
#include "game/services/achievements/mobile_game_services.hpp"
#include "game/services/sequence_runner.hpp"
#include "rooms/client/client.hpp"
#include "schema/game_state.hpp"
#include "schema/level1_data/puzzle_data.hpp"
#include "schema/messages/game_messages.hpp"

namespace {

using namespace Brindlecove;
using Json = nlohmann::json;
namespace L1 = Content::Level1;

volatile std::sig_atomic_t g_stop = 0;
void OnStop(int) { g_stop = 1; }

// In the level, also while a cutscene is loaded on top of it.
template <class T>
T* FindIn(Core::Engine& engine, const char* path)
{
    auto* scene = engine.Scenes().GetScene(L1::Level1SceneName);
    if (scene == nullptr) return nullptr;
    const std::string_view full(path);
    const auto slash = full.find('/');
    auto* o = scene->FindObject(full.substr(0, slash));
    if (o != nullptr && slash != std::string_view::npos) o = o->FindChild(full.substr(slash + 1));
    return o != nullptr ? o->GetComponent<T>() : nullptr;
}

struct Entering {
    std::optional<Core::Task<>> task;
    std::string error;
    bool done = false;
};

bool Revealed(const Core::Scene& scene)
{
    auto* switcher = scene.FindObject("LevelSwitcher");
    auto* component = switcher != nullptr ? switcher->GetComponent<LevelSwitcher>() : nullptr;
    return component != nullptr && component->IsLevelVisible();
}

Json CellJson(Core::Engine& engine)
{
    Json j;
    j["inRoom"] = Network::NetworkManager::IsInRoom();
    auto* scene = engine.Scenes().GetScene(L1::Level1SceneName);
    j["scene"] = scene != nullptr ? scene->Name() : "";
    j["visible"] = scene != nullptr && Revealed(*scene);
    if (auto* loader = FindIn<Cutscenes::CutsceneLoader>(engine, "CutsceneLoader"))
        j["playedCutscene"] = loader->playedCutsceneName;
    if (auto* radio = FindIn<Level1::WalkieTalkie::Manager>(engine, L1::Paths::Radio)) {
        j["powerOn"] = radio->PowerOn();
        j["radioSolved"] = radio->Solved();
    }
    if (auto* door = FindIn<Level1::DoorKnock::Manager>(engine, L1::Paths::Door)) j["doorOpen"] = door->DoorOpen();
    if (auto* state = Network::NetworkManager::State()) {
        const auto& level = state->level1();
        j["numbers"] = {level.walkieTalkie().number1(), level.walkieTalkie().number2()};
        j["solved1"] = level.doorKnock().solved1();
        j["solved2"] = level.doorKnock().solved2();
    }
    return j;
}

// The cutscene on top of the level, as its player sees it; null when none is loaded.
Json CutsceneJson(Core::Engine& engine)
{
    const auto loaded = engine.Scenes().LoadedScenes();
    for (auto it = loaded.rbegin(); it != loaded.rend(); ++it) {
        auto* object = (*it)->FindObject("ClickToAdvance");
        auto* panels = object != nullptr ? object->GetComponent<Cutscenes::ClickToAdvance>() : nullptr;
        if (panels == nullptr) continue;
        const Cutscenes::CutsceneArrow* arrow = panels->arrowAnimation.Get();
        return {{"scene", (*it)->Name()},
                {"visible", Revealed(**it)},
                {"panel", panels->CurrentScene()},
                {"panels", panels->scenes.size()},
                {"arrow", arrow != nullptr && arrow->IsClickable()}};
    }
    return nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    // "--achievements FILE": the device's game services keep their record
    // there (a test's folder); without it the program has none and writes nothing.
    std::unique_ptr<LocalGameServicesKit> kit;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--achievements") == 0 && i + 1 < argc) {
            kit = std::make_unique<LocalGameServicesKit>(std::filesystem::path(argv[++i]), "Cell");
        } else {
            std::fprintf(stderr, "usage: %s [--achievements FILE]\n", argv[0]);
            return 2;
        }
    }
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
    // Screen pixels are world units here: a drag starts after a hundredth of
    // a unit, as after a pixel or so on a screen.
    input.Pointers().dragThreshold = 0.01f;

    for (auto* keep : {&engine.CreateObject("Modals"), &engine.CreateObject("SequenceRunner"),
                       &engine.CreateObject("Player"), &engine.CreateObject("NetworkManager")})
        keep->KeepAlive();
    engine.FindObject("Modals")->AddComponent<UI::ModalManager>();
    engine.FindObject("SequenceRunner")->AddComponent<SequenceRunner>();
    if (kit) {
        auto& services = engine.CreateObject("GameServices", false);
        services.KeepAlive();
        services.AddComponent<MobileGameServices>().kit = kit.get();
        services.SetActive(true);
    }
    auto& player = engine.FindObject("Player")->AddComponent<Player>();
    auto& network = engine.FindObject("NetworkManager")->AddComponent<Network::NetworkManager>();
    L10n::StringStore::Shared().LoadFolder(std::string(BC_CONTENT_DIR) + "/localization");
    L1::RegisterLevel1Scenes(engine.Scenes());
    Content::RegisterCutscenes(engine.Scenes());

    Entering entering;
    LoadableLevel startAt = LoadableLevel::Level1;
    driver.RegisterAction("enterGame", [&](const Json& args) {
        // "level": where the game starts, as the lobby's starting level
        // (a save point's cutscene); Level1 when not given.
        if (args.contains("level")) {
            const auto level = ParseLoadableLevel(args.value("level", ""));
            if (!level) return Json(false);
            startAt = *level;
        }
        const auto detective = ParseDetective(args.value("detective", ""));
        if (!detective) return Json(false);
        player.detective = *detective;
        const std::string endpoint = args.value("endpoint", "");
        const std::string room = args.value("roomId", "");
        entering.task = args.value("create", false) ? network.CreateRoom(endpoint, room, *detective)
                                                    : network.JoinRoom(endpoint, room, *detective);
        return Json(true);
    });
    // Once in the room, on to the level as the game's start does after the lobby.
    auto entered = engine.OnPollInput().Subscribe([&] {
        if (!entering.task || entering.done || !entering.task->IsDone()) return;
        entering.done = true;
        try {
            entering.task->TakeResult();
            player.MoveToLevel(startAt);
        } catch (const std::exception& error) {
            entering.error = error.what();
        }
    });
    driver.RegisterQuery("entered", [&](const Json&) { return Json{{"done", entering.done}, {"error", entering.error}}; });
    driver.RegisterQuery("cell", [&](const Json&) { return CellJson(engine); });
    driver.RegisterQuery("cutscene", [&](const Json&) { return CutsceneJson(engine); });
    L1::RegisterLevel1Driver(driver);
    // The water platforms' counted finish, which no scene plays yet: this
    // detective's side reports the drops it needs, as the platforms' finish
    // will, so that the plug they free can be played.
    driver.RegisterAction("finishWaterPlatforms", [](const Json&) {
        const int drops = Schema::Data::DefaultPuzzleData().waterPhysics.particlesToSolve;
        Network::Send(Schema::Messages::SetPassedWaterParticles{.passedParticles = drops});
        return Json(Network::NetworkManager::IsInRoom());
    });
    driver.AttachStdio();

    std::signal(SIGTERM, OnStop);
    std::signal(SIGINT, OnStop);
    while (!engine.QuitRequested() && g_stop == 0) {
        const auto start = std::chrono::steady_clock::now();
        engine.Tick();
        std::this_thread::sleep_until(start + std::chrono::milliseconds(1));
    }
    // The cell's shortcuts hold input actions: the scene goes before the input system.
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
