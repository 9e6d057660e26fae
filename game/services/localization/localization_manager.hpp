// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/event.hpp"
#include "engine/core/single_instance.hpp"
#include "engine/localization/string_store.hpp"

namespace Brindlecove::L10n {
class Locale;
class LocaleRegistry;
}  // namespace Brindlecove::L10n

namespace Brindlecove::Localization {

// Keeps the string store's target language and the engine's selected locale
// in step, and tells the game's texts when the language changes. One per
// process; it survives scene loads.
class LocalizationManager final : public Core::SingleInstance<LocalizationManager> {
 public:
  [[nodiscard]] static LocalizationManager* instance() noexcept { return Instance(); }

  // Settings. Store and locales default to the process-wide ones.
  void SetGridName(std::string gridName) { _gridName = std::move(gridName); }
  void SetStore(L10n::StringStore* store) noexcept { _store = store; }
  void SetLocales(L10n::LocaleRegistry* locales) noexcept { _locales = locales; }

  // The store's supported languages (of the instance's store, or the shared one).
  [[nodiscard]] static const std::vector<L10n::Language>& LanguagesSupport();

  // The store's target language (null while the store knows no language).
  [[nodiscard]] const L10n::Language* CurrentLanguage() const;
  // Nothing when it already is the target or the store does not know it;
  // otherwise: target, OnLanguageChanged, then ChangeLocale.
  void SetCurrentLanguage(const L10n::Language& language);
  // Out-of-range indices are ignored.
  void ChangeLanguage(int langIndex);
  // Selects the first engine locale whose LocaleMetadata names the language.
  void ChangeLocale(const L10n::Language* language);

  template <class... Args>
  [[nodiscard]] std::string Translate(std::string_view key, const Args&... values) const {
    return Store().Format(_gridName, key, values...);
  }

  [[nodiscard]] Core::Event<>& OnLanguageChanged() noexcept { return _onLanguageChanged; }
  [[nodiscard]] const std::string& GridName() const noexcept { return _gridName; }

 protected:
  void OnInstanceAwake() override;
  void OnInstanceDestroy() override;

 private:
  [[nodiscard]] L10n::StringStore& Store() const;
  [[nodiscard]] L10n::LocaleRegistry& Locales() const;
  void OnSelectedLocaleChanged(L10n::Locale* locale);

  std::string _gridName = "Main";
  L10n::StringStore* _store = nullptr;
  L10n::LocaleRegistry* _locales = nullptr;
  Core::Event<> _onLanguageChanged;
  Core::Subscription _localeSubscription;
};

}  // namespace Brindlecove::Localization
