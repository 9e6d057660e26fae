// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/event.hpp"

namespace Brindlecove::L10n {

// Base of the metadata items a locale can carry; the game defines its own.
class LocaleMetadataItem {
 public:
  virtual ~LocaleMetadataItem() = default;
};

// An engine locale (fonts, images, number formats follow it), with metadata
// items in the order they were attached.
class Locale {
 public:
  Locale(std::string code, std::string name) : _code(std::move(code)), _name(std::move(name)) {}

  [[nodiscard]] const std::string& Code() const noexcept { return _code; }
  [[nodiscard]] const std::string& Name() const noexcept { return _name; }

  void AddMetadata(std::unique_ptr<LocaleMetadataItem> item) { _metadata.push_back(std::move(item)); }
  [[nodiscard]] const std::vector<std::unique_ptr<LocaleMetadataItem>>& Metadata() const noexcept {
    return _metadata;
  }
  // The first item of type T, or null.
  template <class T>
  [[nodiscard]] const T* FindMetadata() const noexcept {
    for (const auto& item : _metadata) {
      if (const auto* typed = dynamic_cast<const T*>(item.get())) return typed;
    }
    return nullptr;
  }

 private:
  std::string _code;
  std::string _name;
  std::vector<std::unique_ptr<LocaleMetadataItem>> _metadata;
};

// The available locales and the selected one.
class LocaleRegistry {
 public:
  // The process-wide registry the game uses.
  [[nodiscard]] static LocaleRegistry& Shared();

  Locale& AddLocale(std::unique_ptr<Locale> locale);
  void Clear() noexcept;
  [[nodiscard]] std::span<const std::unique_ptr<Locale>> AvailableLocales() const noexcept { return _locales; }
  [[nodiscard]] Locale* FindByCode(std::string_view code) const noexcept;

  [[nodiscard]] Locale* SelectedLocale() const noexcept { return _selected; }
  // Selects one of the available locales (null: none). Raises
  // OnSelectedLocaleChanged only when the selection really changes; a
  // locale that is not in the registry is ignored.
  void SetSelectedLocale(Locale* locale);

  [[nodiscard]] Core::Event<Locale*>& OnSelectedLocaleChanged() noexcept { return _onSelectedLocaleChanged; }

 private:
  std::vector<std::unique_ptr<Locale>> _locales;
  Locale* _selected = nullptr;
  Core::Event<Locale*> _onSelectedLocaleChanged;
};

}  // namespace Brindlecove::L10n
