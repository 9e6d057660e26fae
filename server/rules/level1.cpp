// SPDX-License-Identifier: MIT
#include "server/rules/level1.hpp"

#include "schema/game_state.hpp"
#include "schema/messages/game_messages.hpp"
#include "server/rules/cat_mouse.hpp"
#include "server/rules/door_knock.hpp"
#include "server/rules/final_device.hpp"
#include "server/rules/final_door.hpp"
#include "server/rules/game_world.hpp"
#include "server/rules/magnet_crane.hpp"
#include "server/rules/magnet_maze.hpp"
#include "server/rules/pipes_and_valves.hpp"
#include "server/rules/slider.hpp"
#include "server/rules/uv_light.hpp"
#include "server/rules/walkie_talkie.hpp"
#include "server/rules/water_physics.hpp"

#include <array>
#include <string>

namespace Brindlecove::Server::Rules {

namespace {

namespace M = Schema::Messages;

// The level's own messages: the scene report, and those the protocol keeps
// but no rule applies.
void RegisterLevel(GameHandlers& h)
{
    // Ties the puzzle modules into one level: Level1Modules lists them, and the handlers, the
    // initial state, the time step and the pre-solves are all gathered by walking that list. The
    // scene report handled here also decides how a room begins, since the first scene may name a
    // starting point whose puzzles are then marked solved. Pre-solves change devices already in
    // the level, so InitLevel1 has to run before them, or it would overwrite values they set.
    h.On<M::MovedToLevelPlayer>([](Context& c, const M::MovedToLevelPlayer& m) {
        const std::string scene(m.level);
        // A session with no player entry is skipped, but the room's own scene below is still
        // updated.
        if (auto* player = c.state.players().Find(c.sessionId)) player->SetLevel(scene);
        c.state.SetLevel(scene);
        c.outcome.sceneReported = true;
        // Only the first scene can pre-solve puzzles; later reports leave startingPoint as it was,
        // so moving on in the game never solves anything by itself.
        if (c.firstScene) c.outcome.startingPoint = ApplyStartingPoint(c.state.level1(), c.data, scene);
    });
    // No screen sends these, or what they report lives on the clients only.
    h.Ignore<M::StartGame>();
    h.Ignore<M::SwitchRoomsPlayer>();
    h.Ignore<M::SetWaterValveOpen>();
    h.Ignore<M::SetPipeFilled>();
    h.Ignore<M::SetWaterPipesSolved>();
    h.Ignore<M::SetWaterPipesSending>();
}

const Module& LevelModule()
{
    static const Module module{.name = "level1", .registerHandlers = RegisterLevel};
    return module;
}

} // namespace

std::span<const Module* const> Level1Modules()
{
    // Static because the returned span only points at this array, which has to outlive the call.
    static const auto modules = std::to_array<const Module*>({
        &LevelModule(), &GameWorldModule(), &WalkieTalkieModule(), &DoorKnockModule(), &ValvePressureModule(),
        &PipesAndValvesModule(), &WaterPhysicsModule(), &MagnetCraneModule(), &MagnetMazeModule(), &CatMouseModule(),
        &FinalDeviceModule(), &SliderModule(), &UVLightModule(), &FinalDoorModule(),
    });
    return modules;
}

const GameHandlers& Level1Handlers()
{
    // Built once, on the first call, and shared from then on; the handlers hold no room state and
    // get it through their Context.
    static const GameHandlers handlers = [] {
        GameHandlers h;
        for (const Module* module : Level1Modules()) {
            // Each part of a module may be null: finalDoor, for one, has handlers but no init or
            // step.
            if (module->registerHandlers) module->registerHandlers(h);
        }
        return h;
    }();
    return handlers;
}

void InitLevel1(Schema::Level1& level, const PuzzleData& data)
{
    for (const Module* module : Level1Modules()) {
        if (module->init) module->init(level, data);
    }
}

bool StepLevel1(Schema::Level1& level, const PuzzleData& data, Level1Progress& progress, double seconds)
{
    // No time passed: nothing moved, but whatever moved before still does.
    if (!(seconds > 0)) return true;
    bool moving = false;
    // The step is called before its answer is combined; writing moving || step(...) would skip the
    // remaining modules as soon as one moved.
    for (const Module* module : Level1Modules()) {
        // Every module steps: one still moving does not hold the others back.
        if (module->step && module->step(level, data, progress, seconds)) moving = true;
    }
    return moving;
}

const PreSolve* FindPreSolve(std::string_view puzzle)
{
    for (const Module* module : Level1Modules()) {
        for (const PreSolve& preSolve : module->preSolves) {
            // The first match wins, so puzzle names need to be unique across modules. The pointer
            // leads into the module's static table and stays valid.
            if (preSolve.puzzle == puzzle) return &preSolve;
        }
    }
    return nullptr;
}

bool ApplyStartingPoint(Schema::Level1& level, const PuzzleData& data, std::string_view scene)
{
    const auto it = data.startingPoints.find(scene);
    if (it == data.startingPoints.end()) return false;
    for (const std::string& puzzle : it->second) {
        // A name without a pre-solve is skipped, and the result is still true: it tells that the
        // scene is a starting point, not that each puzzle was found.
        if (const PreSolve* preSolve = FindPreSolve(puzzle)) preSolve->apply(level, data);
    }
    return true;
}

} // namespace Brindlecove::Server::Rules
