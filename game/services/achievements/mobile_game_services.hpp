// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>

#include "engine/core/event.hpp"
#include "engine/core/single_instance.hpp"
#include "game/services/achievements/achievement_key.hpp"
#include "game/services/achievements/game_services_kit.hpp"

namespace Brindlecove {

// Sign-in and achievement reporting through the platform's game services.
// One per process; the first signs in when it starts and installs the
// player-name source of the local player.
class MobileGameServices final : public Core::SingleInstance<MobileGameServices> {
public:
    // Setting: the kit to talk to; null takes LocalGameServicesKit::Shared().
    IGameServicesKit* kit = nullptr;

    // Turns true once per run and never back.
    static inline bool isAuthenticated = false;
    static inline std::optional<GameServicesPlayer> localplayer;

    void UnlockAchievement(AchievementKey key);
    void ClearAchievement(AchievementKey key);
    [[nodiscard]] static std::string GetAchievementId(AchievementKey key) { return std::string(ToName(key)); }
    // Empty when not signed in; none when reading it failed.
    [[nodiscard]] static std::optional<std::string> GetDisplayName();
    void ShowAchievements();

    // Forgets the sign-in of this run (tests start from a fresh process state).
    static void ResetForTests() noexcept;

protected:
    void OnInstanceAwake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

private:
    [[nodiscard]] IGameServicesKit& Kit() const;
    void OnAuthStatusChanged(const AuthStatusChange& change);

    Core::Subscription _authChange;
};

// The game's entry to achievements, whatever services the platform has.
class Achievements {
public:
    static void UnlockAchievement(AchievementKey key);
    // Progress is only ever reported, never read back from the services.
    [[nodiscard]] static bool IsAchievementUnlocked(AchievementKey key) noexcept;
    static void ClearAchievement(AchievementKey key);
    static void ClearAllAchievements();
};

} // namespace Brindlecove
