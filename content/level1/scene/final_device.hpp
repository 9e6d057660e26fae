// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

#include "engine/core/math.hpp"
#include "engine/input/input_controls.hpp"

namespace Brindlecove::Core {
class GameObject;
}
namespace Brindlecove::OneLiners {
class OneLinerLimiter;
}
namespace Brindlecove::LevelView {
class ViewsSwitch;
}
namespace Brindlecove::Level1::FinalDevice {
class Manager;
}

// The final room's own puzzles: the device, the final light, the exit.
namespace Brindlecove::Content::Level1 {

struct ChapterContext;
struct PuzzleHints;

// Paths of what a player (or a test acting as one) presses, from the scene root.
namespace FinalPaths {
inline constexpr const char* Device = "FinalRoom/Views/FinalDevice/FinalDevice";
inline constexpr const char* Logic = "FinalRoom/Device";
inline constexpr const char* AllyJoysticks = "FinalRoom/Views/FinalDevice/AllyJoysticks";
inline constexpr const char* OldDogJoysticks = "FinalRoom/Views/FinalDevice/OldDogJoysticks";
inline constexpr const char* Submit = "FinalRoom/Views/FinalDevice/SubmitButton";
inline constexpr const char* Chest = "FinalRoom/Views/FinalDevice/Chest";
inline constexpr const char* Smoke = "FinalRoom/Smoke";
inline constexpr const char* LightVolume = "FinalRoom/FinalLightVolume";
} // namespace FinalPaths

// The device on its view (hub, the four arms, the partner's target marks,
// both detectives' joysticks, the submit button, the chest) with its
// manager on the room's object "Device", outside the views, so it follows
// the room while the other wall is on screen. The chest says `waiting`
// before it opens and `done` after. The hints panel comes from FinalDeviceHints.
Brindlecove::Level1::FinalDevice::Manager& BuildFinalDevice(Core::GameObject& room, Core::GameObject& view,
                                                            const ChapterContext& context,
                                                            OneLiners::OneLinerLimiter& waiting,
                                                            OneLiners::OneLinerLimiter& done);
// What the device's hints say for each detective: the joysticks, the marks
// in the partner's room, the order of moves and the angles, from the data.
[[nodiscard]] PuzzleHints FinalDeviceHints();

// While `key` is held (and the object is in sight), `down` runs once, and
// `up` once on letting go or when the object leaves sight: the final room's
// held buttons each have a key as the joysticks do.
void BindHoldKey(Core::GameObject& object, Input::Key key, std::function<void()> down, std::function<void()> up);

// The exit: walks out into Cutscene5 once the UV puzzle is solved; before
// that a press says the locked line.
void BuildFinalExit(Core::GameObject& view, Core::Vec2 at, OneLiners::OneLinerLimiter& locked);
// The final light's fill (a screen-effect volume of the room, seen in both
// rooms), filled by both holding UV once the brick board is solved, and the
// lamp itself on `view` at `at` (Ally's exit wall; none for OldDog).
void BuildFinalLight(Core::GameObject& room, Core::GameObject* view, Core::Vec2 at);
// After stage 1: the door back (`doorBack`) shuts (its doorway stops
// leading to the hall), the room shows its next view, and smoke rises and
// the room darkens slowly once every player is back from Cutscene4.
void BuildClosingRoom(Core::GameObject& room, Core::GameObject& doorBack, LevelView::ViewsSwitch& views,
                      Brindlecove::Level1::FinalDevice::Manager& manager);

} // namespace Brindlecove::Content::Level1
