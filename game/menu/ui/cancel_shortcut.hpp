// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "game/interaction/input_maps/controls.hpp"

namespace Brindlecove::UI {

// The "Cancel" action of the "Common" map (Escape) as the back button of the
// screen it sits on: only the shown screen's shortcut listens.
class CancelShortcut final : public Core::Component, private Controls::ICommonActions {
public:
    Core::Event<> onCancel;
    // On a page opened over a screen (the controls page over the options):
    // while such a page is open only the newest one listens, so one Escape
    // closes the page and not the screen under it too.
    bool overlay = false;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update(float deltaTime) override;

private:
    void OnCancel(const Controls::Context& context) override;
    void OnToggleHints(const Controls::Context&) override {}
    std::unique_ptr<Controls> _controls;
    // The key that opened this screen (Escape on the screen before) is still
    // down when it wakes: only a press that starts afterwards counts.
    bool _armed = false;
};

} // namespace Brindlecove::UI
