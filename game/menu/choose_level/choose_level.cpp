// SPDX-License-Identifier: MIT
#include "game/menu/choose_level/choose_level.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/core/game_object.hpp"
#include "engine/localization/string_store.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/render/text_renderer.hpp"
#include "game/matchmaker/matchmaker_commands.hpp"
#include "game/matchmaker/matchmaker_manager.hpp"
#include "game/flow/levels/save_manager.hpp"
#include "rooms/client/client.hpp"
#include "schema/lobby_state.hpp"

namespace Brindlecove::MainMenu {

using Matchmaker::MatchmakerManager;

// Lets a player pick the lobby's starting level and shows the current pick. When the modal is
// enabled, saved progress decides which buttons are offered, how tall the card is and which level
// is sent to the lobby first; a button click sends another. The pick itself lives in the lobby
// state: the modal reads it back on each update to place the selection mark, and the indicator
// label reads it on enable and on state, reconnect and language events. A save point without its
// own case here starts at the first intro.
LoadableLevel ChooseLevelModalHandler::StartingLevelFor(SavePoint savePoint) noexcept
{
    switch (savePoint) {
    case SavePoint::Cutscene2: return LoadableLevel::Cutscene2;
    case SavePoint::Cutscene3: return LoadableLevel::Cutscene3;
    case SavePoint::Cutscene4: return LoadableLevel::Cutscene4;
    case SavePoint::Cutscene5: return LoadableLevel::Cutscene5;
    default: return LoadableLevel::Cutscene1Intro;
    }
}

// The order matters: OnEnable uses a save point's number as an index into this array. Entries can
// be null, so callers check each one.
std::array<Core::GameObject*, 5> ChooseLevelModalHandler::Buttons() const noexcept
{
    return {level1Button.Get(), level2Button.Get(), level3Button.Get(), level4Button.Get(), level5Button.Get()};
}

void ChooseLevelModalHandler::Open()
{
    if (Core::GameObject* root = parent.Get())
        root->SetActive(true);
}

void ChooseLevelModalHandler::Close()
{
    if (Core::GameObject* root = parent.Get())
        root->SetActive(false);
}

void ChooseLevelModalHandler::ChooseStartingLevel(LoadableLevel level)
{
    // The modal closes without waiting for the command's outcome; the selection mark and the label
    // change only once the lobby state does.
    auto sent = Network::MatchmakerCommands::SetStartingLevelCommand(level);
    (void)sent;
    Close();
}

void ChooseLevelModalHandler::OnEnable()
{
    const int reached = static_cast<int>(SaveManager::GetReachedSavePoint());
    const auto buttons = Buttons();
    // All buttons are switched on first, because an earlier opening with less progress may have
    // hidden some that are offered now.
    for (Core::GameObject* button : buttons)
        if (button != nullptr)
            button->SetActive(true);
    // With reached at 1, indexes 2 to 4 are hidden and levels 1 and 2 stay. At 4 or above the loop
    // hides nothing.
    for (int i = reached + 1; i < static_cast<int>(buttons.size()); ++i)
        if (buttons[static_cast<std::size_t>(i)] != nullptr)
            buttons[static_cast<std::size_t>(i)]->SetActive(false);
    // The panel ends under the last level offered: a player who reached
    // only the first level sees one button on a small card, not on a tall
    // empty one.
    if (Core::GameObject* card = panel.Get()) {
        // The clamp keeps the card between one and five buttons tall, whatever number the save
        // point has.
        const int offered = std::clamp(reached + 1, 1, static_cast<int>(buttons.size()));
        // One offered level gives a bottom of 2.1 - 0.95 = 1.15, so the card is 2.85 tall and
        // centred at 2.575. Five give 2.1 - 4.2 - 0.95 = -3.05, so it is 7.05 tall and centred at
        // 0.475. The top edge stays at PanelTop in both cases, provided the sprite is drawn around
        // its centre.
        const float bottom = FirstButtonY - ButtonStep * static_cast<float>(offered - 1) - 0.95f;
        auto& transform = card->GetTransform();
        transform.SetLocalPosition({0.0f, (PanelTop + bottom) / 2.0f});
        // Only the height changes; the width is kept, and a sprite without an explicit size is
        // left as it is.
        if (auto* sprite = card->GetComponent<Render::SpriteRenderer>(); sprite != nullptr && sprite->size)
            sprite->size = Core::Vec2{sprite->size->x, PanelTop - bottom};
    }
    // Sent on every enable, so opening the modal again replaces an earlier pick with the furthest
    // level.
    auto sent = Network::MatchmakerCommands::SetStartingLevelCommand(StartingLevelFor(static_cast<SavePoint>(reached)));
    (void)sent;
    // Sets the marks at once instead of leaving those of the last opening until the next update.
    Update(0.0f);
}

Core::GameObject* ChooseLevelModalHandler::SelectedButton() const
{
    const Schema::LobbyState* state = MatchmakerManager::IsInLobby() ? MatchmakerManager::State() : nullptr;
    if (state == nullptr)
        return nullptr;
    const auto level = ParseLoadableLevel(state->startingLevel().value_or(""));
    if (!level)
        return nullptr;
    // Hidden buttons are skipped, so a lobby level beyond this device's progress gets no mark.
    for (Core::GameObject* button : Buttons())
        if (button != nullptr && button->ActiveSelf())
            if (auto* handler = button->GetComponent<ChooseLevelButtonHandler>(); handler != nullptr && handler->level == *level)
                return button;
    return nullptr;
}

void ChooseLevelModalHandler::Update(float)
{
    Core::GameObject* selected = SelectedButton();
    // A null selection matches no button and so clears all marks. SetActive is called only where a
    // mark has to change, as this runs on every update.
    for (Core::GameObject* button : Buttons())
        if (button != nullptr)
            if (Core::GameObject* mark = button->FindChild("Selected"))
                if (mark->ActiveSelf() != (button == selected))
                    mark->SetActive(button == selected);
}

void ChooseLevelButtonHandler::OnPointerClick(const Input::PointerEventData&)
{
    if (ChooseLevelModalHandler* modal = modalHandler.Get())
        modal->ChooseStartingLevel(level);
}

int ChooseLevelIndicatorManager::LevelNumberFor(std::string_view startingLevel) noexcept
{
    const auto level = ParseLoadableLevel(startingLevel);
    if (!level)
        return 1;
    switch (*level) {
    case LoadableLevel::Cutscene2: return 2;
    case LoadableLevel::Cutscene3: return 3;
    case LoadableLevel::Cutscene4: return 4;
    case LoadableLevel::Cutscene5: return 5;
    default: return 1;
    }
}

std::string_view ChooseLevelIndicatorManager::LabelFor(std::string_view startingLevel) noexcept
{
    static constexpr std::string_view Labels[] = {"Level 1", "Level 2", "Level 3", "Level 4", "Level 5"};
    // LevelNumberFor stays within 1 to 5, so the index stays within 0 to 4. The returned view
    // points at static text and remains valid after the argument is gone.
    return Labels[LevelNumberFor(startingLevel) - 1];
}

std::string ChooseLevelIndicatorManager::ShownLabelFor(std::string_view startingLevel)
{
    const auto& store = L10n::StringStore::Shared();
    // Without the translated entry the fixed English label is shown.
    if (!store.HasKey("Main", "UI_LEVEL"))
        return std::string(LabelFor(startingLevel));
    return store.Format("Main", "UI_LEVEL", std::to_string(LevelNumberFor(startingLevel)));
}

void ChooseLevelIndicatorManager::OnEnable()
{
    // Subscribed before the lobby check, so the label follows the language outside a lobby too.
    _languageChanged = L10n::StringStore::Shared().OnTargetLanguageChanged().Subscribe([this] { UpdateLabel(); });
    if (!MatchmakerManager::IsInLobby()) {
        UpdateLabel();
        return;
    }
    SubscribeLobbyState();
    _onReconnect = MatchmakerManager::OnReconnect().Subscribe([this] {
        if (!MatchmakerManager::IsInLobby())
            return;
        // The state listener is attached anew after a reconnect, to the room that is current then;
        // the label is refreshed to catch what changed in between.
        SubscribeLobbyState();
        UpdateLabel();
    });
    UpdateLabel();
}

void ChooseLevelIndicatorManager::OnDisable()
{
    _onReconnect.Unsubscribe();
    _languageChanged.Unsubscribe();
    // The listener captures this component, so it has to be detached here. Emptying the member
    // first means each detach runs once, even if OnDisable is called again.
    if (auto detach = std::exchange(_stateDetach, {}))
        detach();
}

void ChooseLevelIndicatorManager::SubscribeLobbyState()
{
    // Dropping the previous listener first keeps repeated calls from leaving two active. If there
    // is no lobby, the member simply stays empty.
    if (auto detach = std::exchange(_stateDetach, {}))
        detach();
    Rooms::Room* lobby = MatchmakerManager::Lobby();
    if (lobby == nullptr)
        return;
    _stateDetach = lobby->OnStateChange([this](Rooms::SyncRoot&, bool) { UpdateLabel(); }).Release();
}

void ChooseLevelIndicatorManager::UpdateLabel()
{
    const Schema::LobbyState* state = MatchmakerManager::IsInLobby() ? MatchmakerManager::State() : nullptr;
    const std::string startingLevel = state != nullptr ? std::string(state->startingLevel().value_or("")) : std::string();
    // Set even without a text element; the view refers to the static labels, not to the local
    // string above.
    _label = LabelFor(startingLevel);
    if (Render::TextRenderer* label = text.Get())
        label->SetText(ShownLabelFor(startingLevel));
}

} // namespace Brindlecove::MainMenu
