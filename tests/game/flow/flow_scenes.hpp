// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "engine/animation/animator.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/render/shape_renderer.hpp"
#include "game/flow/levels/level_switcher.hpp"

namespace Brindlecove::FlowTesting {

// Reveal and cover-up animations of the test scenes last this long.
inline constexpr float CoverSeconds = 0.5f;

// The fields are filled by position, so a caller names the leading ones and the rest keep their
// defaults: {Solo, MainMenu} still returns to the main menu when the partner leaves.
struct SwitcherSetup {
    CutsceneLoadingMode mode = CutsceneLoadingMode::WithinGameplay;
    LoadableLevel nextLevel = LoadableLevel::MainMenu;
    bool returnIfPartnerLeft = true;
};

// A scene whose only content is its cover and its level switcher.
inline void RegisterSwitcherScene(Core::Engine& engine, const std::string& name, SwitcherSetup setup = {})
{
    // The setup is captured by value because the builder outlives this call, and the argument is
    // often a temporary.
    engine.Scenes().Register(name, [setup](Core::Scene& scene) {
        auto& cover = scene.CreateObject("Cover");
        auto& shape = cover.AddComponent<Render::ShapeRenderer>();
        shape.size = {20.0f, 12.0f};
        auto& animator = cover.AddComponent<Animation::Animator>();
        LevelSwitcher::BuildCoverAnimator(animator, CoverSeconds);
        auto& switcher = scene.CreateObject("LevelSwitcher").AddComponent<LevelSwitcher>();
        switcher.mainAnimator = &animator;
        // The notice is created inactive, so a test that finds it active knows the switcher turned
        // it on.
        switcher.waitingNotice = cover.CreateChild("WaitingNotice", false).GetHandle();
        switcher._cutsceneLoadingMode = setup.mode;
        switcher.nextLevel = setup.nextLevel;
        switcher.shouldReturnToMainMenuIfOtherPlayerLeft = setup.returnIfPartnerLeft;
    });
}

// Null means either that the scene is not loaded or that it has no switcher. The pointer belongs
// to the loaded scene, so it must not be used after that scene is unloaded.
inline LevelSwitcher* SwitcherOf(Core::Engine& engine, const std::string& scene)
{
    Core::Scene* loaded = engine.Scenes().GetScene(scene);
    if (loaded == nullptr)
        return nullptr;
    Core::GameObject* object = loaded->FindObject("LevelSwitcher");
    return object != nullptr ? object->GetComponent<LevelSwitcher>() : nullptr;
}

} // namespace Brindlecove::FlowTesting
