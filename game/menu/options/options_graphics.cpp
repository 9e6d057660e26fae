// SPDX-License-Identifier: MIT
#include "game/menu/options/options_graphics.hpp"

#include <algorithm>

#include "engine/core/game_object.hpp"
#include "engine/localization/localized_text.hpp"
#include "engine/render/text_renderer.hpp"
#include "game/services/logger.hpp"
#include "game/services/platform_visibility.hpp"

namespace Brindlecove::UI {
namespace {

// Lets the player pick a display mode and resolution, and touches the screen only on Apply. Two
// mode indexes carry the state: one for the mode in force, one for the mode being looked at. Each
// selection updates its label and then decides again whether the Apply button shows. Apply sets
// the screen, stores the choice, makes the two indexes equal and rechecks the button after a short
// wait.
std::string Label(const Render::Resolution& r, std::string_view separator)
{
    return std::to_string(r.width) + std::string(separator) + std::to_string(r.height);
}

} // namespace

std::string_view OptionsGraphics::LabelKey(EngineDisplayMode mode) noexcept
{
    switch (mode) {
    case EngineDisplayMode::ExclusiveFullScreen: return "UI_WINDOW_MODE_FULLSCREEN";
    case EngineDisplayMode::FullScreenWindow: return "UI_WINDOW_MODE_BORDERLESS_WINDOW";
    case EngineDisplayMode::MaximizedWindow: return "UI_WINDOW_MODE_MAXIMIZED_WINDOW";
    case EngineDisplayMode::Windowed: return "UI_WINDOW_MODE_WINDOWED";
    }
    // Reached only by a value outside the enum, such as one cast from an int.
    return "UI_WINDOW_MODE_WINDOWED";
}

// Looked up afresh on each use, so a window that opens later is found without any registration
// here.
IDisplay* OptionsGraphics::Display() const noexcept { return display != nullptr ? display : IDisplay::Current(); }

int OptionsGraphics::IndexOfCurrentMode() const
{
    const IDisplay* screen = Display();
    if (screen == nullptr)
        return 0;
    const auto it = std::find(availableModes.begin(), availableModes.end(), screen->CurrentMode());
    // A mode that is not in the list, or an empty list, gives index 0.
    return it == availableModes.end() ? 0 : static_cast<int>(it - availableModes.begin());
}

void OptionsGraphics::Awake()
{
    // The order defines the indexes: 0 is the full-screen window, 1 is windowed.
    availableModes = {EngineDisplayMode::FullScreenWindow, EngineDisplayMode::Windowed};
    // Without a display the flag stays false and OnEnable reads the mode later.
    if (Display() != nullptr) {
        selectedModeIndex = newModeIndex = IndexOfCurrentMode();
        _modesKnown = true;
    }
}

void OptionsGraphics::OnEnable()
{
    IDisplay* screen = Display();
    // A screen built before the window opened learns the mode on first showing.
    if (!_modesKnown && screen != nullptr) {
        // Done once only, so a mode picked but not applied survives hiding and showing the screen.
        // The resolution is read anew on each showing instead.
        selectedModeIndex = newModeIndex = IndexOfCurrentMode();
        _modesKnown = true;
    }
    // Phones and tablets have one display mode; a run without a window has
    // none (yet): the rows come back once a window is there.
    const bool hideRows = IsMobileBuild() || screen == nullptr;
    for (const auto& row : rowsToHideOnMobile)
        if (Core::GameObject* object = row.Get())
            object->SetActive(!hideRows);
    if (screen == nullptr)
        return;
    selectedResolution = screen->CurrentResolution();
    fullscreen = screen->CurrentMode() != EngineDisplayMode::Windowed;
    if (Render::TextRenderer* label = resolutionLabel.Get())
        label->SetText(Label(selectedResolution, "x"));
    UpdateModeLabel();
}

void OptionsGraphics::UpdateModeLabel()
{
    // The indexes always come from IndexOfCurrentMode or a step taken modulo the count, so
    // checking for an empty list is enough before indexing.
    if (!availableModes.empty())
        if (L10n::LocalizedText* label = videoModeButtonLabel.Get())
            label->SetKey(std::string(LabelKey(availableModes[static_cast<std::size_t>(newModeIndex)])));
    UpdateApplyButton();
}

void OptionsGraphics::SelectNextVideoMode()
{
    const int count = static_cast<int>(availableModes.size());
    if (count == 0)
        return;
    // Only the candidate index moves; selectedModeIndex waits for Apply, and the difference
    // between them brings up the button.
    newModeIndex = (newModeIndex + 1) % count;
    UpdateModeLabel();
}

void OptionsGraphics::SelectPrevVideoMode()
{
    const int count = static_cast<int>(availableModes.size());
    if (count == 0)
        return;
    // Adding count - 1 steps back without going negative: with 2 modes, index 0 becomes (0 + 2 -
    // 1) % 2 = 1.
    newModeIndex = (newModeIndex + count - 1) % count;
    UpdateModeLabel();
}

std::vector<Render::Resolution> OptionsGraphics::SupportedResolutions() const
{
    const IDisplay* screen = Display();
    auto resolutions = screen != nullptr ? screen->Resolutions() : std::vector<Render::Resolution>{};
    if (resolutions.empty())
        Logger::Warn("No resulutions found");
    return resolutions;
}

void OptionsGraphics::SelectNextResolution()
{
    const auto resolutions = SupportedResolutions();
    if (resolutions.empty())
        return;
    // Stops one short of the end, so i + 1 stays valid. The last entry, or a selection that is not
    // in the list, falls through to the front.
    for (std::size_t i = 0; i + 1 < resolutions.size(); ++i) {
        if (resolutions[i] == selectedResolution) {
            SelectResolution(resolutions[i + 1]);
            return;
        }
    }
    SelectResolution(resolutions.front());
}

void OptionsGraphics::SelectPrevResolution()
{
    const auto resolutions = SupportedResolutions();
    if (resolutions.empty())
        return;
    // The mirror of the forward search: it starts at 1 so that i - 1 is valid, and the first entry
    // or an unlisted selection wraps to the back.
    for (std::size_t i = 1; i < resolutions.size(); ++i) {
        if (resolutions[i] == selectedResolution) {
            SelectResolution(resolutions[i - 1]);
            return;
        }
    }
    SelectResolution(resolutions.back());
}

void OptionsGraphics::SelectResolution(Render::Resolution resolution)
{
    if (Render::TextRenderer* label = resolutionLabel.Get())
        label->SetText(Label(resolution, " x "));
    // Must come before the button update, which compares this value with the screen.
    selectedResolution = resolution;
    UpdateApplyButton();
}

bool OptionsGraphics::IsApplyButtonShown() const
{
    const IDisplay* screen = Display();
    if (screen == nullptr || availableModes.empty())
        return false;
    // A changed mode is reason enough, whatever the size.
    if (selectedModeIndex != newModeIndex)
        return true;
    // A window is measured by its own size, without the refresh rate: a 1280x720 window with
    // 1920x1080 selected shows the button.
    if (availableModes[static_cast<std::size_t>(newModeIndex)] == EngineDisplayMode::Windowed) {
        const Render::Size size = screen->WindowSize();
        return size.width != selectedResolution.width || size.height != selectedResolution.height;
    }
    return !(screen->CurrentResolution() == selectedResolution);
}

void OptionsGraphics::UpdateApplyButton()
{
    if (Core::GameObject* button = applyButton.Get())
        button->SetActive(IsApplyButtonShown());
}

void OptionsGraphics::Apply()
{
    IDisplay* screen = Display();
    if (screen == nullptr || availableModes.empty())
        return;
    const EngineDisplayMode mode = availableModes[static_cast<std::size_t>(newModeIndex)];
    screen->SetScreen(selectedResolution.width, selectedResolution.height, mode);
    // A failed save is only logged; the screen change stands and the rest of Apply still runs.
    if (!DisplaySettings::Save(displayStorage, {mode, selectedResolution.width, selectedResolution.height}))
        Logger::Warn("Display settings could not be stored");
    // From here the indexes agree, so the button depends on the size alone.
    selectedModeIndex = newModeIndex;
    fullscreen = availableModes[static_cast<std::size_t>(newModeIndex)] != EngineDisplayMode::Windowed;
    // The button is left as it is until the sequence runs, since a size read now could still be
    // the old one.
    StartSequence(UpdateAfterSettling());
}

Core::Sequence OptionsGraphics::UpdateAfterSettling()
{
    // The window manager takes a frame or two to report the new size.
    co_await Core::WaitFrames{2};
    UpdateApplyButton();
}

} // namespace Brindlecove::UI
