// SPDX-License-Identifier: MIT
#pragma once

#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/handle.hpp"

namespace Brindlecove::L10n {
class LocalizedText;
}

namespace Brindlecove::Localization {

// Refreshes the text binding on its object whenever the localization
// manager announces a new language.
class DynamicTranslator final : public Core::Component {
 public:
  void SetTranslator(L10n::LocalizedText* translator) noexcept;
  [[nodiscard]] L10n::LocalizedText* Translator() const noexcept { return _translator.Get(); }

 protected:
  void Awake() override;
  void OnDestroy() override;
  // Wires the binding of this object to the object's text element.
  void OnValidate() override;

 private:
  void Refresh();

  Core::Handle<L10n::LocalizedText> _translator;
  Core::Subscription _languageChanged;
};

}  // namespace Brindlecove::Localization
