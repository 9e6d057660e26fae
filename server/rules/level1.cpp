// SPDX-License-Identifier: MIT
#include "server/rules/level1.hpp"

#include "schema/game_state.hpp"
#include "server/rules/cat_mouse.hpp"
#include "server/rules/final_device.hpp"
#include "server/rules/pipes_and_valves.hpp"
#include "server/rules/puzzle_data.hpp"
#include "server/rules/slider.hpp"
#include "server/rules/uv_light.hpp"
#include "server/rules/walkie_talkie.hpp"

#include <algorithm>

namespace Brindlecove::Server::Rules {

void InitLevel1(Schema::Level1& level, const PuzzleData& data)
{
    InitWalkieTalkie(level.walkieTalkie(), data.walkieTalkie);
    InitPipesAndValves(level.pipesAndValves(), data.pipesAndValves);
    InitCatMouse(level.catMouse(), data.catMouse);
    InitFinalDevice(level.finalDevice(), data.finalDevice);
    InitSlider(level.slider(), data.slider);
}

void StepLevel1(Schema::Level1& level, const PuzzleData& data, Level1Progress& progress, double seconds)
{
    if (!(seconds > 0)) return;
    StepValvePressure(level.waterValve(), data.valvePressure, progress.valvePressure, seconds);
    StepFinalDevice(level.finalDevice(), data.finalDevice, seconds);
    StepUVLight(level.uvLight(), level.slider().grid().solved(), data.uvHoldSeconds, progress.uvHoldSeconds, seconds);
}

bool ApplyStartingPoint(Schema::Level1& level, const PuzzleData& data, std::string_view scene)
{
    const auto it = data.startingPoints.find(scene);
    if (it == data.startingPoints.end()) return false;
    for (const std::string& puzzle : it->second) {
        if (puzzle == "walkieTalkie") {
            ForceSolveWalkieTalkie(level.walkieTalkie(), data.walkieTalkie);
        } else if (puzzle == "doorKnock") {
            level.doorKnock().SetSolved1(true);
            level.doorKnock().SetSolved2(true);
        } else if (puzzle == "waterValve") {
            level.waterValve().SetSolvedA(true);
            level.waterValve().SetSolvedB(true);
        } else if (puzzle == "pipesAndValves") {
            level.pipesAndValves().SetSolved(true);
        } else if (puzzle == "waterPhysics") {
            level.waterPhysics().SetSolvedForPlayerA(true);
            level.waterPhysics().SetSolvedForPlayerB(true);
        } else if (puzzle == "magnetCrane") {
            level.magnetCrane().SetSolved(true);
        } else if (puzzle == "magnetMaze") {
            level.magnetMaze().SetSolved(true);
        } else if (puzzle == "catMouse") {
            level.catMouse().SetSolved(true);
        } else if (puzzle == "slider") {
            level.slider().grid().SetSolved(true);
        } else if (puzzle == "finalDeviceStage1") {
            level.finalDevice().SetSolvedStage1(true);
        } else if (puzzle == "finalDeviceStage2") {
            level.finalDevice().SetSolvedStage2(true);
        } else if (puzzle == "uvLight") {
            level.uvLight().SetSolved(true);
        }
    }
    return true;
}

} // namespace Brindlecove::Server::Rules
