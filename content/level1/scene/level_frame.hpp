// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "game/flow/player/loadable_level.hpp"

namespace Brindlecove::LevelView {
class ViewsSwitch;
}
namespace Brindlecove::CameraEffects {
class Invoker;
}
namespace Brindlecove::UI {
class Hints;
}

// The frame that holds Level 1's three chapters together: which chapter is
// on screen, where the arrows point, which hints panel is in sight, and the
// drawing layers shared by every chapter.
namespace Brindlecove::Content::Level1 {

// Drawing and pointer layers, back to front. The in-game menu (600) and the
// modals sit above all of them.
namespace Layers {
inline constexpr int Views = 0;
// The blur behind close-ups and the in-game menu.
inline constexpr int Blur = 50;
inline constexpr int CloseUp = 60;
// A prop lifted into its close-up.
inline constexpr int CloseUpProp = 61;
// The turn and enter-room fades: over the views, under the hud.
inline constexpr int Transition = 65;
inline constexpr int Draw = 68;
inline constexpr int Hud = 70;
// The level switcher's cover hides everything but the menu until both players are in.
inline constexpr int Cover = 500;
} // namespace Layers

// The chapters in the order of the "Chapters" views switch.
enum class Chapter : int { Cell = 0, MainRoom = 1, FinalRoom = 2 };

// Where the story resumes: the chapter of the save point whose cutscene was
// played as its own scene right before this level was asked for (a game
// started from a later point); the cell otherwise.
[[nodiscard]] Chapter StartChapter(const std::vector<LoadableLevel>& requestedLevels) noexcept;
// That save point's cutscene itself (Unknown when the level was not asked
// for right after a cutscene): a puzzle whose cutscene it is must not ask
// for it again.
[[nodiscard]] LoadableLevel StartCutscene(const std::vector<LoadableLevel>& requestedLevels) noexcept;

// On a view or a close-up: the hints panel of the puzzle in sight there.
class HintsInSight final : public Core::Component {
public:
    Core::Handle<UI::Hints> panel;
};

// On a chapter's root object: while the chapter is on screen, the hud's
// arrows turn between its views.
class ChapterRoot final : public Core::Component {
public:
    Chapter chapter = Chapter::Cell;
    Core::Handle<LevelView::ViewsSwitch> views;

protected:
    void OnEnable() override;
};

// The object tagged "Navigation" that close-ups hide: the arrows follow it.
// (The hints and draw buttons stay, so a close-up can be drawn on.)
class NavigationArrows final : public Core::Component {
public:
    std::vector<Core::Handle<Core::GameObject>> arrows;

protected:
    void OnEnable() override { SetArrows(true); }
    void OnDisable() override { SetArrows(false); }

private:
    void SetArrows(bool active);
};

// On the "Chapters" object, next to the views switch of the chapter roots.
class Level1Chapters final : public Core::Component {
public:
    Core::Handle<LevelView::ViewsSwitch> chapters;
    Core::Handle<CameraEffects::Invoker> left;
    Core::Handle<CameraEffects::Invoker> right;

    [[nodiscard]] static Level1Chapters* Current() noexcept;
    [[nodiscard]] Chapter CurrentChapter() const noexcept { return _current; }
    [[nodiscard]] LevelView::ViewsSwitch* CurrentViews() const noexcept { return _views.Get(); }
    // The panel of the active close-up, else that of the view on screen.
    [[nodiscard]] UI::Hints* HintsInSightNow() const;
    // Development and tests only: shows a chapter at once, whatever its
    // locks say (the final room's door has no puzzle behind it yet).
    void EnterForTesting(Chapter chapter);

    // Called by the chapter roots as they come on screen.
    void OnChapterShown(Chapter chapter, Core::Handle<LevelView::ViewsSwitch> views);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    Chapter _current = Chapter::Cell;
    Core::Handle<LevelView::ViewsSwitch> _views;
};

} // namespace Brindlecove::Content::Level1
