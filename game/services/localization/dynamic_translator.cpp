// SPDX-License-Identifier: MIT
#include "game/services/localization/dynamic_translator.hpp"

#include "engine/core/game_object.hpp"
#include "engine/localization/localized_text.hpp"
#include "game/services/localization/localization_manager.hpp"

namespace Brindlecove::Localization {

// Keeps a text binding in step with the language: Awake subscribes to the manager's language
// event, and each announcement refreshes the binding if it still exists.
void DynamicTranslator::SetTranslator(L10n::LocalizedText* translator) noexcept { _translator.Reset(translator); }

void DynamicTranslator::Awake() {
  if (!_translator) _translator.Reset(GetComponent<L10n::LocalizedText>());
  // The manager has to exist by now; without one no subscription is made, and later language
  // changes do not reach this object.
  if (auto* manager = LocalizationManager::instance()) {
    _languageChanged = manager->OnLanguageChanged().Subscribe([this] { Refresh(); });
  }
}

void DynamicTranslator::OnDestroy() { _languageChanged.Unsubscribe(); }

void DynamicTranslator::OnValidate() {
  _translator.Reset(GetComponent<L10n::LocalizedText>());
  // A text setter the binding already has is kept; only a missing one is filled in.
  if (_translator && !_translator->HasTextSetter()) {
    if (auto setter = L10n::LocalizedText::FindTextElement(GetGameObject())) _translator->SetTextSetter(std::move(setter));
  }
}

void DynamicTranslator::Refresh() {
  if (auto* translator = _translator.Get()) translator->Refresh();
}

}  // namespace Brindlecove::Localization
