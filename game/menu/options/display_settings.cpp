// SPDX-License-Identifier: MIT
#include "game/menu/options/display_settings.hpp"

#include <charconv>
#include <string>
#include <string_view>

#include "engine/platform/settings_file.hpp"
#include "game/services/log_data.hpp"
#include "game/services/logger.hpp"

namespace Brindlecove::UI {
namespace {

// Keeps the chosen display mode and size in a small settings file and puts them back on a display.
// Loading is all or nothing: the three values must parse as whole numbers, the mode must be one
// the options offer and both sides must lie in range, otherwise the first bad key is reported and
// nothing is returned. Restoring passes a loaded record to the display, and a process-wide flag
// limits the menu's automatic restore to one attempt.
std::optional<int> ReadInt(const Platform::SettingsFile& file, std::string_view key)
{
    const auto text = file.Get(key);
    if (!text)
        return std::nullopt;
    int value = 0;
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
    // The number must fill the whole text: "1280px" stops early and is refused, as are an empty
    // text and a value too large for int.
    if (error != std::errc() || end != text->data() + text->size())
        return std::nullopt;
    return value;
}

} // namespace

std::filesystem::path DisplaySettings::DefaultStorage() { return Platform::ConfigDirectory() / "display.cfg"; }

std::optional<StoredDisplay> DisplaySettings::Load(const std::filesystem::path& storage)
{
    // A missing file is the normal first run, so it returns before anything is reported as bad.
    if (!std::filesystem::exists(storage))
        return std::nullopt;
    const Platform::SettingsFile file(storage);
    const auto mode = ReadInt(file, "mode");
    const auto width = ReadInt(file, "width");
    const auto height = ReadInt(file, "height");
    // Runs before any value is dereferenced; the checks below rely on all three being present.
    for (const auto& [key, value] : {std::pair{"mode", mode}, std::pair{"width", width}, std::pair{"height", height}}) {
        if (!value) {
            file.ReportBadValue(key, "is missing or not a whole number; the display keeps its default");
            return std::nullopt;
        }
    }
    // Only 1 and 3 pass. The other two enum values, 0 and 2, are refused as well, because the
    // options never save them.
    if (*mode != static_cast<int>(EngineDisplayMode::FullScreenWindow) &&
        *mode != static_cast<int>(EngineDisplayMode::Windowed)) {
        file.ReportBadValue("mode", "is no display mode; the display keeps its default");
        return std::nullopt;
    }
    // Both ends are included: 320 passes and 319 does not. Negative numbers parse in ReadInt and
    // are stopped here.
    auto sane = [](int side) { return side >= MinimumSide && side <= MaximumSide; };
    for (const auto& [key, value] : {std::pair{"width", width}, std::pair{"height", height}}) {
        if (!sane(*value)) {
            file.ReportBadValue(key, "is outside " + std::to_string(MinimumSide) + ".." + std::to_string(MaximumSide) +
                                         "; the display keeps its default");
            return std::nullopt;
        }
    }
    return StoredDisplay{static_cast<EngineDisplayMode>(*mode), *width, *height};
}

bool DisplaySettings::Save(const std::filesystem::path& storage, const StoredDisplay& display)
{
    Platform::SettingsFile file(storage);
    bool ok = file.Set("mode", std::to_string(static_cast<int>(display.mode)));
    // The call stands left of && so that it still runs after an earlier failure; one failed key
    // does not keep the others from being written.
    ok = file.Set("width", std::to_string(display.width)) && ok;
    ok = file.Set("height", std::to_string(display.height)) && ok;
    return ok;
}

bool DisplaySettings::Restore(IDisplay& display, const std::filesystem::path& storage)
{
    const auto stored = Load(storage);
    if (!stored)
        return false;
    // The record holds the mode first, while SetScreen takes it last.
    display.SetScreen(stored->width, stored->height, stored->mode);
    Logger::Info("Restored display settings", LogData::Record({{"mode", static_cast<int>(stored->mode)},
                                                                {"width", stored->width},
                                                                {"height", stored->height}}),
                 false);
    return true;
}

bool DisplaySettings::RestoreOnce(IDisplay& display, const std::filesystem::path& storage)
{
    static bool restored = false;
    if (restored)
        return false;
    // Set before the attempt, so a missing or refused file also uses up the single try, and later
    // calls return false whichever display they pass.
    restored = true;
    return Restore(display, storage);
}

} // namespace Brindlecove::UI
