// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"

namespace Brindlecove::Effects {
class EffectSequence;
}

namespace Brindlecove::LevelView {

// A set of alternative views (the walls of a room) of which one is active.
class ViewsSwitch final : public Core::Component {
public:
    std::vector<Core::Handle<Core::GameObject>> _viewObjects;
    int _initialView = 0;
    bool _resetOnEnable = false;
    Core::Handle<Effects::EffectSequence> _changeViewFeedback;

    // Out-of-range indices are ignored.
    void UpdateView(int newView);
    // false shows view 0, true view 1.
    void UpdateView(bool value) { UpdateView(value ? 1 : 0); }
    // Wrap around; before any view was shown they start from _initialView.
    void NextView();
    void PreviousView();
    // _currentView = _initialView, nothing shown.
    void Initialize() noexcept { _currentView = _initialView; }
    [[nodiscard]] int CurrentView() const noexcept { return _currentView; }
    [[nodiscard]] int ViewCount() const noexcept { return static_cast<int>(_viewObjects.size()); }

protected:
    void OnEnable() override;
    void Start() override { Initialize(); }

private:
    int _currentView = -1;
    bool _allowFeedbacks = true;
};

} // namespace Brindlecove::LevelView
