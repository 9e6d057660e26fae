// SPDX-License-Identifier: MIT
#include "game/flow/cutscenes/cutscene_fade.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/effects/effect_sequence.hpp"
#include "engine/effects/standard_effects.hpp"
#include "engine/input/pointer_target.hpp"
#include "engine/render/camera_component.hpp"
#include "game/flow/cutscenes/cutscene_loader.hpp"
#include "game/interaction/input_maps/controls_blocker.hpp"

namespace Brindlecove::Cutscenes {

namespace {
// Above the level's art, below the cutscene panels drawn on top of it (700).
constexpr int OverlaySortingLayer = 600;
// Far wider than any view, so that every point on the screen hits the cover.
constexpr float CoverWorldSize = 1000.0f;

void PlayWithFirstFade(Effects::EffectSequence* sequence, float seconds)
{
    if (sequence == nullptr)
        return;
    if (auto* fade = sequence->Find<Effects::ColorFade>())
        fade->duration = seconds;
    sequence->Play();
}
} // namespace

void CutsceneFadeInOut::Init(Core::Handle<ControlsBlocker> controlsBlocker) { _controlsBlocker = controlsBlocker; }

void CutsceneFadeInOut::FadeIn(float seconds)
{
    if (ControlsBlocker* blocker = _controlsBlocker.Get())
        blocker->BlockMap();
    PlayWithFirstFade(_fadeInFeedback.Get(), seconds);
}

void CutsceneFadeInOut::FadeOut(float seconds)
{
    if (ControlsBlocker* blocker = _controlsBlocker.Get())
        blocker->UnblockMap();
    PlayWithFirstFade(_fadeOutFeedback.Get(), seconds);
}

void CutsceneFadeInOut::LoadingComplete()
{
    if (Effects::EffectSequence* sequence = _loadingCompleteFeedback.Get())
        sequence->Play();
}

void CutsceneFadeInOut::DestroyOnComplete() { GetGameObject().Destroy(); }

void CutsceneFadeInOut::OnDestroy()
{
    if (CutsceneLoader* loader = CutsceneLoader::Instance())
        loader->ForgetFadeController(*this);
}

Core::GameObject& CutsceneFadeInOut::MakeDefault(Core::Scene& scene)
{
    Core::GameObject& root = scene.CreateObject("CutsceneFade", false);
    auto& cover = root.AddComponent<Render::FadeOverlay>();
    cover.sortingLayer = OverlaySortingLayer;
    cover.SetColor(Render::Color{0.0f, 0.0f, 0.0f, 0.0f});
    // While the screen fades to black and back the level is still under the
    // cover: a click there would knock a door or turn the view unseen.
    auto& blocker = root.AddComponent<Input::PointerTarget>();
    blocker.size = {CoverWorldSize, CoverWorldSize};
    blocker.sortingLayer = OverlaySortingLayer;
    auto& fade = root.AddComponent<CutsceneFadeInOut>();

    auto& in = root.CreateChild("FadeIn").AddComponent<Effects::EffectSequence>();
    auto& inFade = in.Add<Effects::ColorFade>();
    inFade.target = &cover;
    inFade.fromAlpha = 0.0f;
    inFade.toAlpha = 1.0f;

    auto& out = root.CreateChild("FadeOut").AddComponent<Effects::EffectSequence>();
    auto& outFade = out.Add<Effects::ColorFade>();
    outFade.target = &cover;
    outFade.fromAlpha = 1.0f;
    outFade.toAlpha = 0.0f;
    // The end of the fade removes the overlay; the wait follows the fade's length.
    struct WaitForFade final : Effects::Effect {
        Effects::ColorFade* fade;
        explicit WaitForFade(Effects::ColorFade& f) : fade(&f) {}
        [[nodiscard]] float Duration() const override { return fade->duration; }
        [[nodiscard]] bool HoldsFollowing() const override { return true; }
    };
    out.Add<WaitForFade>(outFade);
    Core::Handle<CutsceneFadeInOut> self(&fade);
    out.Add<Effects::EventEffect>().onPlay.SubscribeForever([self] {
        if (CutsceneFadeInOut* f = self.Get())
            f->DestroyOnComplete();
    });

    auto& complete = root.CreateChild("LoadingComplete").AddComponent<Effects::EffectSequence>();
    auto& hold = complete.Add<Effects::ColorFade>();
    hold.target = &cover;
    hold.toAlpha = 1.0f;
    hold.duration = 0.0f;

    fade._fadeInFeedback = &in;
    fade._fadeOutFeedback = &out;
    fade._loadingCompleteFeedback = &complete;
    root.SetActive(true);
    return root;
}

} // namespace Brindlecove::Cutscenes
