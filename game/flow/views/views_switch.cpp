// SPDX-License-Identifier: MIT
#include "game/flow/views/views_switch.hpp"

#include "engine/core/game_object.hpp"
#include "engine/effects/effect_sequence.hpp"

namespace Brindlecove::LevelView {

// Shows one view out of a list and remembers its index. NextView and PreviousView work out a
// wrapped index and hand it to UpdateView, which ignores an index out of range and plays the
// change feedback when allowed.
void ViewsSwitch::UpdateView(int newView)
{
    if (newView < 0 || newView >= ViewCount())
        return;
    for (int i = 0; i < ViewCount(); ++i)
        if (Core::GameObject* view = _viewObjects[static_cast<std::size_t>(i)].Get())
            view->SetActive(i == newView);
    _currentView = newView;
    if (_allowFeedbacks)
        if (Effects::EffectSequence* feedback = _changeViewFeedback.Get())
            feedback->Play();
}

void ViewsSwitch::NextView()
{
    if (ViewCount() == 0)
        return;
    // A negative index means no view has been shown yet, so the step counts from the initial view.
    if (_currentView < 0)
        _currentView = _initialView;
    const int next = _currentView + 1;
    UpdateView(next >= ViewCount() ? 0 : next);
}

void ViewsSwitch::PreviousView()
{
    if (ViewCount() == 0)
        return;
    if (_currentView < 0)
        _currentView = _initialView;
    const int previous = _currentView - 1;
    // With three views, going back from 0 gives -1, which wraps to 2.
    UpdateView(previous < 0 ? ViewCount() - 1 : previous);
}

void ViewsSwitch::OnEnable()
{
    if (!_resetOnEnable)
        return;
    // Going back to the initial view on enabling is not a move by the player, so it plays no
    // feedback.
    _allowFeedbacks = false;
    UpdateView(_initialView);
    _allowFeedbacks = true;
}

} // namespace Brindlecove::LevelView
