// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/localization/locale.hpp"
#include "engine/localization/string_store.hpp"

namespace Brindlecove::Localization {

// Attached to an engine locale: the name of the string-store language it matches.
class LocaleMetadata final : public L10n::LocaleMetadataItem {
 public:
  explicit LocaleMetadata(std::string storeLanguageId) : storeLanguageId(std::move(storeLanguageId)) {}
  std::string storeLanguageId;
};

// Adds the locales listed under "locales" in languages.json ({"code", "name",
// "storeLanguageId"}; the last is optional) to the registry. Returns the
// problems found; entries without a code are skipped.
std::vector<std::string> LoadLocales(L10n::LocaleRegistry& registry, const std::filesystem::path& languagesJson);

// Start-up loading of a translations folder (content/localization): the
// store's languages and tables, then the engine locales. Returns every
// problem found; what loaded is usable either way.
std::vector<std::string> LoadLocalization(const std::filesystem::path& folder,
                                          L10n::StringStore& store = L10n::StringStore::Shared(),
                                          L10n::LocaleRegistry& registry = L10n::LocaleRegistry::Shared());

}  // namespace Brindlecove::Localization
