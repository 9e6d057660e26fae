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
// skipped. Every Set writes the whole file through a temporary and a rename,
// so a crash mid-write leaves the previous file.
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

  [[nodiscard]] const std::filesystem::path& Path() const noexcept { return _path; }

 private:
  void Load();
  bool Save() const;

  std::filesystem::path _path;
  std::map<std::string, std::string, std::less<>> _values;
};

}  // namespace Brindlecove::Platform
