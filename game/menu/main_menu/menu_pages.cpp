// SPDX-License-Identifier: MIT
#include "game/menu/main_menu/menu_pages.hpp"

#include "engine/core/game_object.hpp"
#include "engine/effects/effect_sequence.hpp"
#include "game/matchmaker/matchmaker_manager.hpp"
#include "game/menu/main_menu/main_menu_handler.hpp"
#include "game/services/clipboard.hpp"
#include "game/services/logger.hpp"
#include "game/services/sequence_runner.hpp"
#include "rooms/client/client.hpp"

namespace Brindlecove::MainMenu {

namespace {

// Drives the co-op pages, the credits and the button that copies the lobby code.
// PlayCoopController gathers its Step pages in Awake, and ChangePage hides one, waits, shows the
// next and only then moves `step`. A Step plays its feedback at once but goes inactive later,
// through a sequence on SequenceRunner that checks a shared counter. Credits works in the same
// delayed way, invoking OnClose after the fade-out.
void Play(const Core::Handle<Effects::EffectSequence>& feedback)
{
    if (auto* sequence = feedback.Get())
        sequence->Play();
}

void SetActive(const Core::Handle<Core::GameObject>& object, bool active)
{
    if (auto* o = object.Get())
        o->SetActive(active);
}

// Deactivates the page later unless it was shown again meanwhile (the token moved on).
Core::Sequence DeactivateLater(Core::Handle<Core::GameObject> page, std::shared_ptr<int> token, int expected)
{
    co_await Core::WaitSeconds{Step::HideDelaySeconds};
    // The sequence shares ownership of the counter, so reading it is valid even if the page was
    // destroyed during the wait.
    if (*token == expected)
        if (auto* o = page.Get())
            o->SetActive(false);
}

} // namespace

void Step::Show(bool incremental)
{
    ++*_hideToken;
    GetGameObject().SetActive(true);
    Play(incremental ? onShowIncrementalFeedback : onShowDecrementalFeedback);
}

void Step::Hide(bool incremental)
{
    Play(incremental ? onHideIncrementalFeedback : onHideDecrementalFeedback);
    // If this moves the counter from 4 to 5 and Show then makes it 6, the waiting sequence still
    // expects 5 and leaves the page on.
    const int expected = ++*_hideToken;
    // The page itself goes inactive, so the delay runs on the runner that outlives it.
    if (SequenceRunner* runner = SequenceRunner::Instance()) {
        runner->Run(DeactivateLater(GetGameObject().GetHandle(), _hideToken, expected));
    } else {
        // With no runner to carry the delay the page goes off at once, without waiting for its
        // feedback.
        GetGameObject().SetActive(false);
    }
}

void PlayCoopController::Awake()
{
    steps.clear();
    if (auto* container = stepsContainer.Get())
        for (Step* page : container->GetComponentsInChildren<Step>(true))
            steps.emplace_back(page);
    for (auto& page : steps)
        if (auto* p = page.Get())
            p->GetGameObject().SetActive(false);
}

void PlayCoopController::OnEnable()
{
    // `step` is not reset here, so the controller reopens on the page where it was left. The
    // bounds test covers a container without pages.
    if (step >= 0 && step < static_cast<int>(steps.size()))
        if (auto* page = steps[static_cast<std::size_t>(step)].Get())
            page->Show(true);
    ShowButtons(true, step + 1 < static_cast<int>(steps.size()));
}

void PlayCoopController::ShowButtons(bool back, bool next)
{
    SetActive(backButton, back);
    SetActive(nextButton, next);
}

void PlayCoopController::Next()
{
    // With three pages, step 2 gives 3 >= 3 and stops here. Calls during a page change are
    // dropped, since `step` still names the old page.
    if (_change.IsRunning() || step + 1 >= static_cast<int>(steps.size()))
        return;
    _change = StartSequence(ChangePage(step, step + 1, true));
}

void PlayCoopController::Back()
{
    if (_change.IsRunning())
        return;
    // Back on the first page leaves for the main menu, so ChangePage is not asked for page -1.
    if (step == 0) {
        if (auto* menu = mainMenuHandler.Get())
            menu->GoToMainMenu();
        ShowButtons(true, true);
        return;
    }
    _change = StartSequence(ChangePage(step, step - 1, false));
}

Core::Sequence PlayCoopController::ChangePage(int from, int to, bool incremental)
{
    // Both buttons stay hidden until the new page is shown.
    ShowButtons(false, false);
    if (auto* page = steps[static_cast<std::size_t>(from)].Get())
        page->Hide(incremental);
    co_await Core::WaitSeconds{PageChangeSeconds};
    if (auto* page = steps[static_cast<std::size_t>(to)].Get())
        page->Show(incremental);
    step = to;
    // Uses the new `step`: arriving forward at the last of three pages, 3 < 3 hides the next
    // button. After going back there is a later page, so no test is needed.
    ShowButtons(true, incremental ? step + 1 < static_cast<int>(steps.size()) : true);
}

void Credits::OnEnable() { Play(onFadeInFeedback); }

void Credits::Close()
{
    // A repeated call during the fade neither restarts it nor invokes OnClose a second time.
    if (_closing.IsRunning())
        return;
    _closing = StartSequence(RunClose());
}

Core::Sequence Credits::RunClose()
{
    Play(onFadeOutFeedback);
    co_await Core::WaitSeconds{CloseDelaySeconds};
    OnClose.Invoke();
}

void CopyToClipboardButton::OnClick()
{
    try {
        Rooms::Room* lobby = Matchmaker::MatchmakerManager::Lobby();
        if (lobby == nullptr)
            throw std::runtime_error("not in a lobby");
        if (!Utils::Clipboard::CopyToClipboard(lobby->RoomId()))
            throw std::runtime_error("the system clipboard refused the text");
        // Reached only when the clipboard took the code; both failures above jump to the log, so
        // the player gets no false confirmation.
        Play(copyFeedback);
    } catch (const std::exception& error) {
        Logger::Exception("Failed to copy to clipboard", error, ExceptionSeverity::Error);
    }
}

void CopyToClipboardButton::OnPointerClick(const Input::PointerEventData&) { OnClick(); }

} // namespace Brindlecove::MainMenu
