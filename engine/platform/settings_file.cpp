// SPDX-License-Identifier: MIT
#include "engine/platform/settings_file.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace Brindlecove::Platform {
namespace {

// Larger files are not ours; reading them would only waste memory.
constexpr std::uintmax_t kMaxFileBytes = 64 * 1024;

bool ValidKey(std::string_view key) noexcept {
  if (key.empty() || key.size() > 128) return false;
  for (char c : key) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '_' || c == '.' || c == '-';
    if (!ok) return false;
  }
  return true;
}

bool ValidValue(std::string_view value) noexcept {
  return value.find_first_of("\r\n") == std::string_view::npos && value.size() <= 4096;
}

}  // namespace

std::filesystem::path ConfigDirectory() {
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') {
    return std::filesystem::path(xdg) / "brindlecove";
  }
  if (const char* home = std::getenv("HOME"); home && *home) {
    return std::filesystem::path(home) / ".config" / "brindlecove";
  }
  return std::filesystem::temp_directory_path() / "brindlecove";
}

SettingsFile::SettingsFile(std::filesystem::path path) : _path(std::move(path)) { Load(); }

void SettingsFile::Load() {
  std::error_code ec;
  const auto size = std::filesystem::file_size(_path, ec);
  if (ec || size > kMaxFileBytes) return;
  std::ifstream in(_path);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string_view key(line.data(), eq);
    if (!ValidKey(key)) continue;
    _values[std::string(key)] = line.substr(eq + 1);
  }
}

bool SettingsFile::Save() const {
  std::error_code ec;
  std::filesystem::create_directories(_path.parent_path(), ec);
  auto temporary = _path;
  temporary += ".tmp";
  {
    std::ofstream out(temporary, std::ios::trunc);
    if (!out) return false;
    for (const auto& [key, value] : _values) out << key << '=' << value << '\n';
    out.flush();
    if (!out) return false;
  }
  std::filesystem::rename(temporary, _path, ec);
  return !ec;
}

std::optional<std::string> SettingsFile::Get(std::string_view key) const {
  const auto it = _values.find(key);
  if (it == _values.end()) return std::nullopt;
  return it->second;
}

std::optional<float> SettingsFile::GetFloat(std::string_view key) const {
  const auto text = Get(key);
  if (!text) return std::nullopt;
  float value = 0;
  const char* end = text->data() + text->size();
  const auto [ptr, ec] = std::from_chars(text->data(), end, value);
  if (ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

bool SettingsFile::Set(std::string_view key, std::string_view value) {
  if (!ValidKey(key)) throw std::invalid_argument("SettingsFile: key must be letters, digits, '_', '.' or '-'");
  if (!ValidValue(value)) throw std::invalid_argument("SettingsFile: value must be one line of at most 4096 bytes");
  _values[std::string(key)] = std::string(value);
  return Save();
}

bool SettingsFile::SetFloat(std::string_view key, float value) {
  char buffer[32];
  const auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return Set(key, std::string_view(buffer, ec == std::errc() ? static_cast<std::size_t>(ptr - buffer) : 0));
}

}  // namespace Brindlecove::Platform
