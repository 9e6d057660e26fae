// SPDX-License-Identifier: MIT
// The options screen as the "Main" scene and the in-game menu show it.
#include "game/menu/options/screens.hpp"

#include <string>
#include <tuple>

#include "engine/audio/sound_manager_component.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/input/pointer_target.hpp"
#include "engine/localization/localized_text.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/render/text_renderer.hpp"
#include "game/menu/options/accessibility_screen.hpp"
#include "game/menu/options/controls_screen.hpp"
#include "game/menu/options/display_settings.hpp"
#include "game/menu/options/language_selector.hpp"
#include "game/menu/options/options_graphics.hpp"
#include "game/menu/options/options_sound.hpp"
#include "game/menu/options/slider.hpp"
#include "game/menu/options/widgets.hpp"
#include "game/services/localization/dynamic_translator.hpp"

namespace Brindlecove::UI {

namespace W = Widgets;

namespace {

// Assembles the options screen from labels, arrows, sliders and buttons, and connects them to the
// components that act on them. The wiring runs both ways: widget callbacks reach their component
// through a handle, and the component receives handles to the texts, sliders or buttons it works
// with. Every block goes under one inactive content object, which is activated only when the
// wiring is complete. The controls and accessibility pages are built from the same parent as that
// content, and buttons on the content open them.
constexpr float LabelX = -3.4f;
constexpr float ValueX = 2.3f;
// The arrows are centred this far either side of the value: 2.3 - 2.5 = -0.2 and 2.3 + 2.5 = 4.8.
constexpr float ArrowOffset = 2.5f;
// Centred on ValueX, the track runs from x = 0.0 to x = 4.6.
constexpr float SliderWidth = 4.6f;

// The downcast is unchecked, so T must be the component's real type; a wrong T compiles and goes
// unnoticed.
template <class T>
Core::Handle<T> HandleOf(Core::Component& component)
{
    return Core::Handle<T>(static_cast<T*>(&component));
}

// Dereferences without a null check, so pass only objects that carry a text renderer, such as
// those Widgets::Label returns.
Render::TextRenderer& TextOf(Core::GameObject& object) { return *object.GetComponent<Render::TextRenderer>(); }

// A row "label   <  value  >"; returns the value's object.
Core::GameObject& ArrowRow(Core::GameObject& row, const std::string& labelKey, std::function<void()> previous,
                           std::function<void()> next)
{
    W::Label(row, "Label", {LabelX, 0.0f}, 0.38f, labelKey, true);
    // The empty text makes Button skip its caption, leaving just the arrow art.
    W::Button(row, "PreviousButton", {ValueX - ArrowOffset, 0.0f}, {0.7f, 0.7f}, "menu/options/arrow_left", "", false,
              std::move(previous));
    W::Button(row, "NextButton", {ValueX + ArrowOffset, 0.0f}, {0.7f, 0.7f}, "menu/options/arrow_right", "", false,
              std::move(next));
    // Starts empty and untranslated because the owner supplies the text: the mode row adds its own
    // LocalizedText, while the resolution and language rows hand the text renderer to their
    // component.
    return W::Label(row, "Value", {ValueX, 0.0f}, 0.38f, "", false);
}

// Builds icon, label and slider, and returns the slider without a callback; the caller sets
// onValueChanged.
Slider& SliderRow(Core::GameObject& row, const std::string& labelKey, const std::string& icon)
{
    W::Sprite(row, "Icon", {LabelX - 2.3f, 0.0f}, {0.6f, 0.6f}, icon, 1);
    W::Label(row, "Label", {LabelX + 0.3f, 0.0f}, 0.38f, labelKey, true);
    auto& object = row.CreateChild("Slider");
    object.GetTransform().SetLocalPosition({ValueX, 0.0f});
    W::Sprite(object, "Track", {0.0f, 0.0f}, {SliderWidth, 0.32f}, "menu/options/slider_track", 1);
    auto& fill = W::Sprite(object, "Fill", {0.0f, 0.0f}, {SliderWidth, 0.32f}, "menu/options/slider_fill", 2);
    auto& knob = W::Sprite(object, "Knob", {0.0f, 0.0f}, {0.6f, 0.6f}, "menu/options/slider_knob", 3);
    // The click area is one knob width longer than the track, 5.2 against 4.6, so the half of the
    // knob that overhangs at either end can still be grabbed. Positions beyond the track clamp to
    // 0 or 1.
    W::MakeClickable(object, {SliderWidth + 0.6f, 0.8f});
    auto& slider = object.AddComponent<Slider>();
    slider.width = SliderWidth;
    slider.knob = knob.GetHandle();
    slider.fill = fill.GetHandle();
    // Must follow the width and the two handles, which the layout reads. SetValue would not do
    // here: the value is already 1, so it would return before placing the knob and fill.
    slider.SetValueWithoutNotify(1.0f);
    return slider;
}

void BuildGraphics(Core::GameObject& content)
{
    auto& block = content.CreateChild("Graphics");
    auto& graphics = block.AddComponent<OptionsGraphics>();
    const auto self = HandleOf<OptionsGraphics>(graphics);
    // Turns a member function into a plain callback. Handle and member pointer are captured by
    // value, so the callback outlives this function, and it does nothing once the component is
    // gone.
    auto call = [self](void (OptionsGraphics::*action)()) {
        return [self, action] {
            if (OptionsGraphics* g = self.Get())
                (g->*action)();
        };
    };

    // The rows get an object of their own, so hiding them leaves the block that carries
    // OptionsGraphics active.
    auto& rows = block.CreateChild("Rows");
    auto& modeRow = rows.CreateChild("DisplayModeRow");
    modeRow.GetTransform().SetLocalPosition({0.0f, 2.9f});
    auto& mode = ArrowRow(modeRow, "UI_DISPLAY_MODE", call(&OptionsGraphics::SelectPrevVideoMode),
                          call(&OptionsGraphics::SelectNextVideoMode));
    // Added here and not by Label, because OptionsGraphics needs a handle to this component to
    // change the key when the mode changes.
    auto& modeText = mode.AddComponent<L10n::LocalizedText>();
    modeText.SetKey("UI_WINDOW_MODE_WINDOWED");
    mode.AddComponent<Localization::DynamicTranslator>();

    auto& resolutionRow = rows.CreateChild("ResolutionRow");
    resolutionRow.GetTransform().SetLocalPosition({0.0f, 1.85f});
    auto& resolution = ArrowRow(resolutionRow, "UI_RESOLUTION", call(&OptionsGraphics::SelectPrevResolution),
                                call(&OptionsGraphics::SelectNextResolution));

    auto& apply = W::Button(rows, "ApplyButton", {ValueX, 0.85f}, {2.6f, 0.72f}, "menu/options/button", "UI_APPLY", true,
                            call(&OptionsGraphics::Apply));

    // These handles have to be in place before BuildOptionsScreen activates the content, as that
    // is when the component first wakes.
    graphics.resolutionLabel = Core::Handle<Render::TextRenderer>(&TextOf(resolution));
    graphics.videoModeButtonLabel = Core::Handle<L10n::LocalizedText>(&modeText);
    graphics.applyButton = apply.GetHandle();
    graphics.rowsToHideOnMobile = {rows.GetHandle()};
}

void BuildSound(Core::GameObject& content)
{
    auto& block = content.CreateChild("Sound");
    auto& sound = block.AddComponent<OptionsSound>();
    const auto self = HandleOf<OptionsSound>(sound);

    auto& musicRow = block.CreateChild("MusicRow");
    musicRow.GetTransform().SetLocalPosition({0.0f, -0.4f});
    Slider& music = SliderRow(musicRow, "UI_MUSIC_VOLUME", "menu/options/icon_music");
    // Attached after SliderRow has set its starting value, and that value is set silently, so
    // building the row sends no volume. Later calls carry a value already clamped to 0..1.
    music.onValueChanged = [self](float v) {
        if (OptionsSound* s = self.Get())
            s->SetMusicVolume(v);
    };

    auto& effectsRow = block.CreateChild("EffectsRow");
    effectsRow.GetTransform().SetLocalPosition({0.0f, -1.45f});
    Slider& effects = SliderRow(effectsRow, "UI_EFFECTS_VOLUME", "menu/options/icon_effects");
    effects.onValueChanged = [self](float v) {
        if (OptionsSound* s = self.Get())
            s->SetSfxVolume(v);
    };

    // Gives the component the way back to its sliders; the callbacks above cover only the
    // direction from slider to sound.
    sound.musicVolumeSlider = HandleOf<Slider>(music);
    sound.sfxVolumeSlider = HandleOf<Slider>(effects);
}

void BuildLanguage(Core::GameObject& content)
{
    auto& row = content.CreateChild("LanguageRow");
    row.GetTransform().SetLocalPosition({0.0f, -2.75f});
    // The selector has to exist before the arrows are made, since both arrow callbacks capture its
    // handle.
    auto& selector = row.AddComponent<LanguageSelector>();
    const auto self = HandleOf<LanguageSelector>(selector);
    auto& value = ArrowRow(
        row, "UI_LANGUAGE",
        [self] {
            if (LanguageSelector* s = self.Get())
                s->SelectPrevLanguage();
        },
        [self] {
            if (LanguageSelector* s = self.Get())
                s->SelectNextLanguage();
        });
    selector.label = Core::Handle<Render::TextRenderer>(&TextOf(value));
}

// The sliders drive the scene's sound manager; a scene that has none gets one.
void EnsureSoundManager(Core::Scene& scene)
{
    // Looks through every root and its descendants and stops at the first manager found, so
    // building the screen again in the same scene adds no second one.
    for (const auto& root : scene.RootObjects())
        if (root->GetComponentInChildren<Audio::SoundManagerComponent>(true) != nullptr)
            return;
    scene.CreateObject("SoundManager").AddComponent<Audio::SoundManagerComponent>();
}

} // namespace

void BuildOptionsScreen(Core::GameObject& parent)
{
    // Done first, so a manager already exists when the sound block wakes at the end.
    EnsureSoundManager(parent.GetScene());
    // The first menu of a run brings back the display chosen in an earlier one.
    if (IDisplay* display = IDisplay::Current())
        DisplaySettings::RestoreOnce(*display);
    // Built asleep and woken whole, so every block first sees its rows.
    auto& content = parent.CreateChild("Content", false);
    // Order 0 keeps the panel beneath the rest of the content: slider parts use 1 to 3, buttons 2
    // and texts 5.
    W::Sprite(content, "Panel", {0.0f, 0.3f}, {12.6f, 9.6f}, "menu/options/panel", 0);
    W::Label(content, "Title", {0.0f, 4.25f}, 0.6f, "UI_OPTIONS", true);
    BuildGraphics(content);
    BuildSound(content);
    BuildLanguage(content);
    // The two pages over the options, each opened by its button.
    for (const auto& [page, name, key, x] :
         {std::tuple{&BuildControlsPage(parent), "ControlsButton", "UI_CONTROLS", -2.1f},
          std::tuple{&BuildAccessibilityPage(parent), "AccessibilityButton", "UI_ACCESSIBILITY", 2.1f}})
        W::Button(content, name, {x, -3.55f}, {3.6f, 0.6f}, "menu/options/button", key, true,
                  [handle = page->GetHandle()] {
                      if (Core::GameObject* p = handle.Get())
                          p->SetActive(true);
                  });
    // Comes after the page buttons too, so a single activation wakes the complete screen.
    content.SetActive(true);
}

} // namespace Brindlecove::UI
