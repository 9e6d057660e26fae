// SPDX-License-Identifier: MIT
#include "game/menu/options/accessibility_screen.hpp"

#include <algorithm>
#include <functional>
#include <string>

#include "engine/core/game_object.hpp"
#include "engine/localization/string_store.hpp"
#include "engine/render/text_renderer.hpp"
#include "game/menu/options/overlay_page.hpp"
#include "game/menu/options/widgets.hpp"
#include "game/services/accessibility/accessibility.hpp"

namespace Brindlecove::UI {

namespace W = Widgets;
using Accessibility::Settings;

namespace {

// Builds a page of four rows, each with a label, two arrows and a value, and steps the shared
// accessibility settings from them. An arrow's click reaches AccessibilityOptions through a handle
// and writes the new value straight to Settings, so the component holds no copy of it. The texts
// come back the other way: a change of the settings or of the language runs Refresh, which rereads
// all four values. BuildAccessibilityPage has to fill the value handles, since Refresh skips a row
// whose handle is empty.
constexpr float LabelX = -2.6f;
constexpr float ValueX = 2.6f;
constexpr float ArrowOffset = 2.0f;

std::string Text(std::string_view key)
{
    const auto& store = L10n::StringStore::Shared();
    return store.HasKey("Main", key) ? store.GetText("Main", key) : std::string(key);
}

// The object itself must carry the TextRenderer: children are not searched and the result is
// dereferenced unchecked.
Render::TextRenderer& TextOf(Core::GameObject& object) { return *object.GetComponent<Render::TextRenderer>(); }

} // namespace

void AccessibilityOptions::OnEnable()
{
    _changed = Settings::Shared().changed.Subscribe([this] { Refresh(); });
    _language = L10n::StringStore::Shared().OnTargetLanguageChanged().Subscribe([this] { Refresh(); });
    // The subscriptions report later changes only, so whatever changed while the page was disabled
    // is picked up here.
    Refresh();
}

void AccessibilityOptions::OnDisable()
{
    // Both callbacks capture this, so they must not outlast the enabled time; OnEnable subscribes
    // again.
    _changed.Unsubscribe();
    _language.Unsubscribe();
}

void AccessibilityOptions::ToggleReducedMotion() { Settings::Shared().SetReducedMotion(!Settings::Shared().ReducedMotion()); }
void AccessibilityOptions::ToggleSpeakerNames() { Settings::Shared().SetSpeakerNames(!Settings::Shared().SpeakerNames()); }

void AccessibilityOptions::NextSubtitleSize()
{
    const auto& sizes = Accessibility::SubtitleSizes;
    const auto at = std::find(sizes.begin(), sizes.end(), Settings::Shared().SubtitlePercent());
    const auto index = static_cast<std::size_t>(at - sizes.begin());
    // The remainder wraps the last size round to the first: with three sizes, index 2 gives (2 +
    // 1) % 3 = 0.
    Settings::Shared().SetSubtitlePercent(sizes[(index + 1) % sizes.size()]);
}

void AccessibilityOptions::PreviousSubtitleSize()
{
    const auto& sizes = Accessibility::SubtitleSizes;
    const auto at = std::find(sizes.begin(), sizes.end(), Settings::Shared().SubtitlePercent());
    const auto index = static_cast<std::size_t>(at - sizes.begin());
    // Adding the size before taking 1 away keeps the unsigned index from going below zero: with
    // three sizes, index 0 gives (0 + 3 - 1) % 3 = 2, the last one.
    Settings::Shared().SetSubtitlePercent(sizes[(index + sizes.size() - 1) % sizes.size()]);
}

void AccessibilityOptions::NextPalette()
{
    const auto& palettes = Accessibility::ColorPalettes;
    // The enum's number serves as the position in ColorPalettes, so the list has to keep the
    // enum's order.
    const auto index = static_cast<std::size_t>(Settings::Shared().Palette());
    Settings::Shared().SetPalette(palettes[(index + 1) % palettes.size()]);
}

void AccessibilityOptions::PreviousPalette()
{
    const auto& palettes = Accessibility::ColorPalettes;
    const auto index = static_cast<std::size_t>(Settings::Shared().Palette());
    Settings::Shared().SetPalette(palettes[(index + palettes.size() - 1) % palettes.size()]);
}

void AccessibilityOptions::Refresh()
{
    const auto& settings = Settings::Shared();
    if (auto* text = motionValue.Get())
        text->SetText(Text(settings.ReducedMotion() ? "UI_ON" : "UI_OFF"));
    if (auto* text = speakerValue.Get())
        text->SetText(Text(settings.SpeakerNames() ? "UI_ON" : "UI_OFF"));
    if (auto* text = subtitleValue.Get())
        text->SetText(std::to_string(settings.SubtitlePercent()) + " %");
    if (auto* text = paletteValue.Get()) {
        std::string key = "UI_PALETTE_";
        // The shift is right for the letters a to z alone: 'd' becomes 'D', but an underscore
        // would turn into a question mark. Palette keys therefore have to be plain lowercase
        // letters.
        for (const char c : Accessibility::PaletteKey(settings.Palette()))
            key += static_cast<char>(c - 'a' + 'A');
        text->SetText(Text(key));
    }
}

Core::GameObject& BuildAccessibilityPage(Core::GameObject& parent)
{
    auto& page = OverlayPage::Begin(parent, "AccessibilityPage", "UI_ACCESSIBILITY");
    auto& options = page.AddComponent<AccessibilityOptions>();
    const Core::Handle<AccessibilityOptions> self(&options);
    // Wraps a method as a button callback. It goes through the handle, so a click after the
    // component is gone does nothing.
    const auto call = [self](void (AccessibilityOptions::*action)()) {
        return [self, action] {
            if (AccessibilityOptions* o = self.Get())
                (o->*action)();
        };
    };
    const auto row = [&](const char* name, float y, const char* labelKey, std::function<void()> previous,
                         std::function<void()> next) -> Render::TextRenderer& {
        auto& object = page.CreateChild(name);
        object.GetTransform().SetLocalPosition({0.0f, y});
        W::Label(object, "Label", {LabelX, 0.0f}, 0.38f, labelKey, true);
        // Positions are relative to the row: with the value at 2.6, the arrows sit at 0.6 and 4.6.
        W::Button(object, "PreviousButton", {ValueX - ArrowOffset, 0.0f}, {0.7f, 0.7f}, "menu/options/arrow_left", "",
                  false, std::move(previous));
        W::Button(object, "NextButton", {ValueX + ArrowOffset, 0.0f}, {0.7f, 0.7f}, "menu/options/arrow_right", "",
                  false, std::move(next));
        // The value starts empty and gets its text from Refresh through the handle stored below.
        return TextOf(W::Label(object, "Value", {ValueX, 0.0f}, 0.38f, "", false));
    };
    // With two states, a step either way is the same, so both arrows toggle.
    options.motionValue = Core::Handle<Render::TextRenderer>(&row(
        "ReducedMotionRow", 2.6f, "UI_REDUCED_MOTION", call(&AccessibilityOptions::ToggleReducedMotion),
        call(&AccessibilityOptions::ToggleReducedMotion)));
    options.subtitleValue = Core::Handle<Render::TextRenderer>(&row(
        "SubtitleSizeRow", 1.5f, "UI_SUBTITLE_SIZE", call(&AccessibilityOptions::PreviousSubtitleSize),
        call(&AccessibilityOptions::NextSubtitleSize)));
    options.speakerValue = Core::Handle<Render::TextRenderer>(&row(
        "SpeakerNamesRow", 0.4f, "UI_SPEAKER_NAMES", call(&AccessibilityOptions::ToggleSpeakerNames),
        call(&AccessibilityOptions::ToggleSpeakerNames)));
    options.paletteValue = Core::Handle<Render::TextRenderer>(&row(
        "ColorPaletteRow", -0.7f, "UI_COLOR_PALETTE", call(&AccessibilityOptions::PreviousPalette),
        call(&AccessibilityOptions::NextPalette)));
    auto& note = W::Label(page, "Note", {0.0f, -2.0f}, 0.3f, "UI_ACCESSIBILITY_NOTE", true);
    TextOf(note).boxSize = {10.8f, 1.8f};

    OverlayPage::Finish(page, {0.0f, -3.7f});
    return page;
}

} // namespace Brindlecove::UI
