// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "engine/core/component.hpp"
#include "engine/core/event.hpp"

namespace Brindlecove::Render {
class TextRenderer;
}

namespace Brindlecove::UI {

// One hint of a puzzle's panel. The two detectives see different halves of
// every puzzle, so each reads their own text for the same hint.
class Hint final : public Core::Component {
public:
    // Hints with this cleared are left out of the panel and show no text.
    bool visible = true;
    std::string hintAlly;
    std::string hintOldDog;
    Render::TextRenderer* label = nullptr;

    void Show();
    void Hide();
    void UpdateLabel();

protected:
    void Awake() override;

private:
    Core::Subscription _detectiveChange;
};

} // namespace Brindlecove::UI
