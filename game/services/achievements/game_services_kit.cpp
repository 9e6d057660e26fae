// SPDX-License-Identifier: MIT
#include "game/services/achievements/game_services_kit.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "engine/core/engine.hpp"
#include "engine/platform/settings_file.hpp"
#include "game/services/achievements/achievement_key.hpp"
#include "game/services/log_data.hpp"
#include "game/services/logger.hpp"
#include "game/services/random_string.hpp"

namespace Brindlecove {
namespace {

constexpr std::string_view PlayerIdKey = "player.id";

// Identifier characters only: the ids become keys of the storage file.
[[nodiscard]] bool IsValidId(std::string_view id) noexcept
{
    return !id.empty() && id.size() <= 64 && std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    });
}

// Results come back on a later frame, as a store's kit delivers them; with
// no engine running (tools) they come back at once.
void Later(const std::shared_ptr<int>& alive, std::function<void()> fn)
{
    Core::Engine* engine = Core::Engine::TryCurrent();
    if (engine == nullptr) {
        fn();
        return;
    }
    engine->Post([weak = std::weak_ptr<int>(alive), fn = std::move(fn)] {
        if (!weak.expired())
            fn();
    });
}

std::string LoginName()
{
    for (const char* variable : {"USER", "LOGNAME", "USERNAME"})
        if (const char* value = std::getenv(variable); value != nullptr && *value != '\0')
            return value;
    return "Player";
}

} // namespace

std::filesystem::path LocalGameServicesKit::DefaultStorage()
{
    return Platform::ConfigDirectory() / "achievements.cfg";
}

LocalGameServicesKit& LocalGameServicesKit::Shared()
{
    static LocalGameServicesKit kit;
    return kit;
}

LocalGameServicesKit::LocalGameServicesKit(std::filesystem::path storage, std::string displayName)
    : _file(std::make_unique<Platform::SettingsFile>(std::move(storage)))
    , _displayName(displayName.empty() ? LoginName() : std::move(displayName))
{
}

LocalGameServicesKit::~LocalGameServicesKit() = default;

const std::filesystem::path& LocalGameServicesKit::Storage() const noexcept { return _file->Path(); }

void LocalGameServicesKit::Authenticate()
{
    std::string id = _file->Get(PlayerIdKey).value_or("");
    if (!IsValidId(id)) {
        id = RandomString::Generate(16);
        // A profile whose id cannot be stored still signs in for this run.
        (void)_file->Set(PlayerIdKey, id);
    }
    _player = GameServicesPlayer{_displayName, _displayName, id, true};
    AuthStatusChange change{AuthStatus::Authenticated, _player, std::nullopt};
    Later(_alive, [this, change] { _onAuth.Invoke(change); });
}

void LocalGameServicesKit::ReportProgress(std::string_view achievementId, double percent, ProgressDone done)
{
    bool ok = false;
    std::string error;
    if (!_player) {
        error = "Not signed in";
    } else if (!IsValidId(achievementId) || !std::isfinite(percent)) {
        error = "Unknown achievement identifier";
    } else {
        const double clamped = std::clamp(percent, 0.0, 100.0);
        // Progress never goes down except by an explicit clear (0), like the stores.
        const double stored = Progress(achievementId);
        const double next = clamped == 0.0 ? 0.0 : std::max(stored, clamped);
        ok = _file->SetFloat(achievementId, static_cast<float>(next));
        if (!ok)
            error = "Could not store the achievement progress in " + _file->Path().string();
    }
    Later(_alive, [done = std::move(done), ok, error] {
        if (done)
            done(ok, error);
    });
}

void LocalGameServicesKit::ShowAchievementsView(ViewDone done)
{
    // No overlay of a store on desktop: the view is the log of what is unlocked.
    LogData::Fields fields;
    for (std::string_view name : AchievementKeyNames)
        fields.emplace_back(std::string(name), Progress(name));
    Logger::Info("Achievements", LogData::Record(std::move(fields)), false);
    Later(_alive, [done = std::move(done)] {
        if (done)
            done("closed", "");
    });
}

const GameServicesPlayer* LocalGameServicesKit::LocalPlayer() const noexcept { return _player ? &*_player : nullptr; }

double LocalGameServicesKit::Progress(std::string_view achievementId) const
{
    return static_cast<double>(_file->GetFloatClamped(achievementId, 0.0f, 100.0f, 0.0f));
}

} // namespace Brindlecove
