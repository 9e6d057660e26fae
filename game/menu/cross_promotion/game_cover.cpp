// SPDX-License-Identifier: MIT
#include "game/menu/cross_promotion/game_cover.hpp"

#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/effects/effect_sequence.hpp"
#include "engine/localization/localized_text.hpp"
#include "game/menu/cross_promotion/links.hpp"
#include "game/services/achievements/steam.hpp"
#include "game/services/log_data.hpp"
#include "game/services/logger.hpp"
#include "game/services/platform_visibility.hpp"

namespace Brindlecove::MainMenu {

// The first row for this game decides alone; later rows for the same game are not consulted. The
// result points into _gamesData, so it must not be kept across a change to that vector.
const GameDataPlatform* GameCover::GetPlatformData() const
{
    for (const GameData& row : _gamesData) {
        if (row.game != game)
            continue;
        const BuildPlatform platform = CurrentBuildPlatform();
        // Steam is tested before the build platform, so a loaded Steam wins wherever the row has a
        // Steam entry.
        if (SteamManager::IsSteamLoaded() && row.Steam)
            return &*row.Steam;
        if (platform == BuildPlatform::Android && row.GooglePlay)
            return &*row.GooglePlay;
        if (platform == BuildPlatform::IOS && row.AppStore)
            return &*row.AppStore;
        // Also reached when the platform's own entry is absent: an Android build whose row lacks
        // GooglePlay gets the website.
        return row.Default ? &*row.Default : nullptr;
    }
    return nullptr;
}

void GameCover::ReportMissingData() const
{
    Logger::Error("No platform data found for game ", LogData::Record({{"game", ToName(game)}}), false);
}

std::optional<std::string> GameCover::GetLabel() const
{
    if (const GameDataPlatform* data = GetPlatformData())
        return data->Label;
    ReportMissingData();
    return std::nullopt;
}

void GameCover::OpenWebsite() const
{
    if (const GameDataPlatform* data = GetPlatformData()) {
        OpenAddress(data->Link);
        return;
    }
    ReportMissingData();
}

// The place set before waking becomes the cover's home, to which OnEnable returns it.
void GameCover::Awake() { _originalPosition = GetTransform().LocalPosition(); }

void GameCover::OnEnable()
{
    // A slide still playing would carry the cover away from the place restored below, so it is
    // stopped first.
    if (Effects::EffectSequence* feedback = _moveFeedback.Get())
        feedback->Stop();
    GetTransform().SetLocalPosition(_originalPosition);
}

void GameCover::Move(Core::Vec2 destination)
{
    Core::GameObject* dummy = _destinationDummy.Get();
    Effects::EffectSequence* feedback = _moveFeedback.Get();
    if (dummy == nullptr || feedback == nullptr) {
        // Without its slide the cover jumps there.
        GetTransform().SetLocalPosition(destination);
        return;
    }
    // The dummy has to stand at the goal before the slide starts, because the slide heads for the
    // dummy. As a sibling it shares the cover's local space, so the same coordinates fit both.
    dummy->GetTransform().SetLocalPosition(destination);
    feedback->Play();
}

Core::Vec2 GameCover::GetPosition() const noexcept { return GetTransform().LocalPosition(); }

// A cover without a slide effect jumps in Move, so it counts as never moving and does not hold up
// the carousel.
bool GameCover::IsMoving() const noexcept
{
    const Effects::EffectSequence* feedback = _moveFeedback.Get();
    return feedback != nullptr && feedback->IsPlaying();
}

void GameCover::SetWebsiteButtonVisibility(bool visible)
{
    if (Core::GameObject* button = _websiteButton.Get())
        button->SetActive(visible);
}

void MoreGames::OnEnable()
{
    // The covers go back to their places each time the screen opens, so the
    // carousel starts again at the first one.
    _currentGameIndex = 0;
    for (std::size_t i = 0; i < _gameCovers.size(); ++i)
        if (GameCover* cover = _gameCovers[i].Get())
            cover->SetWebsiteButtonVisibility(i == 0);
    UpdateButtons();
}

// ShowNext on the last cover asks for count and ShowPrevious on the first asks for -1; the range
// check turns both into no-ops. It also protects the indexing below when there are no covers.
void MoreGames::Show(int next)
{
    const int count = static_cast<int>(_gameCovers.size());
    if (next < 0 || next >= count || next == _currentGameIndex)
        return;
    GameCover* current = _gameCovers[static_cast<std::size_t>(_currentGameIndex)].Get();
    GameCover* target = _gameCovers[static_cast<std::size_t>(next)].Get();
    if (current == nullptr || target == nullptr)
        return;
    // A press during a slide is dropped as a whole: checking every cover
    // before moving any keeps a half-finished slide from shifting some covers.
    for (const auto& handle : _gameCovers)
        if (const GameCover* cover = handle.Get(); cover != nullptr && cover->IsMoving())
            return;
    // The step comes from the covers' present places, so no spacing is stored here. With the
    // current cover at 0 and the next at 6.5, the step is -6.5: the next lands at 0 and the
    // current at -6.5. Going back adds 6.5 instead.
    const float width = std::fabs(current->GetPosition().x - target->GetPosition().x);
    const float step = next > _currentGameIndex ? -width : width;
    for (const auto& handle : _gameCovers)
        if (GameCover* cover = handle.Get())
            cover->Move({cover->GetPosition().x + step, cover->GetPosition().y});
    // The website button and the index change as the slide starts, not when it ends, so
    // CurrentGameIndex already names the arriving cover during the slide.
    current->SetWebsiteButtonVisibility(false);
    target->SetWebsiteButtonVisibility(true);
    _currentGameIndex = next;
    UpdateButtons();
}

void MoreGames::ShowNext() { Show(_currentGameIndex + 1); }

void MoreGames::ShowPrevious() { Show(_currentGameIndex - 1); }

// The cover is recognised by its address, not by its game. On the last cover the index equals the
// size, and the range check stops the lookup.
void MoreGames::TryShowGame(const GameCover& cover)
{
    const auto next = static_cast<std::size_t>(_currentGameIndex + 1);
    if (next < _gameCovers.size() && _gameCovers[next].Get() == &cover)
        ShowNext();
}

// With three covers, index 0 shows back and next, 1 shows next and previous, 2 shows previous
// alone. Back and previous are never switched on together, which lets them share one spot.
void MoreGames::UpdateButtons()
{
    const int count = static_cast<int>(_gameCovers.size());
    if (Core::GameObject* back = _backButton.Get())
        back->SetActive(_currentGameIndex == 0);
    if (Core::GameObject* nextButton = _nextButton.Get())
        nextButton->SetActive(_currentGameIndex + 1 < count);
    if (Core::GameObject* previous = _previousButton.Get())
        previous->SetActive(_currentGameIndex > 0);
}

void ChangeButtonLabel::OnEnable()
{
    const GameCover* cover = _gameCover.Get();
    L10n::LocalizedText* label = _buttonLabel.Get();
    if (cover == nullptr || label == nullptr)
        return;
    // Without an entry the label keeps the key it had; GetLabel has already logged the error.
    if (auto key = cover->GetLabel())
        label->SetKey(*key);
}

} // namespace Brindlecove::MainMenu
