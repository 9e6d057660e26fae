// SPDX-License-Identifier: MIT
// A headless client of the game flow for the end-to-end test:
//   flow_client <endpoint> <room id> <OldDog|Ally> <host|guest> <game seconds per frame>
// Joins the game room, plays the opening cutscene at its own pace (clicking
// the arrow when it shows), and reports on stdout, one line each:
//   ARRIVED <scene> partner=<partner's level>   when a scene has loaded
//   REVEALED <scene> partner=<partner's level>  when its cover lifts
// It leaves the room and ends after the first level is revealed.
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

#include "content/cutscenes/cutscene_scenes.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/preferences.hpp"
#include "engine/input/input_runtime.hpp"
#include "game/flow/cutscenes/click_to_advance.hpp"
#include "game/flow/levels/level_switcher.hpp"
#include "game/flow/levels/loading_scene.hpp"
#include "game/flow/player/player.hpp"
#include "game/menu/modals/modal_manager.hpp"
#include "game/network/matchmaking_error.hpp"
#include "game/network/network_manager.hpp"
#include "game/services/sequence_runner.hpp"
#include "rooms/client/client.hpp"
#include "schema/game_state.hpp"
#include "tests/game/flow/flow_scenes.hpp"

using namespace Brindlecove;

namespace {

// Returns "?" before there is a room and a state, "none" when nobody else is in the room, and an
// empty string when the partner has not reported a level yet. The partner is the first player
// whose key differs from this client's session id.
std::string PartnerLevel()
{
    const Schema::GameState* state = Network::NetworkManager::State();
    const Rooms::Room* room = Network::NetworkManager::Room();
    if (state == nullptr || room == nullptr)
        return "?";
    for (const auto& [key, entry] : state->players())
        if (key != room->SessionId())
            return entry.level().value_or("");
    return "none";
}

// Looks through the loaded scenes anew on each call, because a level change replaces the switcher.
// Null means that no loaded scene has one, as can happen between levels.
LevelSwitcher* ActiveSwitcher(Core::Engine& engine)
{
    for (Core::Scene* scene : engine.Scenes().LoadedScenes())
        if (Core::GameObject* object = scene->FindObject("LevelSwitcher"))
            return object->GetComponent<LevelSwitcher>();
    return nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    // The program name plus five arguments.
    if (argc != 6) {
        std::cerr << "usage: flow_client <endpoint> <room id> <OldDog|Ally> <host|guest> <seconds per frame>\n";
        return 2;
    }
    const std::string endpoint = argv[1];
    const std::string roomId = argv[2];
    // Every value other than Ally counts as OldDog, and below every value other than host counts
    // as guest.
    const Detective detective = std::string(argv[3]) == "Ally" ? Detective::Ally : Detective::OldDog;
    const bool host = std::string(argv[4]) == "host";
    const double step = std::atof(argv[5]);

    Core::ManualClock clock;
    Core::Engine engine(clock);
    Input::InputRuntime input(engine, Input::InputRuntime::Options{false, {}});
    // Network messages are handled inside engine.Tick through this subscription. The handle has to
    // live until main ends, or the room would stop receiving.
    auto pump = engine.OnPumpNetwork().Subscribe([] { Rooms::Pump(); });
    engine.CreateObject("Modals").AddComponent<UI::ModalManager>().GetGameObject().KeepAlive();
    engine.CreateObject("SequenceRunner").AddComponent<SequenceRunner>();
    auto& player = engine.CreateObject("Player").AddComponent<Player>();
    auto& network = engine.CreateObject("NetworkManager").AddComponent<Network::NetworkManager>();
    Flow::RegisterLoadingScene(engine.Scenes());
    Content::RegisterCutscenes(engine.Scenes());
    FlowTesting::RegisterSwitcherScene(engine, "Level1");
    engine.Scenes().Register("Main", [](Core::Scene&) {});

    std::string arrived, revealed;
    // Loading is only passed through on the way to a level, so it is not reported.
    auto loaded = engine.Scenes().OnSceneLoaded().Subscribe([&](Core::Scene& scene, Core::LoadSceneMode) {
        if (scene.Name() == "Loading")
            return;
        // std::endl flushes, so a process reading the pipe sees the line at once and not when the
        // buffer fills.
        std::cout << "ARRIVED " << scene.Name() << " partner=" << PartnerLevel() << std::endl;
        arrived = scene.Name();
    });

    // Measured in real time, independently of the game clock that tick advances.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    // Runs one frame and returns false once the deadline has passed. Game time moves by the given
    // seconds while real time moves by at least 2 ms, so a step of 0.2 plays a second of story in
    // five frames. Zero keeps the story still and lets the network work go on.
    auto tick = [&](double seconds) {
        clock.Advance(seconds);
        engine.Tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return std::chrono::steady_clock::now() < deadline;
    };

    // The guest joins once the host has made the room.
    bool joined = false;
    // A failed attempt throws from TakeResult, waits 20 frames (at least 40 ms) and starts over,
    // so the guest may be launched before the room exists. The deadline is checked while an
    // attempt is pending.
    while (!joined) {
        auto task = host ? network.CreateRoom(endpoint, roomId, detective) : network.JoinRoom(endpoint, roomId, detective);
        while (!task.IsDone())
            if (!tick(0.0))
                return 1;
        try {
            task.TakeResult();
            joined = true;
        } catch (const std::exception& error) {
            for (int i = 0; i < 20; ++i)
                tick(0.0);
        }
    }
    // Neither client starts the story until the shared state lists both players.
    while (Network::NetworkManager::State() == nullptr || Network::NetworkManager::State()->players().Count() < 2)
        if (!tick(0.0))
            return 1;

    player.MoveToLevel(LoadableLevel::Cutscene1Intro);
    bool sawCutscene = false;
    while (tick(step)) {
        LevelSwitcher* switcher = ActiveSwitcher(engine);
        if (switcher == nullptr)
            continue;
        const std::string scene = switcher->SceneName();
        sawCutscene = sawCutscene || scene == "Cutscene1Intro";
        // IsLevelVisible stays true over many frames; remembering the last revealed scene keeps
        // the report to one line each.
        if (switcher->IsLevelVisible() && revealed != scene) {
            revealed = scene;
            std::cout << "REVEALED " << scene << " partner=" << PartnerLevel() << std::endl;
            if (scene == "Level1") {
                // Stays in the room for ten more frames before leaving, so the exchange with the
                // partner is not cut off in the very frame of the reveal.
                for (int i = 0; i < 10; ++i)
                    tick(step);
                auto leaving = Network::NetworkManager::Leave();
                // Leaving needs the network to be pumped, so these frames run before the process
                // ends.
                for (int i = 0; i < 20; ++i)
                    tick(0.0);
                // Reaching the level counts as success only if the opening cutscene was seen on
                // the way.
                return sawCutscene ? 0 : 1;
            }
        }
        // The player clicks the arrow as soon as it shows.
        if (Core::GameObject* arrowObject = engine.FindObject("Arrow"))
            if (auto* arrow = arrowObject->GetComponent<Cutscenes::CutsceneArrow>(); arrow && arrow->IsClickable())
                arrow->OnPointerClick({});
    }
    std::cerr << "flow_client: timed out in " << arrived << "\n";
    return 1;
}
