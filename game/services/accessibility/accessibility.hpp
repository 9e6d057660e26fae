// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <filesystem>

#include "engine/core/event.hpp"
#include "engine/platform/settings_file.hpp"
#include "game/services/accessibility/palette.hpp"

// What a player may ask of the game to see and follow it better, kept in
// <config>/accessibility.cfg and applied at once: no shaking, bigger
// subtitles, the speaker's name on every voiced line, a colour palette
// for colour-blind players.
namespace Brindlecove::Accessibility {

// The subtitle sizes offered, in percent of the normal bubble.
inline constexpr std::array<int, 4> SubtitleSizes{100, 125, 150, 200};

class Settings {
public:
    static constexpr const char* FileName = "accessibility.cfg";

    // The store at Platform::ConfigDirectory()/accessibility.cfg, loaded on
    // first use; it also sets the effects' reduced motion.
    [[nodiscard]] static Settings& Shared();
    // Points Shared() at another file (tests); reloads from it.
    static void SetSharedPath(std::filesystem::path file);

    explicit Settings(std::filesystem::path file);

    [[nodiscard]] bool ReducedMotion() const noexcept { return _reducedMotion; }
    // One of SubtitleSizes; a stored value between them goes to the nearest.
    [[nodiscard]] int SubtitlePercent() const noexcept { return _subtitlePercent; }
    [[nodiscard]] bool SpeakerNames() const noexcept { return _speakerNames; }
    // A stored name that is no palette reads as the default one.
    [[nodiscard]] ColorPalette Palette() const noexcept { return _palette; }

    void SetReducedMotion(bool on);
    void SetSubtitlePercent(int percent);
    void SetSpeakerNames(bool on);
    void SetPalette(ColorPalette palette);

    Core::Event<> changed;

private:
    void Publish();

    Platform::SettingsFile _file;
    bool _reducedMotion = false;
    int _subtitlePercent = 100;
    bool _speakerNames = true;
    ColorPalette _palette = ColorPalette::Default;
};

} // namespace Brindlecove::Accessibility
