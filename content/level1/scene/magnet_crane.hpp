// SPDX-License-Identifier: MIT
#pragma once

#include "engine/core/math.hpp"
#include "game/flow/player/detective.hpp"

namespace Brindlecove {
class ZoomHandler;
}
namespace Brindlecove::Core {
class GameObject;
class Scene;
}
namespace Brindlecove::Utils {
class CameraFollow;
}

namespace Brindlecove::Content::Level1 {

struct PuzzleHints;

// The level's camera rig (a virtual camera, its confiner and the follow
// switch) on the main camera, made the first time a puzzle asks; null when
// the scene has no main camera.
Utils::CameraFollow* CameraFollowRig(Core::Scene& scene);

// OldDog's magnet wall: the crane hall, wider than the screen (the camera
// runs with the hook while the wall is shown), and the close-up of the
// crane's cab, opened from its trolley (returned).
ZoomHandler& CraneHall(Core::GameObject& view);

// Ally's crane desk on her magnet wall, centred on `at`: the stick, the
// magnet button and lamp, the gears and the parts that shake.
Core::GameObject& CraneDesk(Core::GameObject& view, Core::Vec2 at);

// The crane's entries of the magnet lock's panel: an introduction, three
// hints and the solution, each detective their own half.
[[nodiscard]] PuzzleHints MagnetCraneHints(Detective local);

} // namespace Brindlecove::Content::Level1
