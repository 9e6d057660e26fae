// SPDX-License-Identifier: MIT
#include "game/menu/choose_level/reached_save_point.hpp"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>

#include "engine/core/preferences.hpp"
#include "game/services/logger.hpp"

namespace Brindlecove::MainMenu {
namespace {

// Built on first use, so a source installed during another file's static initialisation still
// finds it constructed. An empty function means no source is installed.
std::function<int()>& Source()
{
    static std::function<int()> source;
    return source;
}

} // namespace

int ReadReachedSavePointPreference()
{
    const std::string stored = Core::Preferences::Device().GetString(ReachedSavePointKey, SavePointNames[0]);
    // The match is exact and case-sensitive, and the position in the table is the result:
    // "Cutscene3" gives 2.
    const auto it = std::find(SavePointNames.begin(), SavePointNames.end(), stored);
    if (it == SavePointNames.end()) {
        Logger::Exception("Failed parsing save point enum",
                          std::invalid_argument("Requested value '" + stored + "' was not found."), ExceptionSeverity::Error);
        return 0;
    }
    return static_cast<int>(it - SavePointNames.begin());
}

int ReachedSavePointIndex()
{
    const int index = Source() ? Source()() : ReadReachedSavePointPreference();
    // An installed source may return any number, so the result is held within the table: -1
    // becomes 0 and 9 becomes 4.
    return std::clamp(index, 0, static_cast<int>(SavePointNames.size()) - 1);
}

void SetReachedSavePointSource(std::function<int()> source) { Source() = std::move(source); }

} // namespace Brindlecove::MainMenu
