// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/event.hpp"

namespace Brindlecove::Platform {
class SettingsFile;
}

namespace Brindlecove {

// The signed-in player as a game-services kit describes it.
struct GameServicesPlayer {
    std::string alias;
    std::string displayName;
    std::string id;
    bool authenticated = false;
};

enum class AuthStatus { NotAuthenticated = 0, Authenticated = 1 };

// What an authentication attempt reports: a status and player, or an error.
struct AuthStatusChange {
    AuthStatus status = AuthStatus::NotAuthenticated;
    std::optional<GameServicesPlayer> player;
    std::optional<std::string> error;
};

// The platform's game services: sign-in, achievement progress and the
// achievements view. Results arrive later on the main thread, never inside
// the call, as they do from a store's kit.
class IGameServicesKit {
public:
    using ProgressDone = std::function<void(bool success, const std::string& error)>;
    using ViewDone = std::function<void(const std::string& result, const std::string& error)>;

    virtual ~IGameServicesKit() = default;
    [[nodiscard]] virtual bool IsAvailable() const = 0;
    virtual void Authenticate() = 0;
    [[nodiscard]] virtual Core::Event<const AuthStatusChange&>& OnAuthStatusChange() noexcept = 0;
    // percent 0..100; 100 unlocks, 0 clears.
    virtual void ReportProgress(std::string_view achievementId, double percent, ProgressDone done) = 0;
    virtual void ShowAchievementsView(ViewDone done) = 0;
    // Null until a sign-in succeeded.
    [[nodiscard]] virtual const GameServicesPlayer* LocalPlayer() const noexcept = 0;
};

// The desktop game services of this build. No store service is reachable
// from a desktop build without Steam, so sign-in is a local profile (the
// operating system's login name and an id made once) and achievement
// progress is kept in a small file of its own next to the other settings.
class LocalGameServicesKit final : public IGameServicesKit {
public:
    // $XDG_CONFIG_HOME/brindlecove/achievements.cfg
    [[nodiscard]] static std::filesystem::path DefaultStorage();
    // The process-wide kit at DefaultStorage().
    [[nodiscard]] static LocalGameServicesKit& Shared();

    // displayName: the profile's name; empty takes the login name ($USER).
    explicit LocalGameServicesKit(std::filesystem::path storage = DefaultStorage(), std::string displayName = {});
    ~LocalGameServicesKit() override;

    [[nodiscard]] bool IsAvailable() const override { return true; }
    void Authenticate() override;
    [[nodiscard]] Core::Event<const AuthStatusChange&>& OnAuthStatusChange() noexcept override { return _onAuth; }
    void ReportProgress(std::string_view achievementId, double percent, ProgressDone done) override;
    void ShowAchievementsView(ViewDone done) override;
    [[nodiscard]] const GameServicesPlayer* LocalPlayer() const noexcept override;

    // Stored progress of an identifier (0 when none is stored).
    [[nodiscard]] double Progress(std::string_view achievementId) const;
    [[nodiscard]] const std::filesystem::path& Storage() const noexcept;

private:
    std::unique_ptr<Platform::SettingsFile> _file;
    std::string _displayName;
    std::optional<GameServicesPlayer> _player;
    Core::Event<const AuthStatusChange&> _onAuth;
    // Results posted for a later frame are dropped once the kit is gone.
    std::shared_ptr<int> _alive = std::make_shared<int>(0);
};

} // namespace Brindlecove
