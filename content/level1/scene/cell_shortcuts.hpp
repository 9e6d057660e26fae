// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <memory>

#include "engine/core/component.hpp"
#include "game/interaction/input_maps/controls.hpp"

namespace Brindlecove::UI {
class DrawOnAnythingButton;
}

namespace Brindlecove::Content::Level1 {

// The keyboard of the cell: "Toggle Hints" of map "Common" opens or closes
// the hints of the puzzle in sight; "Toggle", "Undo" and "Reset" of map
// "Draw On Anything" drive the draw button.
class CellShortcuts final : public Core::Component,
                            private Controls::ICommonActions,
                            private Controls::IDrawOnAnythingActions {
public:
    std::function<void(const Input::CallbackContext&)> toggleHints;
    UI::DrawOnAnythingButton* drawButton = nullptr;
    // False while the keys must not act (the level is still covered); unset: always.
    std::function<bool()> available;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnCancel(const Controls::Context&) override {}
    void OnToggleHints(const Controls::Context& context) override;
    void OnToggle(const Controls::Context& context) override;
    void OnUndo(const Controls::Context& context) override;
    void OnReset(const Controls::Context& context) override;
    [[nodiscard]] bool Available() const { return !available || available(); }

    std::unique_ptr<Controls> _controls;
};

} // namespace Brindlecove::Content::Level1
