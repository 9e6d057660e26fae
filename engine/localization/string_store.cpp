// SPDX-License-Identifier: MIT
#include "engine/localization/string_store.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "engine/localization/csv.hpp"
#include "engine/platform/settings_file.hpp"

namespace Brindlecove::L10n {
namespace {

// Keeps the game's languages, the target language and the translated strings, grouped by table,
// key and language name. LoadFolder reads the language list first and then passes each CSV file to
// AddTable, which matches its columns against that list. GetText then reads the tables through the
// current target. Loading problems are gathered in a LoadReport, so one bad row or file does not
// stop the rest. A language picked through SetTargetLanguage is also written to the settings file
// when the store has one.
constexpr const char* kLanguageKey = "language";
// Content files are small; anything larger is not a translation table.
constexpr std::uintmax_t kMaxFileBytes = 8 * 1024 * 1024;

std::optional<std::string> ReadFile(const std::filesystem::path& file, LoadReport& report) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  // The size is checked before reading, so an oversized file is not pulled into memory.
  if (ec || size > kMaxFileBytes) {
    report.errors.push_back(file.string() + ": missing, unreadable or too large");
    return std::nullopt;
  }
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// "fr_FR.UTF-8" -> "fr"; "C" and "POSIX" name no language.
std::string LanguageOfLocale(std::string_view locale) {
  const auto end = locale.find_first_of("_.@:");
  std::string code(locale.substr(0, end));
  std::transform(code.begin(), code.end(), code.begin(), [](unsigned char c) { return std::tolower(c); });
  return code == "c" || code == "posix" ? std::string() : code;
}

// Codes come in order of preference, and unset or empty variables are skipped. LANGUAGE "de_AT:fr"
// with LANG "en_US.UTF-8" gives "de", "fr", "en"; the same code may appear more than once.
std::vector<std::string> SystemLanguageCodes() {
  std::vector<std::string> codes;
  for (const char* variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (!value || !*value) continue;
    std::string_view list(value);
    while (!list.empty()) {  // LANGUAGE is a colon-separated preference list
      const auto colon = list.find(':');
      if (auto code = LanguageOfLocale(list.substr(0, colon)); !code.empty()) codes.push_back(std::move(code));
      if (colon == std::string_view::npos) break;
      list.remove_prefix(colon + 1);
    }
  }
  return codes;
}

}  // namespace

std::filesystem::path StringStore::DefaultStorage() { return Platform::ConfigDirectory() / "language.cfg"; }

StringStore& StringStore::Shared() {
  static StringStore store;
  return store;
}

// Without a path _storage stays null, and the target language is neither read from disk nor saved.
StringStore::StringStore(std::optional<std::filesystem::path> storage) {
  if (storage) _storage = std::make_unique<Platform::SettingsFile>(std::move(*storage));
}

StringStore::~StringStore() = default;

int StringStore::LanguageIndex(std::string_view name) const noexcept {
  for (std::size_t i = 0; i < _languages.size(); ++i) {
    if (_languages[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

// The pointer leads into _languages, so it must not be kept across SetLanguages, which replaces
// that list.
const Language* StringStore::TargetLanguage() const noexcept {
  return _target >= 0 ? &_languages[static_cast<std::size_t>(_target)] : nullptr;
}

void StringStore::ChooseInitialTarget() {
  const std::string previous = _target >= 0 ? _languages[static_cast<std::size_t>(_target)].name : std::string();
  _target = -1;
  if (_languages.empty()) return;
  if (_storage) {
    // A stored name that is no longer among the languages gives -1, which lets the later choices
    // run.
    if (const auto stored = _storage->Get(kLanguageKey)) _target = LanguageIndex(*stored);
  }
  if (_target < 0 && !previous.empty()) _target = LanguageIndex(previous);
  if (_target < 0) {
    // The outer loop runs over the codes, so the user's preference beats the list order: codes
    // "fr", "en" pick French even when English is listed first.
    for (const std::string& code : SystemLanguageCodes()) {
      const auto it = std::find_if(_languages.begin(), _languages.end(), [&](const Language& l) { return l.code == code; });
      if (it != _languages.end()) {
        _target = static_cast<int>(it - _languages.begin());
        break;
      }
    }
  }
  // The first language is the last resort here, as it is in GetText.
  if (_target < 0) _target = 0;
}

void StringStore::SetLanguages(std::vector<Language> languages) {
  _languages = std::move(languages);
  ChooseInitialTarget();
}

bool StringStore::SetTargetLanguage(std::string_view name) {
  const int index = LanguageIndex(name);
  if (index < 0) return false;
  // Saved before the check for an unchanged target, so confirming a language that was chosen
  // automatically still records it as the player's choice.
  if (_storage) {
    try {
      _storage->Set(kLanguageKey, name);
    } catch (const std::invalid_argument&) {
      // A language name spanning lines (content error) stays unsaved rather than break the choice.
    }
  }
  if (index == _target) return true;
  // Must be set before the event is raised: listeners such as LocalizedText call GetText at once,
  // which reads the target.
  _target = index;
  _onTargetLanguageChanged.Invoke();
  return true;
}

// The languages must be set beforehand, since a column that matches none of them is reported and
// its texts are dropped. Parsing comes before _tables is touched, so a failed parse leaves the
// stored tables as they were.
LoadReport StringStore::AddTable(const std::string& tableName, std::string_view csv) {
  LoadReport report;
  std::string error;
  const auto rows = ParseCsv(csv, &error);
  if (!rows) {
    report.errors.push_back(tableName + ": " + error);
    return report;
  }
  if (rows->empty()) {
    report.errors.push_back(tableName + ": no header line");
    return report;
  }
  const auto& header = rows->front();
  // Column -> language name; empty for columns that name no language.
  std::vector<std::string> columns(header.size());
  // Column 0 holds the keys, so its heading is not checked.
  for (std::size_t c = 1; c < header.size(); ++c) {
    // A heading may be a language's name or its code, but texts are stored under the name, which
    // the lookups use. Headings that start with '#' are skipped without an error, so they can hold
    // notes.
    const auto it = std::find_if(_languages.begin(), _languages.end(),
                                 [&](const Language& l) { return l.name == header[c] || l.code == header[c]; });
    if (it != _languages.end()) {
      columns[c] = it->name;
    } else if (!header[c].empty() && header[c].front() != '#') {
      report.errors.push_back(tableName + ": column \"" + header[c] + "\" names no language");
    }
  }
  // An existing table of this name is extended, so "the first wins" also applies to keys from
  // earlier calls.
  Table& table = _tables[tableName];
  for (std::size_t r = 1; r < rows->size(); ++r) {
    const auto& row = (*rows)[r];
    if (row.front().empty()) {
      // Counts parsed rows with the header as 1. Dropped blank lines and line breaks inside quotes
      // make it differ from the line in the file.
      report.errors.push_back(tableName + ": row " + std::to_string(r + 1) + " has no key");
      continue;
    }
    if (table.contains(row.front())) {
      report.errors.push_back(tableName + ": key " + row.front() + " appears twice; the first wins");
      continue;
    }
    Row& texts = table[row.front()];
    // Cells beyond the header are ignored, and a short row simply lacks its last languages.
    for (std::size_t c = 1; c < row.size() && c < columns.size(); ++c) {
      // An empty cell is not stored, so GetText falls back for it and MissingTranslations lists
      // the key.
      if (!columns[c].empty() && !row[c].empty()) texts[columns[c]] = row[c];
    }
  }
  return report;
}

LoadReport StringStore::LoadFolder(const std::filesystem::path& folder) {
  LoadReport report;
  if (const auto text = ReadFile(folder / "languages.json", report)) {
    // With exceptions turned off, malformed JSON gives a discarded value that is not an object, so
    // it ends in the error branch below.
    const auto json = nlohmann::json::parse(*text, nullptr, false);
    std::vector<Language> languages;
    if (json.is_object() && json.contains("languages") && json["languages"].is_array()) {
      for (const auto& entry : json["languages"]) {
        if (!entry.is_object() || !entry.contains("name") || !entry["name"].is_string() ||
            entry["name"].get<std::string>().empty()) {
          report.errors.push_back("languages.json: a language without a name");
          continue;
        }
        Language language{entry["name"].get<std::string>(), entry.value("code", std::string()),
                          entry.value("displayName", entry["name"].get<std::string>())};
        // Checks the languages already in the store as well as those read so far from this file.
        if (LanguageIndex(language.name) >= 0 ||
            std::any_of(languages.begin(), languages.end(), [&](const Language& l) { return l.name == language.name; })) {
          report.errors.push_back("languages.json: " + language.name + " appears twice");
          continue;
        }
        languages.push_back(std::move(language));
      }
    } else {
      report.errors.push_back("languages.json: expected an object with a \"languages\" array");
    }
    // New languages go after the existing ones, so the first language, GetText's fallback, stays
    // the same when the store already had some.
    std::vector<Language> all = _languages;
    all.insert(all.end(), languages.begin(), languages.end());
    SetLanguages(std::move(all));
  }
  std::error_code ec;
  std::vector<std::filesystem::path> tables;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_regular_file() && it->path().extension() == ".csv") tables.push_back(it->path());
  }
  // Directory order is unspecified; sorting gives the tables and their errors a stable order.
  std::sort(tables.begin(), tables.end());
  for (const auto& file : tables) {
    if (const auto text = ReadFile(file, report)) {
      // The file name without its extension becomes the table name: "Main.csv" fills "Main", the
      // default table of LocalizedText.
      auto added = AddTable(file.stem().string(), *text);
      report.errors.insert(report.errors.end(), added.errors.begin(), added.errors.end());
    }
  }
  return report;
}

// Tries the target language, then the first language, then returns the key itself. With English
// first and French as target, a key that has only English text shows in English, and an unknown
// key or table shows the key.
std::string StringStore::GetText(std::string_view tableName, std::string_view key) const {
  const auto table = _tables.find(tableName);
  if (table == _tables.end()) return std::string(key);
  const auto row = table->second.find(key);
  if (row == table->second.end()) return std::string(key);
  if (const Language* target = TargetLanguage()) {
    if (const auto text = row->second.find(target->name); text != row->second.end()) return text->second;
  }
  if (!_languages.empty()) {
    if (const auto text = row->second.find(_languages.front().name); text != row->second.end()) return text->second;
  }
  return std::string(key);
}

bool StringStore::HasKey(std::string_view tableName, std::string_view key) const noexcept {
  const auto table = _tables.find(tableName);
  return table != _tables.end() && table->second.contains(key);
}

std::vector<std::string> StringStore::Keys(std::string_view tableName) const {
  std::vector<std::string> keys;
  if (const auto table = _tables.find(tableName); table != _tables.end()) {
    for (const auto& [key, row] : table->second) keys.push_back(key);
  }
  return keys;
}

std::vector<std::string> StringStore::TableNames() const {
  std::vector<std::string> names;
  for (const auto& [name, table] : _tables) names.push_back(name);
  return names;
}

// Takes the language's name, not its code, because rows are stored by name. An unknown table gives
// an empty list, just like a complete one.
std::vector<std::string> StringStore::MissingTranslations(std::string_view tableName, std::string_view language) const {
  std::vector<std::string> missing;
  if (const auto table = _tables.find(tableName); table != _tables.end()) {
    for (const auto& [key, row] : table->second) {
      if (!row.contains(language)) missing.push_back(key);
    }
  }
  return missing;
}

}  // namespace Brindlecove::L10n
