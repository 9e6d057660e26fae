// SPDX-License-Identifier: MIT
#include "content/level1/scene/cell_scene.hpp"

#include <string>
#include <tuple>

#include "content/level1/data/level1_data.hpp"
#include "content/level1/scene/cell_shortcuts.hpp"
#include "content/level1/scene/layout.hpp"
#include "content/level1/scene/level_frame.hpp"
#include "content/level1/scene/rooms.hpp"
#include "content/menu/game_menu/game_menu_prefab.hpp"
#include "content/menu/main/menu_widgets.hpp"
#include "engine/animation/animator.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/effects/effect_sequence.hpp"
#include "engine/effects/standard_effects.hpp"
#include "engine/input/pointer_target.hpp"
#include "engine/localization/localized_text.hpp"
#include "engine/render/text_renderer.hpp"
#include "engine/render/camera_component.hpp"
#include "game/flow/cutscenes/cutscene_loader.hpp"
#include "game/flow/cutscenes/cutscene_state.hpp"
#include "game/flow/levels/level_switcher.hpp"
#include "game/flow/player/player.hpp"
#include "game/flow/views/camera_effects.hpp"
#include "game/flow/views/views_switch.hpp"
#include "game/menu/modals/background_blur.hpp"
#include "game/menu/ui/game_menu.hpp"

namespace Brindlecove::Content::Level1 {

using Core::GameObject;

namespace {
constexpr float kUnitsHigh = 10.8f;
constexpr float kUnitsWide = 19.2f;
} // namespace

void BuildLevel1(Core::Scene& scene, Detective local, Chapter start, LoadableLevel startCutscene)
{
    const Level1Data& data = DefaultLevel1Data();
    auto& cameraObject = scene.CreateObject("Main Camera");
    cameraObject.AddComponent<Render::CameraComponent>().orthographicSize = kUnitsHigh / 2;

    // The transitions between views: a cover over the views, and the point
    // the enter-room effects zoom into.
    auto& effects = scene.CreateObject("CameraEffects");
    auto& transitionCover = effects.AddComponent<Render::FadeOverlay>();
    transitionCover.sortingLayer = Layers::Transition;
    transitionCover.SetColor({0.03f, 0.03f, 0.05f, 0});
    auto& camera = effects.AddComponent<CameraEffects::Manager>();
    camera.fadeInTarget = Child(effects, "FadeInTarget").GetHandle();
    camera.BuildStandardTransitions(Core::Handle<Render::RendererComponent>(&transitionCover), cameraObject.GetHandle());

    // The chapter roots are its views: the doors between chapters are invokers on it.
    auto& chaptersObject = scene.CreateObject("Chapters");
    auto& chapters = chaptersObject.AddComponent<LevelView::ViewsSwitch>();
    auto& frame = chaptersObject.AddComponent<Level1Chapters>();
    frame.chapters = &chapters;

    auto& hud = scene.CreateObject("Hud");
    hud.SetTag(std::string(UI::GameMenuHandler::HudTag));
    // The enter-room effects move the camera: the hud, the drawing and the
    // blur stay where the player sees them.
    hud.AddComponent<MenuWidgets::StayOnScreen>();
    BuildHud(scene, hud, frame, local);
    scene.FindObject("DrawSurface")->AddComponent<MenuWidgets::StayOnScreen>();
    const ChapterContext context{scene, hud, chapters, local, data, start, startCutscene};
    auto& cell = scene.CreateObject(Paths::Root, false);
    BuildCellChapter(cell, context);
    auto& mainRoom = BuildMainRoom(context);
    auto& finalRoom = BuildFinalRoom(context);
    chapters._viewObjects = {&cell, &mainRoom, &finalRoom};
    chapters._initialView = static_cast<int>(start);
    Lift(hud, Layers::Hud);

    // The blur behind close-ups and the in-game menu: it hides itself at
    // alpha 0, so the level is sharp until one of them opens.
    auto& blurObject = scene.CreateObject("BackgroundBlur");
    auto& blurPanel = blurObject.AddComponent<Render::BlurPanel>();
    blurPanel.size = {kUnitsWide * 1.2f, kUnitsHigh * 1.2f};
    blurPanel.blurRadius = 0.1f;
    blurPanel.SetColor({0.05f, 0.05f, 0.08f, 0});
    blurPanel.sortingLayer = Layers::Blur;
    blurObject.AddComponent<MenuWidgets::StayOnScreen>();
    auto& blur = blurObject.AddComponent<UI::BackgroundBlur>();
    for (const auto& [name, alpha, feedback] :
         {std::tuple{"Show", 0.35f, &blur.showFeedback}, std::tuple{"Hide", 0.0f, &blur.hideFeedback}}) {
        auto& sequence = Child(blurObject, name).AddComponent<Effects::EffectSequence>();
        auto& fade = sequence.Add<Effects::ColorFade>();
        fade.target = Core::Handle<Render::RendererComponent>(&blurPanel);
        fade.toAlpha = alpha;
        fade.duration = 0.25f;
        *feedback = &sequence;
    }
    BuildGameMenu(scene);

    // The cutscene loader lives with the level; Cutscene2 plays on top of it.
    // The door waits on the cutscene state until both players have come back.
    scene.CreateObject("CutsceneLoader").AddComponent<Cutscenes::CutsceneLoader>();
    scene.CreateObject("CutsceneState").AddComponent<CutsceneState>();
    auto& cover = scene.CreateObject("Cover");
    auto& fade = cover.AddComponent<Render::FadeOverlay>();
    fade.sortingLayer = Layers::Cover;
    fade.sortingOrder = 100;
    fade.SetColor({0.05f, 0.05f, 0.07f, 1});
    auto& animator = cover.AddComponent<Animation::Animator>();
    LevelSwitcher::BuildCoverAnimator(animator, 0.5f);
    // While covered, clicks stop here: a world target above every layer of the
    // level, under the menu's interface targets. Twice the screen and on
    // screen, so a camera walking to a door does not uncover an edge.
    cover.AddComponent<MenuWidgets::StayOnScreen>();
    auto& blocker = cover.AddComponent<Input::PointerTarget>();
    blocker.size = {kUnitsWide * 2, kUnitsHigh * 2};
    blocker.sortingLayer = Layers::Cover;
    blocker.sortingOrder = 100;
    auto& switcher = scene.CreateObject("LevelSwitcher").AddComponent<LevelSwitcher>();
    switcher.mainAnimator = &animator;
    switcher.coverClickBlocker = &blocker;
    auto& notice = cover.CreateChild("WaitingNotice", false);
    auto& noticeText = notice.AddComponent<Render::TextRenderer>();
    MenuWidgets::StyleText(noticeText, 0.5f, MenuWidgets::PaperColor, {14.0f, 1.2f});
    noticeText.sortingLayer = Layers::Cover;
    noticeText.sortingOrder = 101;
    notice.AddComponent<L10n::LocalizedText>().SetKey("UI_WAITING");
    switcher.waitingNotice = notice.GetHandle();
    // The hints and drawing keys rest with the clicks: nothing acts behind the cover.
    if (auto* shortcuts = hud.GetComponent<CellShortcuts>()) {
        Core::Handle<Input::PointerTarget> coverTakesClicks(&blocker);
        shortcuts->available = [coverTakesClicks] {
            const Input::PointerTarget* cover = coverTakesClicks.Get();
            return cover == nullptr || !cover->Enabled();
        };
    }
    chapters.UpdateView(static_cast<int>(start));
}

void BuildCell(Core::Scene& scene, Detective local) { BuildLevel1(scene, local, Chapter::Cell); }

void BuildLevel1(Core::Scene& scene)
{
    const auto* player = Player::Instance();
    BuildLevel1(scene, player != nullptr ? player->detective : Detective::OldDog,
                player != nullptr ? StartChapter(player->RequestedLevels()) : Chapter::Cell,
                player != nullptr ? StartCutscene(player->RequestedLevels()) : LoadableLevel::Unknown);
}

void RegisterLevel1Scenes(Core::SceneManager& scenes)
{
    scenes.Register(std::string(Level1SceneName), [](Core::Scene& scene) { BuildLevel1(scene); });
}

} // namespace Brindlecove::Content::Level1
