// SPDX-License-Identifier: MIT
#include "game/menu/modals/background_blur.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/effects/effect_sequence.hpp"

namespace Brindlecove::UI {

// Switches the screen's blur from static calls that need no reference to the component. Enable and
// Disable look it up anew on each call and do nothing without an engine or a blur; Show and Hide
// then play their effect and keep blurActive in step.
BackgroundBlur* BackgroundBlur::Find()
{
    Core::Engine* engine = Core::Engine::TryCurrent();
    if (engine == nullptr)
        return nullptr;
    std::vector<Core::Scene*> scenes = engine->Scenes().LoadedScenes();
    // Added last, so a blur in a loaded scene is found before one in the kept-alive scene.
    scenes.push_back(&engine->Scenes().KeptAliveScene());
    for (Core::Scene* scene : scenes)
        for (const auto& root : scene->RootObjects())
            if (auto* blur = root->GetComponentInChildren<BackgroundBlur>(true); blur && !blur->IsPendingDestroy())
                return blur;
    return nullptr;
}

void BackgroundBlur::Enable()
{
    if (BackgroundBlur* blur = Find())
        blur->Show();
}

void BackgroundBlur::Disable()
{
    if (BackgroundBlur* blur = Find())
        blur->Hide();
}

void BackgroundBlur::Show()
{
    if (blurActive)
        return;
    if (auto* feedback = showFeedback.Get())
        feedback->Play();
    blurActive = true;
}

void BackgroundBlur::Hide()
{
    if (!blurActive)
        return;
    if (auto* feedback = hideFeedback.Get())
        feedback->Play();
    blurActive = false;
}

} // namespace Brindlecove::UI
