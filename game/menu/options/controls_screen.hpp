// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/handle.hpp"
#include "engine/input/input_controls.hpp"

namespace Brindlecove::Render {
class TextRenderer;
}

namespace Brindlecove::UI {

// The options' controls page: one input map at a time, each action with
// its key and its gamepad button; a click on either waits for the next key
// or button (Escape gives up), conflicts are marked and explained, and
// "Reset all" brings the shipped controls back. Changes are saved at once.
class ControlsRemap final : public Core::Component {
public:
    static constexpr std::size_t MaxRows = 8;

    struct RowView {
        Core::Handle<Core::GameObject> row;
        Core::Handle<Render::TextRenderer> label;
        Core::Handle<Render::TextRenderer> key;
        Core::Handle<Render::TextRenderer> pad;
        Core::Handle<Core::GameObject> keyConflict;
        Core::Handle<Core::GameObject> padConflict;
    };
    Core::Handle<Render::TextRenderer> mapLabel;
    Core::Handle<Render::TextRenderer> status;
    std::vector<RowView> rows;

    void NextMap();
    void PreviousMap();
    // Starts waiting for a key (or a gamepad button) for row `row` of the page.
    void Capture(std::size_t row, Input::DeviceKind device);
    void CancelCapture();
    void ResetAll();

    [[nodiscard]] std::size_t MapIndex() const noexcept { return _map; }
    [[nodiscard]] const std::vector<std::string>& Maps() const noexcept { return _maps; }
    [[nodiscard]] bool Capturing() const noexcept { return _capture.has_value(); }
    // The text a binding path shows ("Space", "←", "Pad A"), in the current language.
    [[nodiscard]] static std::string ControlName(std::string_view path);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update(float deltaTime) override;

private:
    struct Line {
        std::string action;
        std::string part;
        std::optional<std::size_t> key;  // index into the store's rows
        std::optional<std::size_t> pad;
    };
    struct Waiting {
        std::size_t line;
        Input::DeviceKind device;
        std::vector<std::uint16_t> heldAtStart;
    };
    void Refresh();
    [[nodiscard]] std::vector<Line> Lines() const;
    [[nodiscard]] std::string ActionName(std::string_view map, std::string_view action, std::string_view part) const;
    [[nodiscard]] std::vector<std::uint16_t> Held(Input::DeviceKind device) const;

    std::vector<std::string> _maps;
    std::size_t _map = 0;
    std::optional<Waiting> _capture;
    Core::Subscription _changed;
    Core::Subscription _language;
};

// Builds the controls page under `parent` (closed) and returns it.
Core::GameObject& BuildControlsPage(Core::GameObject& parent);

} // namespace Brindlecove::UI
