// SPDX-License-Identifier: MIT
#include "content/cutscenes/cutscene_scenes.hpp"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "content/cutscenes/panel_art.hpp"
#include "content/cutscenes/story.hpp"
#include "engine/animation/animator.hpp"
#include "engine/animation/timeline.hpp"
#include "engine/audio/audio_device.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/platform_log.hpp"
#include "engine/core/scene.hpp"
#include "engine/input/pointer_target.hpp"
#include "engine/localization/localized_text.hpp"
#include "engine/render/camera_component.hpp"
#include "engine/render/shape_renderer.hpp"
#include "engine/render/text_renderer.hpp"
#include "game/flow/cutscenes/click_to_advance.hpp"
#include "game/flow/cutscenes/cutscene_loader.hpp"
#include "game/flow/cutscenes/cutscene_state.hpp"
#include "game/flow/levels/level_switcher.hpp"
#include "game/flow/levels/save_manager.hpp"
#include "game/services/achievements/completion.hpp"
#include "game/services/toggled_animations.hpp"

namespace Brindlecove::Content {

namespace {

// The cutscene's own camera wins over the level's (highest depth draws).
constexpr int CameraDepth = 100;
// The layers stack as offsets from the panel art: captions above it, the controls above those, and
// the cover over everything so that it can hide the whole scene. The click blocker and the arrow
// sit one layer below and above the controls.
constexpr int CaptionLayer = PanelSortingLayer + 20;
constexpr int ControlsLayer = PanelSortingLayer + 50;
constexpr int CoverLayer = PanelSortingLayer + 100;
constexpr float CoverSeconds = 0.8f;
// Pieces of a panel appear one after the other, a quarter second apart.
constexpr float PieceStagger = 0.25f;
// Seconds each piece takes to reach its full alpha.
constexpr float PieceFade = 0.6f;
constexpr float CaptionStart = 0.5f;
// Under the music and the voices: a bed to be felt more than heard.
constexpr float AmbienceVolume = 0.5f;

const Render::Color Warm = Render::ColorFromBytes(244, 200, 110);

// A click anywhere on the panel skips its animation.
class ClickRelay final : public Core::Component, public Input::IPointerHandler {
public:
    // May stay empty; a click then does nothing.
    std::function<void()> onClick;
    void OnPointerClick(const Input::PointerEventData&) override
    {
        if (onClick)
            onClick();
    }
};

// Lets the colour tweens of the utilities drive a world renderer.
class RendererColor final : public Core::Component, public ColorTarget {
public:
    // A handle, so a tween that outlives the renderer reads a default colour and writes nothing.
    Core::Handle<Render::RendererComponent> renderer;
    [[nodiscard]] Core::Color GetColor() const override
    {
        return renderer ? renderer->GetColor() : Core::Color{};
    }
    void SetColor(Core::Color color) override
    {
        if (renderer)
            renderer->SetColor(color);
    }
};

// Fades a piece from nothing up to the alpha it has at the time of the call. Set the colour first:
// the caption band at 0.82 ends at 0.82, whereas a colour set afterwards would undo the hidden
// start.
void FadeInTrack(Animation::Timeline& timeline, Render::RendererComponent& piece, float start)
{
    const float alpha = piece.GetAlpha();
    piece.SetAlpha(0.0f);
    // The track keeps a handle and looks it up on each value, so it does nothing once the piece is
    // gone.
    Core::Handle<Render::RendererComponent> target(&piece);
    timeline.AddTrack<Animation::CurveTrack>(
        Animation::AnimationCurve::EaseInOut(start, 0.0f, start + PieceFade, alpha), [target](float value) {
            if (Render::RendererComponent* r = target.Get())
                r->SetAlpha(value);
        });
}

// Builds one panel with art, caption and a timeline that fades them in and then reports to the
// player. The index only names the object, counting from 1.
Cutscenes::Cutscene& BuildPanel(Core::Scene& scene, const PanelStory& story, int index,
                                Core::Handle<Cutscenes::ClickToAdvance> player)
{
    auto& panel = scene.CreateObject("Panel" + std::to_string(index + 1), false);
    auto& cutscene = panel.AddComponent<Cutscenes::Cutscene>();
    auto& timeline = panel.AddComponent<Animation::Timeline>();
    timeline.playOnAwake = true;
    auto& images = panel.CreateChild("Images");
    const auto pieces = DrawPanelArt(images, story.art);
    // The first piece starts at once, the others at 0.15 s plus their stagger: piece 1 at 0.40 s,
    // piece 7 at 1.90 s. The remainder starts the count again at piece 8, which begins at 0.15 s,
    // so however many pieces there are, all have faded in by 2.5 s.
    for (std::size_t i = 0; i < pieces.size(); ++i)
        FadeInTrack(timeline, *pieces[i], i == 0 ? 0.0f : 0.15f + PieceStagger * static_cast<float>(i % 8));

    auto& caption = panel.CreateChild("Caption");
    // The band is 1.5 high, so it covers y from -4.3 to -2.8. The arrow uses the same height to
    // sit level with the text.
    caption.GetTransform().SetLocalPosition({0.0f, -3.55f});
    auto& band = caption.AddComponent<Render::ShapeRenderer>();
    band.size = {15.2f, 1.5f};
    band.SetColor(Render::Color{0.05f, 0.05f, 0.07f, 0.82f});
    band.sortingLayer = CaptionLayer;
    auto& textObject = caption.CreateChild("Text");
    auto& text = textObject.AddComponent<Render::TextRenderer>();
    text.fontSize = 0.36f;
    // Clear of the continue arrow at the band's right end (x 6.6 to 7.4).
    text.boxSize = {12.8f, 1.3f};
    text.horizontalAlignment = Render::HorizontalAlign::Center;
    text.verticalAlignment = Render::VerticalAlign::Middle;
    text.SetColor(Render::ColorFromBytes(240, 232, 214));
    text.sortingLayer = CaptionLayer;
    // Band and text share a layer; the higher order puts the text in front.
    text.sortingOrder = 1;
    auto& translated = textObject.AddComponent<L10n::LocalizedText>();
    translated.SetTable("Cutscenes");
    translated.SetKey(std::string(story.caption));
    // The band fades in from 0.5 s to 1.1 s and the text a tenth of a second behind it, so the
    // words do not appear before their background.
    FadeInTrack(timeline, band, CaptionStart);
    FadeInTrack(timeline, text, CaptionStart + 0.1f);

    auto& end = timeline.AddTrack<Animation::SignalTrack>();
    // Tells the player that the panel has played to its end. The player is reached through a
    // handle, so a signal after its destruction is ignored.
    end.Add(story.seconds, [player] {
        if (Cutscenes::ClickToAdvance* p = player.Get())
            p->OnSceneAnimationCompleted();
    });
    // Slightly longer than the signal's time, so the signal lies inside the timeline and not on
    // its very end.
    timeline.duration = story.seconds + 0.01f;
    cutscene.timeline = &timeline;
    cutscene.images = &images;
    return cutscene;
}

// Creates every object of one cutscene scene and wires them together. The player exists before the
// panels, which need its handle; its links to the arrow, the switcher and the click area come
// last, once those exist.
void BuildCutscene(Core::Scene& scene, const CutsceneStory& story)
{
    const Cutscenes::CutsceneLoader* loader = Cutscenes::CutsceneLoader::Instance();
    // True when the loader is playing this very scene. Without a loader, or with another scene's
    // name in it, the cutscene counts as running on its own.
    const bool onTop = loader != nullptr && loader->playedCutsceneName == scene.Name();

    auto& camera = scene.CreateObject("CutsceneCamera").AddComponent<Render::CameraComponent>();
    camera.depth = CameraDepth;
    // The orthographic size is half the visible height, so the view is exactly one panel high.
    camera.orthographicSize = PanelHeight / 2.0f;
    camera.backgroundColor = Render::ColorFromBytes(0, 0, 0);

    // What only the scene on its own needs: the black behind the panels.
    auto& standalone = scene.CreateObject("StandaloneOnly");
    standalone.AddComponent<Cutscenes::CutsceneInGameDetector>();
    auto& backdrop = standalone.CreateChild("Backdrop").AddComponent<Render::ShapeRenderer>();
    // Twice the panel in both directions, so a window wider than the panel still shows black at
    // its sides.
    backdrop.size = {PanelWidth * 2.0f, PanelHeight * 2.0f};
    backdrop.SetColor(Render::ColorFromBytes(0, 0, 0));
    backdrop.sortingLayer = PanelSortingLayer - 10;

    // Both triggers are created only for stories that ask for them; the save point is optional and
    // read only when set.
    if (story.savePoint)
        scene.CreateObject("SavePoint").AddComponent<SavePointTrigger>().savePointToTrigger = *story.savePoint;
    if (story.completesGame)
        scene.CreateObject("GameCompleted").AddComponent<GameCompletedAchievementTrigger>();

    auto& coverObject = scene.CreateObject("Cover");
    auto& cover = coverObject.AddComponent<Render::ShapeRenderer>();
    cover.size = {PanelWidth * 2.0f, PanelHeight * 2.0f};
    cover.SetColor(Render::ColorFromBytes(0, 0, 0));
    cover.sortingLayer = CoverLayer;
    auto& animator = coverObject.AddComponent<Animation::Animator>();
    // The cover's fade has to be built on this animator before the switcher is given it below.
    LevelSwitcher::BuildCoverAnimator(animator, CoverSeconds);

    auto& switcher = scene.CreateObject("LevelSwitcher").AddComponent<LevelSwitcher>();
    switcher.mainAnimator = &animator;
    auto& notice = coverObject.CreateChild("WaitingNotice", false);
    auto& noticeText = notice.AddComponent<Render::TextRenderer>();
    // Sizes follow the panel height, so the notice keeps its proportions if the panel size
    // changes.
    noticeText.fontSize = PanelHeight * 0.05f;
    noticeText.boxSize = {PanelWidth, PanelHeight * 0.12f};
    noticeText.horizontalAlignment = Render::HorizontalAlign::Center;
    noticeText.verticalAlignment = Render::VerticalAlign::Middle;
    noticeText.SetColor(Render::ColorFromBytes(244, 234, 214));
    noticeText.sortingLayer = CoverLayer;
    noticeText.sortingOrder = 1;
    notice.AddComponent<L10n::LocalizedText>().SetKey("UI_WAITING");
    switcher.waitingNotice = notice.GetHandle();
    // Decides how the switcher treats the end of the cutscene: as part of a level already running,
    // or as a scene of its own.
    switcher._cutsceneLoadingMode = onTop ? CutsceneLoadingMode::WithinGameplay : CutsceneLoadingMode::Solo;
    switcher.nextLevel = story.next;

    // A quiet bed of sound under the panels (rain, room tone, hum, wind),
    // looped for as long as the cutscene lasts; a missing file is no ambience.
    auto& ambienceObject = scene.CreateObject("Ambience");
    auto& ambience = ambienceObject.AddComponent<Audio::AudioSource>();
    // The file name comes from the scene name in lower case: a scene called Intro would look for
    // ambience_intro.wav. The sound files must be named in lower case to be found where case
    // matters.
    std::string clipName = "ambience_" + std::string(story.scene) + ".wav";
    // The character goes in as unsigned because tolower is undefined for negative values.
    std::transform(clipName.begin(), clipName.end(), clipName.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (auto loaded = Audio::AudioDevice::Shared().LoadClip(std::filesystem::path(BC_CUTSCENE_SOUNDS_DIR) / clipName))
        ambience.SetClip(loaded.clip);
    else
        Core::PlatformLog::Write(Core::LogChannel::Warning, "No cutscene ambience: " + loaded.error);
    ambience.SetLoop(true);
    ambience.SetVolume(AmbienceVolume);
    ambience.SetChannel(Audio::AudioChannel::Effects);
    ambience.playOnAwake = true;

    auto& playerObject = scene.CreateObject("ClickToAdvance");
    auto& player = playerObject.AddComponent<Cutscenes::ClickToAdvance>();
    // Taken before the panels are built, since each panel's end signal and the click area hold a
    // copy.
    Core::Handle<Cutscenes::ClickToAdvance> playerHandle(&player);
    // Panels are added in story order, so the position in scenes matches the position in the
    // story.
    for (std::size_t i = 0; i < story.panels.size(); ++i)
        player.scenes.emplace_back(&BuildPanel(scene, story.panels[i], static_cast<int>(i), playerHandle));

    // Played on top of a level, the level's props and arrows lie under the
    // panels: while the arrow waits the click area is off, and a click meant
    // for the cutscene would knock a door or turn the view behind it.
    auto& blocker = scene.CreateObject("ClickBlocker");
    auto& blockerTarget = blocker.AddComponent<Input::PointerTarget>();
    blockerTarget.size = {PanelWidth * 2.0f, PanelHeight * 2.0f};
    // Just below the click area, which therefore gets the click first while it is on, and above
    // the captions and the art. The blocker has no handler: it only stops the click.
    blockerTarget.sortingLayer = ControlsLayer - 1;

    auto& clickArea = scene.CreateObject("ClickArea");
    auto& clickTarget = clickArea.AddComponent<Input::PointerTarget>();
    clickTarget.size = {PanelWidth, PanelHeight};
    clickTarget.sortingLayer = ControlsLayer;
    // A click skips the running animation. Moving on to the next panel is the player's business,
    // not the relay's.
    clickArea.AddComponent<ClickRelay>().onClick = [playerHandle] {
        if (Cutscenes::ClickToAdvance* p = playerHandle.Get())
            p->SkipAnimation();
    };

    auto& arrowObject = scene.CreateObject("Arrow");
    arrowObject.GetTransform().SetLocalPosition({7.0f, -3.55f});
    auto& arrowShape = arrowObject.AddComponent<Render::ShapeRenderer>();
    arrowShape.shape = Render::ShapeKind::Polygon;
    arrowShape.points = {{-0.3f, -0.4f}, {0.4f, 0.0f}, {-0.3f, 0.4f}};
    // Starts fully transparent in its final colour, so the fade to Warm changes only the alpha.
    arrowShape.SetColor(Render::WithAlpha(Warm, 0.0f));
    arrowShape.sortingLayer = ControlsLayer + 1;
    auto& arrowTarget = arrowObject.AddComponent<Input::PointerTarget>();
    // Larger than the triangle, which is 0.7 by 0.8, so a near miss still counts.
    arrowTarget.size = {1.2f, 1.2f};
    arrowTarget.sortingLayer = ControlsLayer + 1;
    // The colour animation works on a ColorTarget, not on a renderer; this component stands
    // between the two.
    auto& arrowColor = arrowObject.AddComponent<RendererColor>();
    arrowColor.renderer = &arrowShape;
    auto& arrowFade = arrowObject.AddComponent<ImageColorAnimation>();
    arrowFade.image = &arrowColor;
    arrowFade.animateToColor = Warm;
    arrowFade.duration = 0.4f;
    auto& arrow = arrowObject.AddComponent<Cutscenes::CutsceneArrow>();
    arrow.animation = &arrowFade;

    player.fader = &scene.CreateObject("Fader");
    player.arrowAnimation = &arrow;
    player.levelSwitcher = &switcher;
    player.clickArea = &clickArea;
    player.showArrow = story.showArrow;
}

} // namespace

// Registers a builder per scene and the list the loader looks up by its asset key. Nothing is
// built here; that happens when a scene or the list is asked for.
void RegisterCutscenes(Core::SceneManager& scenes)
{
    // The builder keeps a reference to its story, so the entries of Story() must stay in place for
    // as long as the scenes can be loaded.
    for (const CutsceneStory& story : Story())
        scenes.Register(std::string(story.scene), [&story](Core::Scene& scene) { BuildCutscene(scene, story); });

    Cutscenes::CutscenesListSO::Register(std::string(Cutscenes::CutsceneLoader::AssetKey), [] {
        auto settings = std::make_shared<Cutscenes::CutscenesListSO>();
        // Drops whatever the new object starts with, so the list holds exactly the entries of
        // Story(), in their order.
        settings->scenes.clear();
        for (const CutsceneStory& story : Story())
            settings->scenes.push_back({story.key, std::string(story.scene), Core::LoadSceneMode::Additive});
        return std::shared_ptr<const Cutscenes::CutscenesListSO>(std::move(settings));
    });
}

} // namespace Brindlecove::Content
