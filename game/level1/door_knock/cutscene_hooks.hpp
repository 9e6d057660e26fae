// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

#include "game/flow/player/loadable_level.hpp"
#include "game/menu/music/level_music.hpp"

namespace Brindlecove::Level1 {

// What a puzzle asks of the level's cutscene loader and its shared cutscene
// state, set by the scene. An empty entry reads as "no loader" (cutscenes are
// played, nothing to start) or "no cutscene state" (nobody to wait for).
struct CutsceneHooks {
    std::function<bool()> shouldPlayCutscene;
    std::function<void(LoadableLevel, Music::LevelMusicTitle)> initCutscene;
    std::function<bool()> allPlayersStartedCutscene;
    std::function<bool()> allPlayersFinishedCutscene;

    [[nodiscard]] bool ShouldPlay() const { return !shouldPlayCutscene || shouldPlayCutscene(); }
    [[nodiscard]] bool AllStarted() const { return !allPlayersStartedCutscene || allPlayersStartedCutscene(); }
    [[nodiscard]] bool AllFinished() const { return !allPlayersFinishedCutscene || allPlayersFinishedCutscene(); }
};

} // namespace Brindlecove::Level1
