// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "game/flow/levels/save_manager.hpp"
#include "game/flow/player/loadable_level.hpp"

namespace Brindlecove::Content {

// What a panel shows; each is drawn from a few shapes.
enum class PanelArt {
    Harbour, Darkness, Cells, Radios, OpenDoors, Hall, ThreeLocks, OpenVault, Machine, DoorShut, Smoke, Voices,
    Light, Dawn, Note, Partners,
};

struct PanelStory {
    PanelArt art;
    // Key of the caption in the "Cutscenes" translation table.
    std::string_view caption;
    // Seconds the panel animates before the next one may follow.
    float seconds;
};

struct CutsceneStory {
    LoadableLevel key;
    std::string_view scene;
    // The scene that follows when the cutscene is the game's first scene.
    LoadableLevel next;
    std::optional<SavePoint> savePoint;
    // Wait for the arrow after the last panel instead of leaving at once.
    bool showArrow;
    std::vector<PanelStory> panels;
    // The closing scene: seeing it completes the game (the completion achievements).
    bool completesGame = false;
};

// The five cutscenes of the story, in order.
[[nodiscard]] std::span<const CutsceneStory> Story();
[[nodiscard]] const CutsceneStory* FindStory(LoadableLevel key);

} // namespace Brindlecove::Content
