// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/sequence.hpp"
#include "engine/input/pointer_events.hpp"

namespace Brindlecove::Effects {
class EffectSequence;
}

namespace Brindlecove {
class MainMenuHandler;
}

namespace Brindlecove::MainMenu {

// One page of the co-op introduction.
class Step final : public Core::Component {
public:
    // A hidden page stays on this long so its hide effect can play.
    static constexpr double HideDelaySeconds = 0.4;

    Core::Handle<Effects::EffectSequence> onShowIncrementalFeedback;
    Core::Handle<Effects::EffectSequence> onShowDecrementalFeedback;
    Core::Handle<Effects::EffectSequence> onHideIncrementalFeedback;
    Core::Handle<Effects::EffectSequence> onHideDecrementalFeedback;

    void Show(bool incremental);
    void Hide(bool incremental);

private:
    std::shared_ptr<int> _hideToken = std::make_shared<int>(0);
};

// The pages of the co-op introduction with their back and next buttons; the
// page index survives leaving and re-showing the screen.
class PlayCoopController final : public Core::Component {
public:
    // Between hiding a page and showing the next; the buttons stay hidden
    // meanwhile so a second press cannot start a second change.
    static constexpr double PageChangeSeconds = 0.3;

    Core::Handle<Core::GameObject> backButton;
    Core::Handle<Core::GameObject> nextButton;
    Core::Handle<MainMenuHandler> mainMenuHandler;
    Core::Handle<Core::GameObject> stepsContainer;

    std::vector<Core::Handle<Step>> steps;
    int step = 0;

    void Next();
    void Back();
    [[nodiscard]] bool IsChanging() const noexcept { return _change.IsRunning(); }

protected:
    void Awake() override;
    void OnEnable() override;

private:
    Core::Sequence ChangePage(int from, int to, bool incremental);
    void ShowButtons(bool back, bool next);
    Core::SequenceHandle _change;
};

// The credits screen: fades in when shown, out before OnClose.
class Credits final : public Core::Component {
public:
    static constexpr double CloseDelaySeconds = 1.0;
    Core::Event<> OnClose;
    Core::Handle<Effects::EffectSequence> onFadeInFeedback;
    Core::Handle<Effects::EffectSequence> onFadeOutFeedback;

    void Close();

protected:
    void OnEnable() override;

private:
    Core::Sequence RunClose();
    Core::SequenceHandle _closing;
};

// Copies the lobby's invitation code to the system clipboard.
class CopyToClipboardButton final : public Core::Component, public Input::IPointerHandler {
public:
    Core::Handle<Effects::EffectSequence> copyFeedback;
    void OnClick();
    void OnPointerClick(const Input::PointerEventData& data) override;
};

} // namespace Brindlecove::MainMenu
