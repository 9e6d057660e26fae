// SPDX-License-Identifier: MIT
#include "engine/localization/locale.hpp"

#include <algorithm>

namespace Brindlecove::L10n {

// Owns the available locales and keeps a plain pointer to the selected one. Added locales stay at
// their address while the list grows, so returned references hold until Clear destroys them.
// FindByCode dereferences each entry, so a null locale must not be added.
LocaleRegistry& LocaleRegistry::Shared() {
  static LocaleRegistry registry;
  return registry;
}

Locale& LocaleRegistry::AddLocale(std::unique_ptr<Locale> locale) {
  _locales.push_back(std::move(locale));
  return *_locales.back();
}

void LocaleRegistry::Clear() noexcept {
  _locales.clear();
  _selected = nullptr;
}

Locale* LocaleRegistry::FindByCode(std::string_view code) const noexcept {
  for (const auto& locale : _locales) {
    if (locale->Code() == code) return locale.get();
  }
  return nullptr;
}

void LocaleRegistry::SetSelectedLocale(Locale* locale) {
  if (locale == _selected) return;
  if (locale && std::none_of(_locales.begin(), _locales.end(), [&](const auto& l) { return l.get() == locale; })) {
    return;
  }
  // Stored before the event is raised, so a listener that calls SelectedLocale gets the new one.
  _selected = locale;
  _onSelectedLocaleChanged.Invoke(locale);
}

}  // namespace Brindlecove::L10n
