// SPDX-License-Identifier: MIT
#pragma once

#include "engine/core/component.hpp"

namespace Brindlecove::Cutscenes {

// In a cutscene scene: hides the parts that are only needed when the scene
// plays on its own, and frees the loader for the next cutscene when the
// scene is unloaded.
class CutsceneInGameDetector final : public Core::Component {
public:
    [[nodiscard]] bool UnloadName() const noexcept { return _unloadName; }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    bool _unloadName = false;
};

} // namespace Brindlecove::Cutscenes

namespace Brindlecove {

// In a level scene: lets puzzles wait until both players have gone into a
// cutscene and come back from it. One at a time.
class CutsceneState final : public Core::Component {
public:
    [[nodiscard]] static CutsceneState* instance() noexcept { return _instance; }

    // No player's level names this scene any more.
    [[nodiscard]] bool AllPlayersStartedCutscene() const;
    // Every player's level names this scene again.
    [[nodiscard]] bool AllPlayersFinishedCutscene() const;
    // Callers treat a missing CutsceneState as true for both.
    [[nodiscard]] static bool StartedOrMissing();
    [[nodiscard]] static bool FinishedOrMissing();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    static inline CutsceneState* _instance = nullptr;
};

} // namespace Brindlecove
