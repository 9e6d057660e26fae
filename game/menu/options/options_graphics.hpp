// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/sequence.hpp"
#include "game/menu/options/display.hpp"
#include "game/menu/options/display_settings.hpp"

namespace Brindlecove::Render {
class TextRenderer;
}
namespace Brindlecove::L10n {
class LocalizedText;
}

namespace Brindlecove::UI {

// The graphics block of the options screen: display mode and resolution,
// changed only by Apply. Its choices live as long as the screen; the applied
// display settings are kept by the window itself.
class OptionsGraphics final : public Core::Component {
public:
    // Settings.
    Core::Handle<Render::TextRenderer> resolutionLabel;
    Core::Handle<Core::GameObject> applyButton;
    std::vector<Core::Handle<Core::GameObject>> rowsToHideOnMobile;
    Core::Handle<L10n::LocalizedText> videoModeButtonLabel;
    // The display to drive; null takes IDisplay::Current().
    IDisplay* display = nullptr;
    // Where Apply keeps the chosen mode and size for the next run.
    std::filesystem::path displayStorage = DisplaySettings::DefaultStorage();

    // State, in the order the screen uses it.
    bool fullscreen = false;
    Render::Resolution selectedResolution;
    std::vector<EngineDisplayMode> availableModes;
    int selectedModeIndex = 0;
    int newModeIndex = 0;

    [[nodiscard]] static std::string_view LabelKey(EngineDisplayMode mode) noexcept;

    void SelectNextResolution();
    void SelectPrevResolution();
    void SelectResolution(Render::Resolution resolution);
    void SelectNextVideoMode();
    void SelectPrevVideoMode();
    void Apply();

    [[nodiscard]] bool IsApplyButtonShown() const;

protected:
    void Awake() override;
    void OnEnable() override;

private:
    [[nodiscard]] IDisplay* Display() const noexcept;
    [[nodiscard]] int IndexOfCurrentMode() const;
    // The display's list; empty (and a warning) when it offers none.
    [[nodiscard]] std::vector<Render::Resolution> SupportedResolutions() const;
    void UpdateModeLabel();
    void UpdateApplyButton();
    Core::Sequence UpdateAfterSettling();
    bool _modesKnown = false;
};

} // namespace Brindlecove::UI
