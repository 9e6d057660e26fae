// SPDX-License-Identifier: MIT
#include "game/services/accessibility/accessibility.hpp"

#include <cmath>
#include <cstdlib>
#include <memory>

#include "engine/effects/standard_effects.hpp"

namespace Brindlecove::Accessibility {

namespace {

// Loads, changes and saves the accessibility choices, with one shared Settings kept in a slot that
// Shared or SetSharedPath fills. Each setter ignores an unchanged value, then updates its field
// and the file before invoking changed, so listeners read the new value. Only the shared object
// passes reduced motion on to the effects; other instances just store it.
std::unique_ptr<Settings>& SharedSlot()
{
    static std::unique_ptr<Settings> shared;
    return shared;
}

int NearestSize(float percent)
{
    // The strict comparison leaves a tie with the smaller size: 175 is 25 away from both 150 and
    // 200 and gives 150.
    int best = SubtitleSizes.front();
    for (const int size : SubtitleSizes)
        if (std::fabs(static_cast<float>(size) - percent) < std::fabs(static_cast<float>(best) - percent))
            best = size;
    return best;
}

} // namespace

Settings& Settings::Shared()
{
    auto& shared = SharedSlot();
    if (!shared) {
        shared = std::make_unique<Settings>(Platform::ConfigDirectory() / FileName);
        shared->Publish();
    }
    return *shared;
}

void Settings::SetSharedPath(std::filesystem::path file)
{
    auto& shared = SharedSlot();
    if (!shared) {
        shared = std::make_unique<Settings>(std::move(file));
        // No changed event is needed, as nobody can have subscribed to an object made just now.
        shared->Publish();
        return;
    }
    // Listeners hold the shared object's event: keep it, reload what it holds.
    Settings fresh(std::move(file));
    shared->_file = std::move(fresh._file);
    shared->_reducedMotion = fresh._reducedMotion;
    shared->_subtitlePercent = fresh._subtitlePercent;
    shared->_speakerNames = fresh._speakerNames;
    shared->_palette = fresh._palette;
    shared->Publish();
    shared->changed.Invoke();
}

Settings::Settings(std::filesystem::path file) : _file(std::move(file))
{
    // Flags are stored as "1" or "0" and read as numbers, with 0.5 as the dividing line.
    _reducedMotion = _file.GetFloatClamped("reducedMotion", 0.0f, 1.0f, 0.0f) >= 0.5f;
    _speakerNames = _file.GetFloatClamped("speakerNames", 0.0f, 1.0f, 1.0f) >= 0.5f;
    const float stored = _file.GetFloatClamped("subtitlePercent", static_cast<float>(SubtitleSizes.front()),
                                               static_cast<float>(SubtitleSizes.back()),
                                               static_cast<float>(SubtitleSizes.front()));
    // Clamping to 100..200 comes first, then snapping: a stored 130 becomes 125, and 500 becomes
    // 200.
    _subtitlePercent = NearestSize(stored);
    if (const auto key = _file.Get("palette"))
        _palette = PaletteFromKey(*key).value_or(ColorPalette::Default);
}

void Settings::Publish() { Effects::SetReducedMotion(_reducedMotion); }

void Settings::SetReducedMotion(bool on)
{
    if (on == _reducedMotion)
        return;
    _reducedMotion = on;
    (void)_file.Set("reducedMotion", on ? "1" : "0");
    // Looks at the slot directly because Shared() would create the shared object if there were
    // none.
    if (this == SharedSlot().get())
        Publish();
    changed.Invoke();
}

void Settings::SetSubtitlePercent(int percent)
{
    const int size = NearestSize(static_cast<float>(percent));
    // Compared after snapping, so asking for 130 while 125 is set writes nothing and raises no
    // event.
    if (size == _subtitlePercent)
        return;
    _subtitlePercent = size;
    (void)_file.SetFloat("subtitlePercent", static_cast<float>(size));
    changed.Invoke();
}

void Settings::SetSpeakerNames(bool on)
{
    if (on == _speakerNames)
        return;
    _speakerNames = on;
    (void)_file.Set("speakerNames", on ? "1" : "0");
    changed.Invoke();
}

void Settings::SetPalette(ColorPalette palette)
{
    if (palette == _palette)
        return;
    _palette = palette;
    (void)_file.Set("palette", PaletteKey(palette));
    changed.Invoke();
}

} // namespace Brindlecove::Accessibility
