// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>

#include "engine/core/single_instance.hpp"
#include "game/services/achievements/achievement_key.hpp"

namespace Brindlecove {

class SteamAchievements;

// The Steam side of the services. This build ships no Steam runtime, so it
// never loads: isSteamLoaded stays false, the player's name and the
// achievements go to the game services instead, and the calls below do nothing.
class SteamManager final : public Core::SingleInstance<SteamManager> {
public:
    [[nodiscard]] static SteamManager* instance() noexcept { return Instance(); }
    // True only when an instance exists and Steam loaded.
    [[nodiscard]] static bool IsSteamLoaded() noexcept;
    // The Steam user name when Steam loaded, else none.
    [[nodiscard]] static std::optional<std::string> UserName();

    bool isSteamLoaded = false;
    std::string username;
    SteamAchievements* steamAchievements = nullptr;

    void OnSteamInitialized() {}
};

class SteamAchievements final : public Core::SingleInstance<SteamAchievements> {
public:
    void InitializeAchievements() {}
    [[nodiscard]] bool IsUnlocked(AchievementKey) const noexcept { return false; }
    void UnlockAchievement(AchievementKey) {}
    void ClearAchievement(AchievementKey) {}
    void ClearAllAchievements() {}
};

// Keeps the Steam objects alive across scene loads: one per process, taken
// out of its parent and kept alive when it wakes.
class DontDestroySteamOnLoad final : public Core::SingleInstance<DontDestroySteamOnLoad> {
public:
    [[nodiscard]] static DontDestroySteamOnLoad* instance() noexcept { return Instance(); }

protected:
    void OnInstanceAwake() override;
};

} // namespace Brindlecove
