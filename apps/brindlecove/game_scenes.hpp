// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/fwd.hpp"

namespace Brindlecove {
class Player;
}

namespace Brindlecove::App {

struct GameSceneSettings {
    std::vector<std::string> matchmakerEndpoints;
    // Empty unless the endpoint is the embedded local server: LocalServerKeeper::EnsureServed.
    std::function<bool()> ensureLocalServer;
    std::string supportContactAddress; // empty: the start orchestration's default
};

// Every scene this build has a builder for: the main menu, the loading
// screen, the five cutscenes and Level1.
void RegisterGameScenes(Core::SceneManager& scenes, const GameSceneSettings& settings);

// What the program adds around the scene table while it runs:
// - a level the table names but this build has no builder for is logged as
//   an error and the player goes back to the main menu (on the next frame, so
//   the request that failed has finished first);
// - the first game scene brings the level music (TheCell selected, faded in
//   by the intro's end) and the one-liner voices, kept alive for the run; the
//   menu fades the level music out again. Both wait for a game scene so the
//   main menu does not hold their clips.
class GameFlow {
public:
    GameFlow(Core::Engine& engine, Player& player);
    ~GameFlow();
    GameFlow(const GameFlow&) = delete;
    GameFlow& operator=(const GameFlow&) = delete;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

} // namespace Brindlecove::App
