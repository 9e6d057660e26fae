// SPDX-License-Identifier: MIT
#include "game/services/achievements/mobile_game_services.hpp"

#include <stdexcept>

#include "game/flow/player/player.hpp"
#include "game/menu/modals/modal_manager.hpp"
#include "game/services/achievements/steam.hpp"
#include "game/services/log_data.hpp"
#include "game/services/logger.hpp"

namespace Brindlecove {
namespace {

// Signs the player in to the platform's game services and reports achievement progress to them.
// Start() asks the kit to authenticate, and the answer arrives through the event subscribed to in
// OnEnable, where OnAuthStatusChanged sets the static isAuthenticated that gates the achievement
// calls and GetDisplayName. Achievements::UnlockAchievement passes its key on to the single
// MobileGameServices instance. The outcome of a report comes back in a callback.
LogData KeyData(AchievementKey key) { return LogData::Record({{"key", ToName(key)}}); }

LogData PlayerData(const GameServicesPlayer& player)
{
    return LogData::Record({{"alias", player.alias},
                            {"displayName", player.displayName},
                            {"id", player.id},
                            {"authenticated", player.authenticated}});
}

} // namespace

// Looked up anew on each call, while the sign-in subscription stays with the kit found in
// OnEnable, so `kit` has to be set before the component is enabled.
IGameServicesKit& MobileGameServices::Kit() const
{
    return kit != nullptr ? *kit : static_cast<IGameServicesKit&>(LocalGameServicesKit::Shared());
}

void MobileGameServices::ResetForTests() noexcept
{
    isAuthenticated = false;
    localplayer.reset();
}

void MobileGameServices::OnInstanceAwake()
{
    // Both sources capture nothing and call static functions, so they stay usable after this
    // instance is gone.
    Player::SetNameSources([]() -> std::optional<std::string> { return SteamManager::UserName(); },
                           [] { return GetDisplayName(); });
}

void MobileGameServices::OnEnable()
{
    // A second copy is on its way out and must not hear the sign-in twice.
    if (!IsInstance())
        return;
    _authChange = Kit().OnAuthStatusChange().Subscribe([this](const AuthStatusChange& change) { OnAuthStatusChanged(change); });
}

void MobileGameServices::OnDisable() { _authChange.Unsubscribe(); }

void MobileGameServices::Start()
{
    if (!IsInstance())
        return;
    // The flag is static, so a sign-in made through an earlier instance still counts and no second
    // request goes out.
    if (isAuthenticated) {
        Logger::Info("User already authenticated in the GameServices");
        return;
    }
    if (Kit().IsAvailable())
        Kit().Authenticate();
    else
        Logger::Info("GameServices not available");
}

void MobileGameServices::OnAuthStatusChanged(const AuthStatusChange& change)
{
    // An error leaves isAuthenticated and localplayer as they were, so an earlier sign-in stays in
    // force.
    if (change.error) {
        Logger::Error("Failed login with error", LogData(*change.error), false);
        return;
    }
    LogData::Fields fields{{"status", change.status == AuthStatus::Authenticated ? "Authenticated" : "NotAuthenticated"}};
    if (change.player)
        fields.emplace_back("player", PlayerData(*change.player));
    Logger::Info("Received auth status change event", LogData::Record(std::move(fields)), false);
    // Only an authenticated status that carries a player changes the state; a later
    // NotAuthenticated event is logged and isAuthenticated stays true.
    if (change.status != AuthStatus::Authenticated || !change.player)
        return;
    isAuthenticated = true;
    localplayer = change.player;
    Logger::Info("Gameservices logged in player", PlayerData(*change.player), false);
}

void MobileGameServices::UnlockAchievement(AchievementKey key)
{
    Logger::Info("Unlocking achievement on mobile", KeyData(key), false);
    if (!isAuthenticated) {
        Logger::Warn("Not authenticated, can't unlock achievement");
        return;
    }
    // The callback takes the key by value and uses nothing of this object, so it may run after
    // this call has returned.
    Kit().ReportProgress(GetAchievementId(key), 100.0, [key](bool success, const std::string& error) {
        if (success) {
            Logger::Info("Achievement unlocked", KeyData(key), false);
            return;
        }
        Logger::Error("Failed unlocking achievement", LogData(error), false);
        UI::ModalManager::Alert("Failed unlocking achievement");
    });
}

void MobileGameServices::ClearAchievement(AchievementKey key)
{
    Logger::Info("Clearing achievement on mobile", KeyData(key), false);
    if (!isAuthenticated) {
        Logger::Warn("Not authenticated, can't clear achievement");
        return;
    }
    Kit().ReportProgress(GetAchievementId(key), 0.0, [key](bool success, const std::string& error) {
        if (success)
            Logger::Info("Achievement cleared", KeyData(key), false);
        else
            Logger::Error("Failed clearing achievement", LogData(error), false);
    });
}

std::optional<std::string> MobileGameServices::GetDisplayName()
{
    if (!isAuthenticated)
        return std::string();
    try {
        // Being static, this finds the kit through the instance and falls back to the shared local
        // kit when there is none.
        const MobileGameServices* services = Instance();
        const IGameServicesKit& source = services != nullptr ? services->Kit() : LocalGameServicesKit::Shared();
        const GameServicesPlayer* player = source.LocalPlayer();
        // The kit's player is asked for its own state because isAuthenticated does not go back to
        // false when the status changes.
        if (player != nullptr && player->authenticated)
            return player->displayName;
        return std::string();
    } catch (const std::exception& error) {
        Logger::Exception("Failed getting the player name", error, ExceptionSeverity::Warn);
        return std::nullopt;
    }
}

void MobileGameServices::ShowAchievements()
{
    if (!isAuthenticated)
        return;
    Kit().ShowAchievementsView([](const std::string& result, const std::string& error) {
        Logger::Info("Achievements view closed", LogData::Record({{"result", result}, {"error", error}}), false);
    });
}

void Achievements::UnlockAchievement(AchievementKey key)
{
    Logger::Info("Unlocking achievement", KeyData(key), false);
    try {
        MobileGameServices* services = MobileGameServices::Instance();
        // Thrown to be caught below, so a missing instance and an exception from the unlock end in
        // the same warning and the caller sees neither.
        if (services == nullptr)
            throw std::runtime_error("MobileGameServices instance is not available");
        services->UnlockAchievement(key);
    } catch (const std::exception& error) {
        Logger::Exception("Unlocking achievement failed", error, ExceptionSeverity::Warn);
    }
}

bool Achievements::IsAchievementUnlocked(AchievementKey) noexcept { return false; }

void Achievements::ClearAchievement(AchievementKey key) { Logger::Info("Clearing achievement", KeyData(key), false); }

void Achievements::ClearAllAchievements() { Logger::Info("Clearing all achievements"); }

} // namespace Brindlecove
