// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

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
inline constexpr const char* Left = "Hud/Left";
inline constexpr const char* Right = "Hud/Right";
inline constexpr const char* HintsButton = "Hud/HintsButton";
inline constexpr const char* DrawButton = "Hud/DrawButton";
} // namespace Paths

// The cell chapter of Level 1 for the local detective: three views (door,
// window, sink) with the arrows between them, the radio on the window sill,
// the door with its eyes, the crossed clues, hints and the draw surface.
void BuildCell(Core::Scene& scene, Detective local);
// The "Level1" scene: the cell of the local player's detective.
void BuildLevel1(Core::Scene& scene);
void RegisterLevel1Scenes(Core::SceneManager& scenes);

} // namespace Brindlecove::Content::Level1
