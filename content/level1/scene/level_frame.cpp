// SPDX-License-Identifier: MIT
#include "content/level1/scene/level_frame.hpp"

#include "engine/core/game_object.hpp"
#include "game/flow/views/camera_effects.hpp"
#include "game/flow/views/views_switch.hpp"
#include "game/flow/views/zoom_handler.hpp"
#include "game/interaction/hints/hints.hpp"

namespace Brindlecove::Content::Level1 {

namespace {
// Keeps one shared record of which chapter and which views switch are on screen, for the hud's
// arrows and hints to go by. Awake publishes the component through the handle held here and
// OnDestroy withdraws it. A chapter root that is enabled reports to OnChapterShown, which stores
// both values and aims the arrows; HintsInSightNow reads them later. The two free functions work
// out the resume point from the list of requested levels alone.
Core::Handle<Level1Chapters>& CurrentHandle()
{
    static Core::Handle<Level1Chapters> current;
    return current;
}
} // namespace

Chapter StartChapter(const std::vector<LoadableLevel>& requestedLevels) noexcept
{
    // [..., Cutscene3, Level1]: the cutscene ran as its own scene, so the
    // game was started from its save point.
    if (requestedLevels.size() < 2 || requestedLevels.back() != LoadableLevel::Level1)
        return Chapter::Cell;
    // The size check above keeps this index valid. [Cutscene3, Level1] gives FinalRoom, while
    // [Level1] alone or [Level1, Cutscene2] has already left with Cell.
    switch (requestedLevels[requestedLevels.size() - 2]) {
    case LoadableLevel::Cutscene2: return Chapter::MainRoom;
    case LoadableLevel::Cutscene3:
    case LoadableLevel::Cutscene4: return Chapter::FinalRoom;
    default: return Chapter::Cell;
    }
}

LoadableLevel StartCutscene(const std::vector<LoadableLevel>& requestedLevels) noexcept
{
    // Any chapter but Cell means that the list holds at least two entries, so the index below
    // needs no check of its own.
    if (StartChapter(requestedLevels) == Chapter::Cell) return LoadableLevel::Unknown;
    return requestedLevels[requestedLevels.size() - 2];
}

void ChapterRoot::OnEnable()
{
    // Current() is null before the frame's Awake and after its OnDestroy; a root enabled then
    // reports nothing.
    if (Level1Chapters* chapters = Level1Chapters::Current())
        chapters->OnChapterShown(chapter, views);
}

void NavigationArrows::SetArrows(bool active)
{
    for (const auto& arrow : arrows)
        if (Core::GameObject* object = arrow.Get())
            object->SetActive(active);
}

Level1Chapters* Level1Chapters::Current() noexcept { return CurrentHandle().Get(); }

void Level1Chapters::Awake() { CurrentHandle() = Core::Handle<Level1Chapters>(this); }

void Level1Chapters::OnDestroy()
{
    // Only the registered instance clears the handle, so an older one destroyed late cannot
    // unregister its successor.
    if (CurrentHandle().Get() == this)
        CurrentHandle() = {};
}

void Level1Chapters::OnChapterShown(Chapter chapter, Core::Handle<LevelView::ViewsSwitch> views)
{
    _current = chapter;
    _views = views;
    // The chapters share these two arrows; left alone, they would go on turning the previous
    // chapter's views.
    for (const auto& arrow : {left, right})
        if (CameraEffects::Invoker* invoker = arrow.Get())
            invoker->_viewsSwitch = views;
}

UI::Hints* Level1Chapters::HintsInSightNow() const
{
    const LevelView::ViewsSwitch* switcher = chapters.Get();
    if (switcher == nullptr)
        return nullptr;
    const int index = static_cast<int>(_current);
    if (index >= static_cast<int>(switcher->_viewObjects.size()))
        return nullptr;
    Core::GameObject* root = switcher->_viewObjects[static_cast<std::size_t>(index)].Get();
    if (root == nullptr)
        return nullptr;
    for (ZoomHandler* zoom : root->GetComponentsInChildren<ZoomHandler>())
        if (auto* sight = zoom->GetGameObject().GetComponent<HintsInSight>())
            return sight->panel.Get();
    const LevelView::ViewsSwitch* views = _views.Get();
    if (views == nullptr || views->CurrentView() < 0 || views->CurrentView() >= views->ViewCount())
        return nullptr;
    Core::GameObject* view = views->_viewObjects[static_cast<std::size_t>(views->CurrentView())].Get();
    auto* sight = view != nullptr ? view->GetComponent<HintsInSight>() : nullptr;
    return sight != nullptr ? sight->panel.Get() : nullptr;
}

void Level1Chapters::EnterForTesting(Chapter chapter)
{
    if (LevelView::ViewsSwitch* switcher = chapters.Get())
        switcher->UpdateView(static_cast<int>(chapter));
}

} // namespace Brindlecove::Content::Level1
