// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/math.hpp"
#include "game/menu/cross_promotion/game_data.hpp"

namespace Brindlecove::Effects {
class EffectSequence;
}
namespace Brindlecove::L10n {
class LocalizedText;
}

namespace Brindlecove::MainMenu {

// One game of the more-games carousel: its cover, its button and where the
// button leads on the platform the game runs on.
class GameCover final : public Core::Component {
public:
    static constexpr std::string_view LabelWebsite = "UI_VISIT_WEBSITE";
    static constexpr std::string_view LabelWishlistSteam = "UI_WISHLIST_ON_STEAM";
    static constexpr std::string_view LabelSteam = "UI_GET_ON_STEAM";
    static constexpr std::string_view LabelGooglePlay = "UI_GET_ON_GOOGLE_PLAY";
    static constexpr std::string_view LabelAppStore = "UI_GET_ON_APP_STORE";
    static constexpr std::string_view LabelFreeSteam = "UI_GET_FREE_ON_STEAM";
    static constexpr std::string_view LabelFreeGooglePlay = "UI_GET_FREE_ON_GOOGLE_PLAY";
    static constexpr std::string_view LabelFreeAppStore = "UI_GET_FREE_ON_APP_STORE";

    // Settings.
    Game game = Game::Unknown;
    std::vector<GameData> _gamesData = BuiltInGamesData();
    // Moves the cover to _destinationDummy (a sibling of the cover).
    Core::Handle<Effects::EffectSequence> _moveFeedback;
    Core::Handle<Core::GameObject> _destinationDummy;
    Core::Handle<Core::GameObject> _websiteButton;

    // Steam when loaded, Google Play on Android, the App Store on iOS (each
    // when the row has it), otherwise the website; null without a row or entry.
    [[nodiscard]] const GameDataPlatform* GetPlatformData() const;
    // The chosen entry's label key; none (and an error log) without an entry.
    [[nodiscard]] std::optional<std::string> GetLabel() const;
    void OpenWebsite() const;

    // Slides the cover to `destination` (a position in its parent).
    void Move(Core::Vec2 destination);
    [[nodiscard]] Core::Vec2 GetPosition() const noexcept;
    [[nodiscard]] bool IsMoving() const noexcept;
    void SetWebsiteButtonVisibility(bool visible);

protected:
    void Awake() override;
    void OnEnable() override;

private:
    void ReportMissingData() const;
    Core::Vec2 _originalPosition{};
};

// The carousel: one cover at a time, slid by the next and previous buttons.
class MoreGames final : public Core::Component {
public:
    // Settings: covers left to right, and the three buttons.
    std::vector<Core::Handle<GameCover>> _gameCovers;
    Core::Handle<Core::GameObject> _nextButton;
    Core::Handle<Core::GameObject> _previousButton;
    Core::Handle<Core::GameObject> _backButton;

    void ShowNext();
    void ShowPrevious();
    // Only the cover right after the current one is shown (a click on the
    // peeking cover); any other does nothing.
    void TryShowGame(const GameCover& cover);
    [[nodiscard]] int CurrentGameIndex() const noexcept { return _currentGameIndex; }

protected:
    void OnEnable() override;

private:
    void Show(int next);
    void UpdateButtons();
    int _currentGameIndex = 0;
};

// Puts its cover's platform label on a translated text each time it is shown.
class ChangeButtonLabel final : public Core::Component {
public:
    Core::Handle<L10n::LocalizedText> _buttonLabel;
    Core::Handle<GameCover> _gameCover;

protected:
    void OnEnable() override;
};

} // namespace Brindlecove::MainMenu
