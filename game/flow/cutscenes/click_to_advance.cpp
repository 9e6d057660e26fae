// SPDX-License-Identifier: MIT
#include "game/flow/cutscenes/click_to_advance.hpp"

#include "engine/animation/timeline.hpp"
#include "engine/core/game_object.hpp"
#include "engine/effects/effect_sequence.hpp"
#include "engine/effects/standard_effects.hpp"
#include "engine/render/renderer_component.hpp"
#include "game/flow/levels/level_switcher.hpp"
#include "game/menu/music/audio_source_fader.hpp"
#include "game/menu/music/level_music_controller.hpp"
#include "game/services/toggled_animations.hpp"

namespace Brindlecove::Cutscenes {

namespace {
// Skipping plays what is left of every image effect in a ten-thousandth of its time.
constexpr float SkipDurationMultiplier = 0.0001f;
// A fade-out that is still playing is checked again after this long.
constexpr double FadeOutPollSeconds = 0.01;
} // namespace

// Runs a cutscene as a row of panels, from the first reveal to the next level. Forward starts each
// change: Advance fades the old panel out, StartPanel swaps in the new one and plays its hooks.
// The end of a panel's animation, or an arrow click, leads back to Forward. The flag
// sceneAnimationPlaying decides what is accepted: Forward is refused while it is true, skips and
// completions while it is false. The images' effect sequences are given their targets once, before
// they first play.
void Cutscene::SkipCutscene()
{
    if (Core::GameObject* root = images.Get())
        for (Effects::EffectSequence* sequence : root->GetComponentsInChildren<Effects::EffectSequence>(true))
            sequence->durationMultiplier = SkipDurationMultiplier;
    if (Animation::Timeline* player = timeline.Get()) {
        // Moving to the end and evaluating there before the stop leaves the panel in its final
        // pose, not where the skip caught it.
        player->SetTime(player->Duration());
        player->Evaluate();
        player->Stop();
    }
}

Core::Sequence Cutscene::FadeOut()
{
    Effects::EffectSequence* fade = fadeOutFeedback.Get();
    if (fade == nullptr)
        co_return;
    fade->Play();
    // The handle is asked again after each wait, because the panel may be destroyed in the
    // meantime; the plain pointer from above would not show that.
    while (fadeOutFeedback.IsValid() && fadeOutFeedback->IsPlaying())
        co_await Core::WaitSecondsRealtime{FadeOutPollSeconds};
}

void CutsceneArrow::Show()
{
    if (ToggledAnimation* fade = animation.Get())
        fade->SetToggle(true);
    // Clicks count from now on, without waiting for the arrow's fade.
    _clickable = true;
}

void CutsceneArrow::Hide()
{
    if (ToggledAnimation* fade = animation.Get())
        fade->SetToggle(false);
    _clickable = false;
}

void CutsceneArrow::OnPointerClick(const Input::PointerEventData&)
{
    if (_clickable)
        onClick.Invoke();
}

void ClickToAdvance::Awake()
{
    for (auto& panel : scenes)
        if (Cutscene* cutscene = panel.Get())
            cutscene->GetGameObject().SetActive(false);
}

void ClickToAdvance::OnEnable()
{
    // The callbacks capture this, so both subscriptions are kept for OnDisable to end.
    if (LevelSwitcher* switcher = levelSwitcher.Get())
        _revealed = switcher->OnShowLevelCompletedCallback.Subscribe([this] { StartFirstPanel(); });
    if (CutsceneArrow* arrow = arrowAnimation.Get())
        _arrowClick = arrow->onClick.Subscribe([this] { Forward(); });
}

void ClickToAdvance::OnDisable()
{
    _revealed.Unsubscribe();
    _arrowClick.Unsubscribe();
}

void ClickToAdvance::StartFirstPanel()
{
    if (scenes.empty())
        return;
    if (Cutscene* first = scenes.front().Get())
        first->GetGameObject().SetActive(true);
    // Panel 0 gets its hooks here because it does not pass through StartPanel: Forward raises
    // currentScene from 0 to 1 before its first Advance.
    PlayHooks(0);
}

void ClickToAdvance::PlayHooks(int panel)
{
    // Panels beyond the hook arrays, from index 7 on, play without hooks.
    if (panel < 0 || panel >= HookedPanels)
        return;
    if (Effects::EffectSequence* feedback = onSceneStartFeedback[static_cast<std::size_t>(panel)].Get())
        feedback->Play();
    onSceneStartEvent[static_cast<std::size_t>(panel)].Invoke();
}

void ClickToAdvance::OnSceneAnimationCompleted()
{
    // A completion that arrives after a skip is dropped, so the panel waits for the arrow click.
    if (!sceneAnimationPlaying)
        return;
    sceneAnimationPlaying = false;
    // With three panels and showArrow set, panels 0 and 1 move on by themselves and panel 2 brings
    // up the arrow. Without showArrow, Forward leaves the scene after panel 2.
    if (showArrow && currentScene == static_cast<int>(scenes.size()) - 1)
        ShowArrow();
    else
        Forward();
}

void ClickToAdvance::SkipAnimation()
{
    if (!sceneAnimationPlaying || !_canSkipAnimation)
        return;
    if (currentScene >= 0 && currentScene < static_cast<int>(scenes.size()))
        if (Cutscene* panel = scenes[static_cast<std::size_t>(currentScene)].Get())
            panel->SkipCutscene();
    // Cleared before the arrow appears, since Forward would refuse the arrow's click while this is
    // true.
    sceneAnimationPlaying = false;
    ShowArrow();
}

void ClickToAdvance::ShowArrow()
{
    if (CutsceneArrow* arrow = arrowAnimation.Get())
        arrow->Show();
    if (Core::GameObject* area = clickArea.Get())
        area->SetActive(false);
}

void ClickToAdvance::HideArrow()
{
    if (CutsceneArrow* arrow = arrowAnimation.Get())
        arrow->Hide();
    _canSkipAnimation = false;
    // The old guard has to stop first. With changes at 0 s and 1.5 s, it would otherwise allow
    // skipping at 2 s instead of 3.5 s.
    _skipGuard.Stop();
    _skipGuard = StartSequence(AllowSkipLater());
    if (Core::GameObject* area = clickArea.Get())
        area->SetActive(true);
}

Core::Sequence ClickToAdvance::AllowSkipLater()
{
    co_await Core::WaitSeconds{SkipGuardSeconds};
    _canSkipAnimation = true;
}

void ClickToAdvance::Forward()
{
    if (GetGameObject().IsPendingDestroy() || !IsActiveAndEnabled() || sceneAnimationPlaying)
        return;
    HideArrow();
    const int previous = currentScene;
    ++currentScene;
    // From the last of three panels currentScene becomes 3, which is past the end, so no panel is
    // started.
    if (currentScene >= static_cast<int>(scenes.size())) {
        MoveToNextLevel();
        return;
    }
    StartSequence(Advance(previous, currentScene));
}

Core::Sequence ClickToAdvance::Advance(int previous, int next)
{
    if (previous >= 0 && previous < static_cast<int>(scenes.size()))
        if (Cutscene* panel = scenes[static_cast<std::size_t>(previous)].Get())
            co_await panel->FadeOut();
    co_await StartPanel(next);
    // Set only once the new panel is up, so a skip during the fade-out or the start delay does
    // nothing.
    sceneAnimationPlaying = true;
}

Core::Sequence ClickToAdvance::StartPanel(int panel)
{
    co_await Core::WaitSeconds{PanelStartDelaySeconds};
    if (Core::GameObject* cover = fader.Get())
        cover->SetActive(false);
    const int count = static_cast<int>(scenes.size());
    // Panel 0 was activated by StartFirstPanel. For later ones the old panel is hidden and the new
    // one shown in the same step, with no wait between them.
    if (panel > 0 && panel < count) {
        if (Cutscene* before = scenes[static_cast<std::size_t>(panel - 1)].Get())
            before->GetGameObject().SetActive(false);
        if (Cutscene* now = scenes[static_cast<std::size_t>(panel)].Get())
            now->GetGameObject().SetActive(true);
    }
    PlayHooks(panel);
}

void ClickToAdvance::MoveToNextLevel()
{
    // Switcher, sound and music are each optional; a missing one skips only its own step.
    if (LevelSwitcher* switcher = levelSwitcher.Get())
        switcher->MoveToNextLevel();
    if (Music::AudioSourceFader* sound = audioSourceFader.Get())
        sound->FadeOut();
    if (Music::LevelMusicController* music = Music::LevelMusicController::instance())
        music->FadeInTrack(1.0f);
}

void InitializeCutsceneFeedbacks::Awake()
{
    if (!initialized)
        Initialize();
    if (Core::GameObject* parent = GetGameObject().Parent())
        parent->SetActive(false);
}

void InitializeCutsceneFeedbacks::Initialize()
{
    Effects::EffectSequence* sequence = feedbacks.Get();
    if (sequence == nullptr)
        sequence = GetComponent<Effects::EffectSequence>();
    feedbacks = sequence;
    // Set even when no sequence was found, so the search is not repeated.
    initialized = true;
    if (sequence == nullptr)
        return;
    Core::GameObject* parent = GetGameObject().Parent();
    // Scaling and moving act on the parent when there is one, otherwise on this object.
    Core::GameObject& bound = parent != nullptr ? *parent : GetGameObject();
    auto* image = GetGameObject().GetComponentInParent<Render::RendererComponent>();
    for (std::size_t i = 0; i < sequence->Count(); ++i) {
        // Only effects without a target are filled in; one that was set beforehand is kept.
        if (auto* fade = sequence->Get<Effects::ColorFade>(i); fade != nullptr && !fade->target)
            fade->target = image;
        else if (auto* scale = sequence->Get<Effects::ScaleTween>(i); scale != nullptr && !scale->target)
            scale->target = &bound;
        else if (auto* move = sequence->Get<Effects::PositionTween>(i); move != nullptr && !move->target)
            move->target = &bound;
    }
}

void InitializeCutsceneFeedbacks::OnEnable()
{
    // Awake has just hidden the image: only later activations play.
    if (!GetGameObject().ActiveInHierarchy())
        return;
    if (Effects::EffectSequence* sequence = feedbacks.Get())
        sequence->Play();
}

} // namespace Brindlecove::Cutscenes
