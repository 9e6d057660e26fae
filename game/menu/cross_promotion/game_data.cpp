// SPDX-License-Identifier: MIT
#include "game/menu/cross_promotion/game_data.hpp"

#include "game/menu/cross_promotion/game_cover.hpp"

namespace Brindlecove::MainMenu {
namespace {

// Works byte by byte, so a multi-byte UTF-8 character becomes several escapes: a space gives %20
// and é gives %C3%A9.
std::string Encode(std::string_view value)
{
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : value) {
        // Plain char may be signed; without the cast a byte above 0x7F could shift to a negative
        // index into Hex.
        const auto c = static_cast<unsigned char>(ch);
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '_' || c == '.' || c == '~';
        if (unreserved) {
            out += ch;
        } else {
            out += '%';
            out += Hex[c >> 4];
            out += Hex[c & 0x0F];
        }
    }
    return out;
}

GameDataPlatform Entry(const std::string& link, std::string_view label, const CrossPromotionLinks& links)
{
    return {WithCampaign(link, links), std::string(label)};
}

} // namespace

// The default also catches a number cast to Game that matches no enumerator, so callers get a
// printable name in any case.
std::string_view ToName(Game game) noexcept
{
    switch (game) {
    case Game::Quaywick: return "Quaywick";
    case Game::Lanternmoss: return "Lanternmoss";
    case Game::Fernhollow: return "Fernhollow";
    default: return "Unknown";
    }
}

// An empty link stays empty rather than turning into a bare query string.
std::string WithCampaign(std::string_view link, const CrossPromotionLinks& links)
{
    std::string out(link);
    if (out.empty())
        return out;
    // "page" continues as "page?utm_source=" while "page?x=1" continues as "page?x=1&utm_source=".
    out += out.find('?') == std::string::npos ? '?' : '&';
    out += "utm_source=" + Encode(links.utm_source);
    out += "&utm_medium=" + Encode(links.utm_medium);
    out += "&utm_campaign=" + Encode(links.utm_campaign);
    return out;
}

std::vector<GameData> BuiltInGamesData(const CrossPromotionLinks& l)
{
    using C = GameCover;
    // Rows are looked up by game, so their order does not affect GetPlatformData. Lanternmoss has
    // its website in both mobile entries, so phones get the website label there as well. Each row
    // fills all four entries, in the order Default, Steam, GooglePlay, AppStore.
    return {
        {Game::Fernhollow, Entry(l.fernhollowWebsite, C::LabelWebsite, l), Entry(l.fernhollowSteam, C::LabelFreeSteam, l),
         Entry(l.fernhollowGooglePlay, C::LabelFreeGooglePlay, l), Entry(l.fernhollowAppStore, C::LabelFreeAppStore, l)},
        {Game::Quaywick, Entry(l.quaywickWebsite, C::LabelWebsite, l), Entry(l.quaywickSteam, C::LabelSteam, l),
         Entry(l.quaywickGooglePlay, C::LabelGooglePlay, l), Entry(l.quaywickAppStore, C::LabelAppStore, l)},
        {Game::Lanternmoss, Entry(l.lanternmossWebsite, C::LabelWebsite, l),
         Entry(l.lanternmossSteam, C::LabelWishlistSteam, l), Entry(l.lanternmossWebsite, C::LabelWebsite, l),
         Entry(l.lanternmossWebsite, C::LabelWebsite, l)},
    };
}

} // namespace Brindlecove::MainMenu
