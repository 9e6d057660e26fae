// SPDX-License-Identifier: MIT
#include "game/flow/levels/save_manager.hpp"

#include <stdexcept>
#include <string>

#include "engine/core/preferences.hpp"
#include "game/services/logger.hpp"

namespace Brindlecove {

SavePoint SaveManager::GetReachedSavePoint()
{
    const std::string stored = Core::Preferences::Device().GetString(ReachedSavePointKey, "Intro");
    if (const auto point = ParseSavePoint(stored))
        return *point;
    Logger::Exception("Failed parsing save point enum",
                      std::invalid_argument("\"" + stored + "\" is not a save point name"), ExceptionSeverity::Error);
    return SavePoint::Intro;
}

void SaveManager::TriggerSavePoint(SavePoint savePoint)
{
    Core::Preferences& preferences = Core::Preferences::Device();
    const bool hadValue = preferences.HasKey(ReachedSavePointKey);
    const std::string previous = preferences.GetString(ReachedSavePointKey);
    try {
        if (GetReachedSavePoint() >= savePoint)
            return;
        preferences.SetString(ReachedSavePointKey, std::string(ToName(savePoint)));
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
