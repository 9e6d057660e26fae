// SPDX-License-Identifier: MIT
#include "game/services/achievements/steam.hpp"

#include "engine/core/game_object.hpp"

namespace Brindlecove {

// Answers from the one SteamManager instance whether Steam is loaded and under which user name,
// and keeps the DontDestroySteamOnLoad object alive when it wakes.
bool SteamManager::IsSteamLoaded() noexcept
{
    const SteamManager* manager = Instance();
    return manager != nullptr && manager->isSteamLoaded;
}

std::optional<std::string> SteamManager::UserName()
{
    // IsSteamLoaded() also rules out a null Instance(), so it has to be tested first.
    if (!IsSteamLoaded() || Instance()->username.empty())
        return std::nullopt;
    return Instance()->username;
}

void DontDestroySteamOnLoad::OnInstanceAwake() { GetGameObject().KeepAlive(); }

} // namespace Brindlecove
