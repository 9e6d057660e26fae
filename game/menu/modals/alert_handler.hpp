// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"

namespace Brindlecove::Render {
class TextRenderer;
}

namespace Brindlecove::UI {

// The root of one alert overlay: its text and what its confirm button does.
class AlertHandler final : public Core::Component {
public:
    Core::Handle<Render::TextRenderer> text;
    std::function<void()> clickCallback;
    // The ModalManager's number of this alert.
    int alertId = 0;

    void SetText(const std::string& message);
    void SetCallback(std::function<void()> callback) { clickCallback = std::move(callback); }
    // Runs the click action, then removes the alert.
    void OnButtonClick();
    [[nodiscard]] bool Confirmed() const noexcept { return _confirmed; }

private:
    bool _confirmed = false;
};

} // namespace Brindlecove::UI
