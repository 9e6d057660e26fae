// SPDX-License-Identifier: MIT
#include "game/menu/options/screens.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "game/menu/cross_promotion/rate_my_app.hpp"
#include "game/services/achievements/mobile_game_services.hpp"
#include "game/services/achievements/steam.hpp"

namespace Brindlecove::MainMenu {

// Creates the menu's long-lived services, each group only while its class reports no instance, so
// returning to the menu adds no duplicates. The mobile and Steam objects are made together under
// one check, and the review manager has its own.
void BuildMenuServices(Core::Scene& scene)
{
    if (MobileGameServices::Instance() == nullptr) {
        auto& services = scene.CreateObject("GameServices");
        services.AddComponent<MobileGameServices>();
        // Steam has no check of its own: it is created exactly when the mobile services are.
        auto& steam = scene.CreateObject("Steam");
        steam.AddComponent<DontDestroySteamOnLoad>();
        auto& manager = steam.AddComponent<SteamManager>();
        manager.steamAchievements = &steam.AddComponent<SteamAchievements>();
        // Sign-in happens once per run, whatever scene comes next.
        services.KeepAlive();
    }
    if (RateMyAppManager::Instance() == nullptr)
        scene.CreateObject("RateMyAppManager").AddComponent<RateMyAppManager>();
}

} // namespace Brindlecove::MainMenu
