// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

#include "content/level1/scene/level_frame.hpp"
#include "game/flow/player/detective.hpp"

namespace Brindlecove::Core {
class Scene;
class SceneManager;
}

namespace Brindlecove::Content::Level1 {

inline constexpr std::string_view Level1SceneName = "Level1";

// Paths of the objects a player (or a test acting as one) presses, from the scene root.
namespace Paths {
inline constexpr const char* Root = "Cell";
inline constexpr const char* Radio = "Cell/Radio";
inline constexpr const char* Door = "Cell/DoorKnock";
inline constexpr const char* Views = "Cell/Views";
inline constexpr const char* DoorView = "Cell/Views/DoorView";
inline constexpr const char* WindowView = "Cell/Views/WindowView";
inline constexpr const char* SinkView = "Cell/Views/SinkView";
inline constexpr const char* DoorLeaf = "Cell/Views/DoorView/Door/Leaf";
inline constexpr const char* RadioPower = "Cell/Views/WindowView/WalkieTalkie/Power";
inline constexpr const char* RadioUp = "Cell/Views/WindowView/WalkieTalkie/Up";
inline constexpr const char* RadioDown = "Cell/Views/WindowView/WalkieTalkie/Down";
inline constexpr const char* Number1 = "Cell/Views/WindowView/WalkieTalkie/Screen/Number1";
inline constexpr const char* Number2 = "Cell/Views/WindowView/WalkieTalkie/Screen/Number2";
// The radio's close-up: the magnifier beside the radio's screen opens it
// (so does a press on the body between the keys); the radio's own buttons
// (above) work in it too.
inline constexpr const char* RadioMagnifier = "Cell/Views/WindowView/WalkieTalkie/Magnifier";
inline constexpr const char* RadioZoom = "Cell/Views/WindowView/RadioZoom";
inline constexpr const char* RadioZoomBack = "Cell/Views/WindowView/RadioZoom/Back";
// The open cell door (after Cutscene2): a click enters the main room.
inline constexpr const char* CellDoorway = "Cell/Views/DoorView/Door/Open";
inline constexpr const char* Chapters = "Chapters";
inline constexpr const char* MenuButton = "GameMenu/MenuButton/Icon";
inline constexpr const char* Left = "Hud/Left";
inline constexpr const char* Right = "Hud/Right";
inline constexpr const char* HintsButton = "Hud/HintsButton";
inline constexpr const char* DrawButton = "Hud/DrawButton";
} // namespace Paths

// Level 1 for the local detective, its three chapters in one scene (the
// cell, the main room, the final room), `start` on screen: the views of
// each chapter with the arrows between them, the doors between chapters,
// the puzzles and placeholders, hints, drawing and the in-game menu.
// startCutscene: the save point's cutscene that played as its own scene
// before the level (StartCutscene), which the level does not ask for again.
void BuildLevel1(Core::Scene& scene, Detective local, Chapter start,
                 LoadableLevel startCutscene = LoadableLevel::Unknown);
// The same, starting in the cell.
void BuildCell(Core::Scene& scene, Detective local);
// The "Level1" scene: the local player's detective, in the chapter where the
// story resumes (StartChapter of the levels the player has asked for).
void BuildLevel1(Core::Scene& scene);
void RegisterLevel1Scenes(Core::SceneManager& scenes);

} // namespace Brindlecove::Content::Level1
