// SPDX-License-Identifier: MIT
#include "game/services/localization/localization_manager.hpp"

#include "engine/core/game_object.hpp"
#include "engine/localization/locale.hpp"
#include "game/services/localization/locale_metadata.hpp"

namespace Brindlecove::Localization {

// Keeps the string store's target language and the engine's selected locale in step, whichever of
// them changes first. A language set here switches the store, notifies subscribers and then
// selects the matching locale; a locale selected elsewhere comes in through the registry's event
// and sets the language.
L10n::StringStore& LocalizationManager::Store() const { return _store ? *_store : L10n::StringStore::Shared(); }

L10n::LocaleRegistry& LocalizationManager::Locales() const {
  return _locales ? *_locales : L10n::LocaleRegistry::Shared();
}

const std::vector<L10n::Language>& LocalizationManager::LanguagesSupport() {
  const LocalizationManager* manager = Instance();
  return (manager ? manager->Store() : L10n::StringStore::Shared()).Languages();
}

void LocalizationManager::OnInstanceAwake() {
  GetGameObject().KeepAlive();
  // Selected before subscribing, so this first choice does not come back as a change event.
  ChangeLocale(CurrentLanguage());
  _localeSubscription =
      Locales().OnSelectedLocaleChanged().Subscribe([this](L10n::Locale* locale) { OnSelectedLocaleChanged(locale); });
}

void LocalizationManager::OnInstanceDestroy() { _localeSubscription.Unsubscribe(); }

const L10n::Language* LocalizationManager::CurrentLanguage() const { return Store().TargetLanguage(); }

void LocalizationManager::SetCurrentLanguage(const L10n::Language& language) {
  const L10n::Language* current = CurrentLanguage();
  // This also ends the round trip: ChangeLocale below selects a locale, whose event leads back
  // here with the language already set.
  if (current && current->name == language.name) return;
  // Copy: the reference may point into the store's own list.
  const L10n::Language chosen = language;
  if (!Store().SetTargetLanguage(chosen.name)) return;
  // Subscribers run after the store has switched but before the engine's locale has.
  _onLanguageChanged.Invoke();
  ChangeLocale(&chosen);
}

void LocalizationManager::ChangeLanguage(int langIndex) {
  const auto& languages = Store().Languages();
  // With 3 languages, 0 to 2 pass while -1 and 3 are ignored. The sign is tested before the cast,
  // which would turn -1 into a huge index.
  if (langIndex < 0 || static_cast<std::size_t>(langIndex) >= languages.size()) return;
  SetCurrentLanguage(languages[static_cast<std::size_t>(langIndex)]);
}

void LocalizationManager::ChangeLocale(const L10n::Language* language) {
  if (!language) return;
  L10n::LocaleRegistry& locales = Locales();
  // The first locale carrying the language's name wins; without a match the selected locale stays
  // as it was.
  for (const auto& locale : locales.AvailableLocales()) {
    for (const auto& item : locale->Metadata()) {
      const auto* metadata = dynamic_cast<const LocaleMetadata*>(item.get());
      if (metadata && metadata->storeLanguageId == language->name) {
        locales.SetSelectedLocale(locale.get());
        return;
      }
    }
  }
}

void LocalizationManager::OnSelectedLocaleChanged(L10n::Locale* locale) {
  if (!locale) return;
  const auto* metadata = locale->FindMetadata<LocaleMetadata>();
  if (!metadata) return;
  ChangeLanguage(Store().LanguageIndex(metadata->storeLanguageId));
}

}  // namespace Brindlecove::Localization
