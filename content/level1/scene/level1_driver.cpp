// SPDX-License-Identifier: MIT
#include "content/level1/scene/level1_driver.hpp"

#include "content/level1/scene/cell_scene.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/scene.hpp"
#include "engine/testdriver/query_fields.hpp"
#include "engine/testdriver/scene_lookup.hpp"
#include "engine/testdriver/test_driver.hpp"
#include "game/flow/cutscenes/cutscene_loader.hpp"
#include "game/flow/levels/level_switcher.hpp"
#include "game/flow/views/views_switch.hpp"

#include <nlohmann/json.hpp>

#include <string_view>

namespace Brindlecove::Content::Level1 {

namespace {

using Json = TestDriver::Json;
using TestDriver::ComponentInScene;

// What a player of Level 1 sees of it: the level revealed or covered, the
// wall in sight, each puzzle (its manager writes its keys, wherever it
// sits in the scene), and the cutscene played on top.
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
    TestDriver::AddSceneQueryFields(*scene, level);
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
}

} // namespace Brindlecove::Content::Level1
