// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Brindlecove::MainMenu {

enum class Game : int { Unknown = 0, Quaywick = 1, Lanternmoss = 2, Fernhollow = 3 };

[[nodiscard]] std::string_view ToName(Game game) noexcept;

// One platform's button of a cover: where it leads and its label key.
struct GameDataPlatform {
    std::string Link;
    std::string Label;
};

struct GameData {
    Game game = Game::Unknown;
    std::optional<GameDataPlatform> Default;
    std::optional<GameDataPlatform> Steam;
    std::optional<GameDataPlatform> GooglePlay;
    std::optional<GameDataPlatform> AppStore;
};

// The addresses behind the covers (settings). No store page of ours is
// published yet, so the defaults are placeholders on the reserved .example
// domain; a release sets the real pages here.
struct CrossPromotionLinks {
    std::string fernhollowWebsite = "https://fernhollow.example/";
    std::string fernhollowSteam = "https://store.example/fernhollow/steam";
    std::string fernhollowGooglePlay = "https://store.example/fernhollow/google-play";
    std::string fernhollowAppStore = "https://store.example/fernhollow/app-store";
    std::string quaywickWebsite = "https://quaywick.example/";
    std::string quaywickSteam = "https://store.example/quaywick/steam";
    std::string quaywickGooglePlay = "https://store.example/quaywick/google-play";
    std::string quaywickAppStore = "https://store.example/quaywick/app-store";
    std::string lanternmossWebsite = "https://lanternmoss.example/";
    std::string lanternmossSteam = "https://store.example/lanternmoss/steam";
    // Campaign parameters added to every link.
    std::string utm_source = "lanternmoss";
    std::string utm_medium = "game";
    std::string utm_campaign = "more-games";
};

// `link` with utm_source, utm_medium and utm_campaign appended (values
// percent-encoded; '&' when the link already has a query).
[[nodiscard]] std::string WithCampaign(std::string_view link, const CrossPromotionLinks& links);

// The game table of every cover: Fernhollow, Quaywick, Lanternmoss, in that order.
[[nodiscard]] std::vector<GameData> BuiltInGamesData(const CrossPromotionLinks& links = {});

} // namespace Brindlecove::MainMenu
