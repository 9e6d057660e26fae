// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/event.hpp"
#include "engine/localization/composite_format.hpp"

namespace Brindlecove::Platform {
class SettingsFile;
}

namespace Brindlecove::L10n {

struct Language {
  std::string name;         // the store's identifier of the language ("English")
  std::string code;         // ISO 639-1 code ("en")
  std::string displayName;  // how the language selector shows it ("English", "Français")
};

struct LoadReport {
  std::vector<std::string> errors;
  [[nodiscard]] bool Ok() const noexcept { return errors.empty(); }
};

// Tables of translations: each table maps keys to one text per language.
// Knows the supported languages and the target language, which it keeps in
// its own file across runs.
//
// Content layout of a folder: languages.json ({"languages": [{"name", "code",
// "displayName"}...]}) and one <Table>.csv per table with the header
// "Key,<language name or code>,..." and one line per key.
class StringStore {
 public:
  // $XDG_CONFIG_HOME/brindlecove/language.cfg
  [[nodiscard]] static std::filesystem::path DefaultStorage();
  // The process-wide store the game's texts use.
  [[nodiscard]] static StringStore& Shared();

  // No storage path: the language choice lives only for this run.
  explicit StringStore(std::optional<std::filesystem::path> storage = DefaultStorage());
  ~StringStore();
  StringStore(const StringStore&) = delete;
  StringStore& operator=(const StringStore&) = delete;

  // Loads languages.json and every .csv table of the folder. Problems are
  // collected in the report; what did load stays usable.
  LoadReport LoadFolder(const std::filesystem::path& folder);
  // Replaces the languages; tables loaded before keep their columns by name.
  void SetLanguages(std::vector<Language> languages);
  // Adds (or extends) a table from CSV text in the format above.
  LoadReport AddTable(const std::string& table, std::string_view csv);

  [[nodiscard]] const std::vector<Language>& Languages() const noexcept { return _languages; }
  // Index of the language with that name, or -1.
  [[nodiscard]] int LanguageIndex(std::string_view name) const noexcept;
  // Null only while no language is known.
  [[nodiscard]] const Language* TargetLanguage() const noexcept;
  [[nodiscard]] int TargetLanguageIndex() const noexcept { return _target; }
  // Makes the named language the target and saves the choice. False (and no
  // change) for an unknown name. Raises OnTargetLanguageChanged on a change.
  bool SetTargetLanguage(std::string_view name);

  // The key's text in the target language; the first language's text where
  // the target has none; the key itself for a key the table lacks.
  [[nodiscard]] std::string GetText(std::string_view table, std::string_view key) const;
  template <class... Args>
  [[nodiscard]] std::string Format(std::string_view table, std::string_view key, const Args&... values) const {
    return L10n::Format(GetText(table, key), values...);
  }
  [[nodiscard]] bool HasKey(std::string_view table, std::string_view key) const noexcept;
  [[nodiscard]] std::vector<std::string> Keys(std::string_view table) const;
  [[nodiscard]] std::vector<std::string> TableNames() const;
  // Keys of the table without a text in the named language (content checks).
  [[nodiscard]] std::vector<std::string> MissingTranslations(std::string_view table,
                                                             std::string_view language) const;

  [[nodiscard]] Core::Event<>& OnTargetLanguageChanged() noexcept { return _onTargetLanguageChanged; }

 private:
  using Row = std::map<std::string, std::string, std::less<>>;  // language name -> text
  using Table = std::map<std::string, Row, std::less<>>;        // key -> row

  void ChooseInitialTarget();

  std::unique_ptr<Platform::SettingsFile> _storage;
  std::vector<Language> _languages;
  std::map<std::string, Table, std::less<>> _tables;
  int _target = -1;
  Core::Event<> _onTargetLanguageChanged;
};

}  // namespace Brindlecove::L10n
