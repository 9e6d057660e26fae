// SPDX-License-Identifier: MIT
#pragma once

#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/handle.hpp"

namespace Brindlecove::Render {
class TextRenderer;
}
namespace Brindlecove::L10n {
class StringStore;
}

namespace Brindlecove::UI {

// The language row of the options screen: arrows step through the store's
// languages; the label shows the chosen one's own name. The store keeps the
// choice across runs; the localization manager, when there is one, also
// switches the engine locale and refreshes the texts.
class LanguageSelector final : public Core::Component {
public:
    Core::Handle<Render::TextRenderer> label;
    // Null takes the shared store.
    L10n::StringStore* store = nullptr;

    void SelectNextLanguage();
    void SelectPrevLanguage();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    [[nodiscard]] L10n::StringStore& Store() const;
    void Step(int delta);
    void UpdateLabel();
    Core::Subscription _changed;
};

} // namespace Brindlecove::UI
