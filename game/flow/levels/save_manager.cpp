// SPDX-License-Identifier: MIT
#include "game/flow/levels/save_manager.hpp"

#include <stdexcept>
#include <string>

#include "engine/core/preferences.hpp"
#include "engine/core/settings_guard.hpp"
#include "game/services/logger.hpp"

namespace Brindlecove {

// Keeps the furthest story point in the device preferences, stored by name. Reading falls back to
// Intro for text that does not parse; writing first compares with the reached point and restores
// the former entry if saving fails. SavePointTrigger feeds it whenever it is enabled.
SavePoint SaveManager::GetReachedSavePoint()
{
    const Core::Preferences& preferences = Core::Preferences::Device();
    const std::string stored = preferences.GetString(ReachedSavePointKey, "Intro");
    if (const auto point = ParseSavePoint(stored))
        return *point;
    // The level chooser asks on every opening: one warning per bad value and
    // file in a run says it all.
    static std::string reported;
    // The path is part of the key, so the same bad text in another preferences file is still
    // reported.
    std::string key = preferences.Path().string() + '\n' + stored;
    if (key != reported) {
        reported = std::move(key);
        Logger::Warn("Failed parsing save point enum, starting from Intro",
                     LogData::Record({{"value", Core::SettingsGuard::Excerpt(stored)}}), false);
    }
    return SavePoint::Intro;
}

void SaveManager::TriggerSavePoint(SavePoint savePoint)
{
    Core::Preferences& preferences = Core::Preferences::Device();
    // Taken before any change, because the rollback has to tell an absent key from a stored text.
    const bool hadValue = preferences.HasKey(ReachedSavePointKey);
    const std::string previous = preferences.GetString(ReachedSavePointKey);
    try {
        // With Cutscene3 (2) stored, Cutscene2 (1) returns here. Unparseable text counts as Intro,
        // so any later point replaces it.
        if (GetReachedSavePoint() >= savePoint)
            return;
        preferences.SetString(ReachedSavePointKey, std::string(ToName(savePoint)));
        // Throwing sends a failed write through the same rollback as an exception from the calls
        // above.
        if (!preferences.LastSaveSucceeded())
            throw std::runtime_error("the preferences file could not be written");
    } catch (const std::exception& error) {
        // Only what is on the device counts; the value in memory goes back too.
        if (hadValue)
            preferences.SetString(ReachedSavePointKey, previous);
        else
            preferences.DeleteKey(ReachedSavePointKey);
        Logger::Exception("Failed saving save point", error, ExceptionSeverity::Error);
    }
}

void SaveManager::Reset() { Core::Preferences::Device().DeleteKey(ReachedSavePointKey); }

void SavePointTrigger::OnEnable()
{
    Logger::Info("Triggering save point", LogData::Record({{"savePointToTrigger", ToName(savePointToTrigger)}}),
                 false);
    SaveManager::TriggerSavePoint(savePointToTrigger);
}

} // namespace Brindlecove
