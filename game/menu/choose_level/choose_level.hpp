// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <functional>
#include <string_view>

#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/handle.hpp"
#include "engine/input/pointer_events.hpp"
#include "game/flow/player/loadable_level.hpp"

namespace Brindlecove {
enum class SavePoint : int;
}
namespace Brindlecove::Render {
class TextRenderer;
}

namespace Brindlecove::MainMenu {

// The host's starting-level modal of the character screen. Each time it
// becomes active it offers the levels up to the device's furthest save point
// and preselects the furthest one in the lobby.
class ChooseLevelModalHandler final : public Core::Component {
public:
    // Settings.
    Core::Handle<Core::GameObject> parent;
    Core::Handle<Core::GameObject> level1Button;
    Core::Handle<Core::GameObject> level2Button;
    Core::Handle<Core::GameObject> level3Button;
    Core::Handle<Core::GameObject> level4Button;
    Core::Handle<Core::GameObject> level5Button;
    // The panel behind the buttons: it ends under the last level offered.
    Core::Handle<Core::GameObject> panel;

    void Open();
    void Close();
    // Sends the starting level to the lobby and closes the modal.
    void ChooseStartingLevel(LoadableLevel level);

    // The level sent for a save point: the opening cutscene of the furthest
    // level reached.
    [[nodiscard]] static LoadableLevel StartingLevelFor(SavePoint savePoint) noexcept;
    // The button whose level the lobby holds now, or none.
    [[nodiscard]] Core::GameObject* SelectedButton() const;

    // Button layout, in the modal's units.
    static constexpr float FirstButtonY = 2.1f;
    static constexpr float ButtonStep = 1.05f;
    static constexpr float PanelTop = 4.0f;

protected:
    void OnEnable() override;
    // The selection mark follows the lobby's starting level.
    void Update(float deltaTime) override;

private:
    [[nodiscard]] std::array<Core::GameObject*, 5> Buttons() const noexcept;
};

// A level button of the modal: a click chooses its level.
class ChooseLevelButtonHandler final : public Core::Component, public Input::IPointerHandler {
public:
    Core::Handle<ChooseLevelModalHandler> modalHandler;
    LoadableLevel level = LoadableLevel::Cutscene1Intro;

    void OnPointerClick(const Input::PointerEventData& data) override;
};

// "Level N" label that follows the lobby's starting level, in a lobby only.
class ChooseLevelIndicatorManager final : public Core::Component {
public:
    Core::Handle<Render::TextRenderer> text;

    // The level a startingLevel value starts at: 1 to 5, 1 for anything unknown.
    [[nodiscard]] static int LevelNumberFor(std::string_view startingLevel) noexcept;
    // The fixed (untranslated) label of a startingLevel value.
    [[nodiscard]] static std::string_view LabelFor(std::string_view startingLevel) noexcept;
    // What the text element shows: UI_LEVEL ("Level {0}") in the current language.
    [[nodiscard]] static std::string ShownLabelFor(std::string_view startingLevel);
    // The label last set (also without a text element).
    [[nodiscard]] std::string_view Label() const noexcept { return _label; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void SubscribeLobbyState();
    void UpdateLabel();

    Core::Subscription _onReconnect;
    Core::Subscription _languageChanged;
    std::function<void()> _stateDetach;
    std::string_view _label;
};

} // namespace Brindlecove::MainMenu
