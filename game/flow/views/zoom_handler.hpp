// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"

namespace Brindlecove::Effects {
class EffectSequence;
}

namespace Brindlecove {

// A close-up overlay of one device. Close-ups begin hidden; showing one hides
// the in-game menu button and the navigation and blurs what lies behind.
class ZoomHandler final : public Core::Component {
public:
    Core::Handle<Core::GameObject> zoomButtons;
    Core::Handle<Effects::EffectSequence> onOpenFeedback;
    std::function<void()> onOpenCallback;
    std::function<void()> onCloseCallback;

    void Show();
    void Hide();
    void ShowZoomButtons();
    void HideZoomButtons();
    // Hides one active close-up of the loaded scenes, if there is one.
    static void FindActiveAndHide();

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    // The in-game menu of the scene, found when the close-up starts.
    bool _optionsHandler = false;
};

} // namespace Brindlecove
