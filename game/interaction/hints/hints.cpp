// SPDX-License-Identifier: MIT
#include "game/interaction/hints/hints.hpp"

#include "engine/core/game_object.hpp"
#include "engine/effects/effect_sequence.hpp"
#include "engine/input/input_action.hpp"
#include "engine/localization/composite_format.hpp"
#include "engine/localization/string_store.hpp"
#include "engine/render/text_renderer.hpp"
#include "game/interaction/hints/hint.hpp"
#include "game/interaction/hints/progress_pill.hpp"

namespace Brindlecove::UI {

void Hints::Build()
{
    if (_built) return;
    // Set before the work, because ShowHint at the end calls Build again and would otherwise
    // recurse without end.
    _built = true;
    if (hintList != nullptr) {
        for (const auto& child : hintList->Children()) {
            auto* hint = child->GetComponent<Hint>();
            // Skipped hints get neither an index nor a pill, so the indices of the remaining ones
            // have no gaps.
            if (hint == nullptr || !hint->visible) continue;
            hint->Hide();
            hints.push_back(hint);
            if (progressPillTemplate && progressContainer != nullptr) {
                ProgressPill& pill = progressPillTemplate(*progressContainer);
                // The number of pills so far is this pill's index, which a click passes to
                // ShowHint.
                pill.i = static_cast<int>(progressPills.size());
                pill.SetAsCurrent(false);
                _pillClicks.push_back(pill.OnClick.Subscribe([this](int index) { ShowHint(index); }));
                progressPills.push_back(&pill);
            }
        }
    }
    // The scene's own text is read before ShowIntroText overwrites it. Reading it later would take
    // in the ending and add it a second time.
    if (introText.empty() && hintIntro != nullptr) {
        if (auto* intro = hintIntro->GetComponentInChildren<Render::TextRenderer>(true))
            introText = intro->GetText();
    }
    ShowIntroText();
    // The buttons of the step the panel opens at: none to press without hints.
    ShowHint(visibleHint);
}

void Hints::ShowIntroText()
{
    if (hintIntro == nullptr)
        return;
    auto* intro = hintIntro->GetComponentInChildren<Render::TextRenderer>(true);
    if (intro == nullptr)
        return;
    // With three hints, the intro is followed by a blank line and countLine formatted with "3";
    // without hints, noHintsLine takes its place.
    const std::string ending = Count() > 0 ? L10n::Format(countLine, std::to_string(Count())) : noHintsLine;
    intro->SetText(introText.empty() ? ending : introText + "\n\n" + ending);
}

void Hints::Retranslate()
{
    // Runs first so that the refresh below uses whatever texts it sets.
    if (retranslate)
        retranslate(*this);
    // Before Build there is nothing to refresh; Build will use the texts as they are then.
    if (!_built)
        return;
    ShowIntroText();
    for (Hint* hint : hints)
        hint->UpdateLabel();
    // Showing the same step again renews the label of the next button.
    ShowHint(visibleHint);
}

void Hints::OnEnable()
{
    _languageChanged = L10n::StringStore::Shared().OnTargetLanguageChanged().Subscribe([this] { Retranslate(); });
    // A change while the panel was closed shows when it opens.
    Retranslate();
}

void Hints::OnDisable() { _languageChanged.Unsubscribe(); }

// Index -1 stands for the intro, 0 and up for the hints. The first call also builds the panel.
void Hints::ShowHint(int i)
{
    Build();
    if (i < -1 || i >= Count()) return;
    // There may be no pills at all, when the template or container is not set, so a missing one
    // gives null.
    auto pill = [this](int index) -> ProgressPill* {
        return index >= 0 && index < static_cast<int>(progressPills.size()) ? progressPills[index] : nullptr;
    };
    // The old hint is hidden before the new one is shown, so asking for the current step again
    // leaves it visible.
    if (visibleHint >= 0) {
        hints[visibleHint]->Hide();
        if (auto* p = pill(visibleHint)) p->SetAsCurrent(false);
    }
    if (i >= 0) {
        hints[i]->Show();
        if (auto* p = pill(i)) p->SetAsCurrent(true);
    }
    if (hintIntro != nullptr) hintIntro->SetActive(i == -1);
    visibleHint = i;
    auto setNextText = [this](const std::string& text) {
        if (nextHintButtonText != nullptr) nextHintButtonText->SetText(text);
    };
    // With three hints the button reads the initial label at -1, the next label at 0 and the final
    // label at 1, and is hidden at 2.
    if (i == -1) setNextText(buttonInitialLabel);
    if (previousHintButton != nullptr) previousHintButton->SetActive(i != -1);
    if (visibleHint >= 0 && visibleHint < Count() - 2) setNextText(buttonNextLabel);
    // Must come after the initial label: with a single hint, -1 + 2 equals 1, so the final label
    // replaces it on the intro.
    if (visibleHint + 2 == Count()) setNextText(buttonFinalLabel);
    // Without hints, -1 + 1 equals 0 and the button is hidden on the intro too.
    if (nextHintButton != nullptr) nextHintButton->SetActive(visibleHint + 1 != Count());
}

void Hints::ShowNextHint()
{
    if (visibleHint + 1 < Count()) ShowHint(visibleHint + 1);
}

void Hints::ShowPreviousHint()
{
    // From hint 0 this returns to the intro at -1, and from there it does nothing.
    if (visibleHint >= 0) ShowHint(visibleHint - 1);
}

void Hints::Show()
{
    // Repeated calls neither replay the feedback nor raise OnShow again; Hide mirrors this.
    if (hintsVisible) return;
    hintsVisible = true;
    if (showFeedback != nullptr) showFeedback->Play();
    OnShow.Invoke();
}

void Hints::Hide()
{
    if (!hintsVisible) return;
    hintsVisible = false;
    if (hideFeedback != nullptr) hideFeedback->Play();
    OnHide.Invoke();
}

void Hints::Toggle() { hintsVisible ? Hide() : Show(); }

void Hints::InputToggle(const Input::CallbackContext& context)
{
    if (context.started()) Toggle();
}

} // namespace Brindlecove::UI
