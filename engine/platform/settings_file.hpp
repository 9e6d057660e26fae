// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace Brindlecove::Platform {

// $XDG_CONFIG_HOME/brindlecove, or ~/.config/brindlecove without it.
[[nodiscard]] std::filesystem::path ConfigDirectory();

// A small "key=value" file for one subsystem's own settings (sound volumes,
// chosen language). The file is outside input: lines that do not parse are
// skipped and the others kept; a file over 64 KiB is refused from its size,
// never read. A damaged file is reported in one warning per run (long lines
// cut to 200 bytes) and kept as "<name>.damaged-<UTC time>" before the first
// Set rewrites it. Every Set writes the whole file through a temporary and a
// rename, so a crash mid-write leaves the previous file.
class SettingsFile {
 public:
  explicit SettingsFile(std::filesystem::path path);

  [[nodiscard]] std::optional<std::string> Get(std::string_view key) const;
  [[nodiscard]] std::optional<float> GetFloat(std::string_view key) const;
  // Keys are letters, digits, '_', '.' and '-'; values one line. Throws
  // std::invalid_argument for others. Returns false when saving failed (the
  // value is still kept for this run).
  bool Set(std::string_view key, std::string_view value);
  bool SetFloat(std::string_view key, float value);
  // Forgets one key, or every key, and saves. False when saving failed.
  bool Remove(std::string_view key);
  bool Clear();
  [[nodiscard]] const std::map<std::string, std::string, std::less<>>& Values() const noexcept { return _values; }

  // The stored number held to low..high; `fallback` when absent or not a
  // number. A value that had to be changed is reported (once per run).
  [[nodiscard]] float GetFloatClamped(std::string_view key, float low, float high, float fallback) const;
  // For a reader that found `key`'s value unusable: the warning (once per
  // run per file) names the key, the value cut short and `why`.
  void ReportBadValue(std::string_view key, std::string_view why) const;

  [[nodiscard]] const std::filesystem::path& Path() const noexcept { return _path; }

 private:
  void Load();
  bool Save();
  void Report(const std::string& text) const;

  std::filesystem::path _path;
  std::map<std::string, std::string, std::less<>> _values;
  bool _damaged = false;  // a copy is kept before the next Set replaces the file
};

}  // namespace Brindlecove::Platform
