// SPDX-License-Identifier: MIT
#include "game/services/localization/locale_metadata.hpp"

#include <nlohmann/json.hpp>

#include <fstream>

namespace Brindlecove::Localization {

// Loads translations at start-up: the string store's languages and tables first, then the engine
// locales from languages.json. Problems are collected as text instead of stopping the load, and a
// store language name attached to a locale is what LocalizationManager later matches the two by.
std::vector<std::string> LoadLocales(L10n::LocaleRegistry& registry, const std::filesystem::path& languagesJson) {
  std::vector<std::string> problems;
  std::ifstream in(languagesJson);
  if (!in) return {languagesJson.string() + ": cannot be read"};
  // Parsing without exceptions gives a discarded value for malformed text, which is not an object
  // and so ends in the message below.
  const auto json = nlohmann::json::parse(in, nullptr, false);
  if (!json.is_object() || !json.contains("locales") || !json["locales"].is_array()) {
    return {languagesJson.string() + ": expected an object with a \"locales\" array"};
  }
  for (const auto& entry : json["locales"]) {
    if (!entry.is_object() || !entry.contains("code") || !entry["code"].is_string()) {
      problems.push_back(languagesJson.string() + ": a locale without a code");
      continue;
    }
    const std::string code = entry["code"].get<std::string>();
    // A missing name falls back to the code: {"code": "de"} gives a locale named "de".
    auto locale = std::make_unique<L10n::Locale>(code, entry.value("name", code));
    // A locale without this id is still added, but ChangeLocale cannot match it to a store
    // language.
    if (entry.contains("storeLanguageId") && entry["storeLanguageId"].is_string()) {
      locale->AddMetadata(std::make_unique<LocaleMetadata>(entry["storeLanguageId"].get<std::string>()));
    }
    registry.AddLocale(std::move(locale));
  }
  return problems;
}

std::vector<std::string> LoadLocalization(const std::filesystem::path& folder, L10n::StringStore& store,
                                          L10n::LocaleRegistry& registry) {
  std::vector<std::string> problems = store.LoadFolder(folder).errors;
  const auto locales = LoadLocales(registry, folder / "languages.json");
  problems.insert(problems.end(), locales.begin(), locales.end());
  return problems;
}

}  // namespace Brindlecove::Localization
