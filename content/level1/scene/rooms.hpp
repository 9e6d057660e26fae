// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

#include <string>
#include <vector>

#include "content/level1/scene/level_frame.hpp"
#include "engine/core/math.hpp"
#include "game/flow/player/detective.hpp"
#include "game/interaction/one_liners/one_liner_keys.hpp"

namespace Brindlecove::Core {
class Scene;
class GameObject;
}
namespace Brindlecove::OneLiners {
class OneLinerLimiter;
}
namespace Brindlecove::LevelView {
class ViewsSwitch;
}
namespace Brindlecove::UI {
class Hints;
}

// The builders of the level's chapters and what they share.
namespace Brindlecove::Content::Level1 {

struct Level1Data;
struct PuzzleHints;

// What every chapter builder needs: where the hints panels go and the
// views switch of the chapter roots (for the doors between chapters).
struct ChapterContext {
    Core::Scene& scene;
    Core::GameObject& hud;
    LevelView::ViewsSwitch& chapters;
    Detective local;
    const Level1Data& data;
    // The chapter the level opens in: past the cell, Cutscene2 has been seen.
    Chapter start = Chapter::Cell;
    // The cutscene played as its own scene right before the level (Unknown if none).
    LoadableLevel startCutscene = LoadableLevel::Unknown;
};

// A hints panel in the hud (hidden until asked for). `texts` gives the
// panel's texts in the current language, now and after a language change.
UI::Hints& HintsPanel(Core::GameObject& hud, std::string name, std::function<PuzzleHints()> texts);
// A one-liner played through its limiter, each detective their own line.
OneLiners::OneLinerLimiter& LineLimiter(Core::GameObject& parent, std::string name, OneLiners::OneLinerKeys ally,
                                        OneLiners::OneLinerKeys oldDog, int maxTimes);
// Stone walls, floor and mortar courses, in the cells' palette.
void Wall(Core::GameObject& view);
// Every renderer and pointer target under `object` (inactive ones too) to `layer`.
void Lift(Core::GameObject& object, int layer);

// The views switch of a chapter's walls (the first shown first), registered
// as that chapter's on `room`. The caller shows the first view once built.
LevelView::ViewsSwitch& ChapterViews(Core::GameObject& room, Core::GameObject& viewsObject,
                                     std::vector<Core::Handle<Core::GameObject>> views, Chapter chapter);

// A door to another chapter: a click plays the enter-room transition and
// shows that chapter (EnterRoomFinal when `final`).
void ChapterDoor(Core::GameObject& door, Core::Vec2 size, LevelView::ViewsSwitch& chapters, Chapter to, bool final);

// The hud every chapter shares: the arrows (their invokers registered with
// `chapters`), the "Navigation" object they follow, the hints and draw
// buttons, the draw surface, the shortcuts and the arrows' tutorial.
void BuildHud(Core::Scene& scene, Core::GameObject& hud, Level1Chapters& chapters, Detective local);
// The cell chapter under its root `cell`: three views, the radio and its
// close-up, the door and its knock, the crossed clues and their hints.
void BuildCellChapter(Core::GameObject& cell, const ChapterContext& context);
// The chapter roots: root objects of the scene named "MainRoom" and
// "FinalRoom", built inactive (the "Chapters" switch shows one).
Core::GameObject& BuildMainRoom(const ChapterContext& context);
Core::GameObject& BuildFinalRoom(const ChapterContext& context);
// The main room's final door on `view` (a wall under MainRoom/Views): its
// three locks, the lights over it, its lines and the doorway into the final
// room; its logic goes on the room's object "FinalDoorLocks".
void BuildFinalDoor(Core::GameObject& view, const ChapterContext& context);

} // namespace Brindlecove::Content::Level1
