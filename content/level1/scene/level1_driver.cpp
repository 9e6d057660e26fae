// SPDX-License-Identifier: MIT
#include "content/level1/scene/level1_driver.hpp"

#include "content/level1/scene/cell_scene.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/scene.hpp"
#include "engine/testdriver/scene_lookup.hpp"
#include "engine/testdriver/test_driver.hpp"
#include "game/flow/cutscenes/cutscene_loader.hpp"
#include "game/flow/levels/level_switcher.hpp"
#include "game/flow/views/views_switch.hpp"
#include "game/level1/door_knock/driver.hpp"
#include "game/level1/walkie_talkie/driver.hpp"

#include <nlohmann/json.hpp>

#include <string_view>

namespace Brindlecove::Content::Level1 {

namespace {

using Json = TestDriver::Json;
using TestDriver::ComponentInScene;

// A puzzle of the level as its game/level1/<puzzle>/driver.hpp offers it:
// where its manager sits, the keys it adds to the query, and the actions and
// queries of its own (nullptr while it has none).
struct PuzzleDriver {
    const char* managerPath;
    void (*addLevelFields)(const Core::Scene& scene, std::string_view managerPath, Json& level);
    void (*registerOwn)(TestDriver::TestDriver& driver) = nullptr;
};

// One line per puzzle of the level.
const PuzzleDriver kPuzzles[] = {
    {Paths::Radio, &Brindlecove::Level1::WalkieTalkie::AddLevelFields},
    {Paths::Door, &Brindlecove::Level1::DoorKnock::AddLevelFields},
};

// What a player of Level 1 sees of it: the level revealed or covered, the
// wall in sight, each puzzle, and the cutscene played on top.
Json Level1Json()
{
    const Core::SceneManager& scenes = Core::Engine::Current().Scenes();
    const Core::Scene* scene = scenes.GetScene(Level1SceneName);
    const Core::Scene* active = scenes.ActiveScene();
    Json level{{"loaded", scene != nullptr}, {"active", active != nullptr && active == scene}};
    if (scene == nullptr)
        return level;
    const auto* switcher = ComponentInScene<LevelSwitcher>(*scene, "LevelSwitcher");
    level["visible"] = switcher != nullptr && switcher->IsLevelVisible();
    if (const auto* views = ComponentInScene<LevelView::ViewsSwitch>(*scene, Paths::Views))
        level["view"] = views->CurrentView();
    for (const PuzzleDriver& puzzle : kPuzzles)
        puzzle.addLevelFields(*scene, puzzle.managerPath, level);
    const Cutscenes::CutsceneLoader* loader = Cutscenes::CutsceneLoader::Instance();
    level["playedCutscene"] = loader != nullptr ? Json(loader->playedCutsceneName) : Json();
    Json played = Json::array();
    if (loader != nullptr)
        for (LoadableLevel key : loader->PlayedCutscenes())
            played.push_back(std::string(ToName(key)));
    level["playedCutscenes"] = std::move(played);
    return level;
}

} // namespace

void RegisterLevel1Driver(TestDriver::TestDriver& driver)
{
    driver.RegisterQuery("level1", [](const Json&) { return Level1Json(); });
    for (const PuzzleDriver& puzzle : kPuzzles)
        if (puzzle.registerOwn != nullptr)
            puzzle.registerOwn(driver);
}

} // namespace Brindlecove::Content::Level1
