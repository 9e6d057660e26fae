// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <string>

#include "engine/localization/locale.hpp"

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

}  // namespace Brindlecove::Localization
