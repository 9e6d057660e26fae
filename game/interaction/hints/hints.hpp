// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/event.hpp"

namespace Brindlecove::Effects {
class EffectSequence;
}
namespace Brindlecove::Input {
struct CallbackContext;
}
namespace Brindlecove::Render {
class TextRenderer;
}

namespace Brindlecove::UI {

class Hint;
class ProgressPill;

// A puzzle's hints panel: an introduction, then hints opened one by one, the
// last of which is the solution. Purely local: nothing is sent to the partner.
class Hints final : public Core::Component {
public:
    bool hintsVisible = false;
    // -1: the introduction.
    int visibleHint = -1;
    // The participating hints in child order, built at Start.
    std::vector<Hint*> hints;
    Core::Event<> OnShow;
    Core::Event<> OnHide;
    Effects::EffectSequence* showFeedback = nullptr;
    Effects::EffectSequence* hideFeedback = nullptr;
    // The introduction; its first text element holds the intro text.
    Core::GameObject* hintIntro = nullptr;
    // Its children carry the hints.
    Core::GameObject* hintList = nullptr;
    Core::GameObject* nextHintButton = nullptr;
    Core::GameObject* previousHintButton = nullptr;
    Render::TextRenderer* nextHintButtonText = nullptr;
    std::vector<ProgressPill*> progressPills;
    Core::GameObject* progressContainer = nullptr;
    // Makes one pill inside the container (the scene's pill template).
    std::function<ProgressPill&(Core::GameObject& container)> progressPillTemplate;
    std::string buttonInitialLabel = "Show me the first hint";
    std::string buttonNextLabel = "Next hint";
    std::string buttonFinalLabel = "Show me the SOLUTION";
    // The introduction's own text; empty: the intro element's text at Build.
    std::string introText;
    // Ends the introduction: the count ({0}) of a panel with hints, or the
    // line of a panel with none (which offers no hint button either).
    std::string countLine = "Number of hints available for this puzzle: {0}";
    std::string noHintsLine = "There are no hints here yet.";
    // Fills the texts above and the hints' texts again in the current
    // language; called when the shared store's language changes.
    std::function<void(Hints&)> retranslate;

    void Show();
    void Hide();
    void Toggle();
    void ShowHint(int i);
    void ShowNextHint();
    void ShowPreviousHint();
    // The "Toggle Hints" action of map "Common": toggles on its started phase.
    void InputToggle(const Input::CallbackContext& context);

    // Builds the panel now if Start has not yet (a panel opened in the frame it was made).
    void Build();
    // Runs retranslate and shows the new texts where the panel stands.
    void Retranslate();

protected:
    void Start() override { Build(); }
    void OnEnable() override;
    void OnDisable() override;

private:
    [[nodiscard]] int Count() const noexcept { return static_cast<int>(hints.size()); }
    void ShowIntroText();
    bool _built = false;
    std::vector<Core::Subscription> _pillClicks;
    Core::Subscription _languageChanged;
};

} // namespace Brindlecove::UI
