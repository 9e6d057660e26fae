// SPDX-License-Identifier: MIT
#include "engine/platform/settings_file.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "engine/core/platform_log.hpp"
#include "engine/core/settings_guard.hpp"

namespace Brindlecove::Platform {
namespace {

namespace Guard = Core::SettingsGuard;

// Larger files are not ours; reading them would only waste memory.
constexpr std::uintmax_t kMaxFileBytes = 64 * 1024;
// Enforced both when a value is set and when a line is loaded.
constexpr std::size_t kMaxValueBytes = 4096;
// A warning names the first few bad lines; a file of garbage is one line of log.
constexpr std::size_t kReportedLines = 5;

// Accepts 1 to 128 characters. Leaving out '=' and line breaks is what lets Load end the key at
// the first '='. The explicit ranges do not depend on the locale.
bool ValidKey(std::string_view key) noexcept {
  if (key.empty() || key.size() > 128) return false;
  for (char c : key) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '_' || c == '.' || c == '-';
    if (!ok) return false;
  }
  return true;
}

// A line break would split the entry into two lines on the next load. An '=' is fine, since only
// the first one in a line separates.
bool ValidValue(std::string_view value) noexcept {
  return value.find_first_of("\r\n") == std::string_view::npos && value.size() <= kMaxValueBytes;
}

// Gives the shortest text that reads back as the same float, so 0.1f prints as 0.1 without
// rounding noise. A failed conversion yields an empty string.
std::string FloatText(float value) {
  char buffer[32];
  const auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, ec == std::errc() ? static_cast<std::size_t>(ptr - buffer) : 0);
}

}  // namespace

std::filesystem::path ConfigDirectory() {
  // Only an absolute path counts; a relative one would depend on the current directory and is
  // passed over in favour of HOME.
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') {
    return std::filesystem::path(xdg) / "brindlecove";
  }
  if (const char* home = std::getenv("HOME"); home && *home) {
    return std::filesystem::path(home) / ".config" / "brindlecove";
  }
  return std::filesystem::temp_directory_path() / "brindlecove";
}

SettingsFile::SettingsFile(std::filesystem::path path) : _path(std::move(path)) { Load(); }

// Fills the map from the file and never throws for bad content: unusable lines are collected into
// one warning. A missing file is the ordinary first run and stays silent.
void SettingsFile::Load() {
  const Guard::ReadResult read = Guard::ReadSmallFile(_path, kMaxFileBytes);
  if (read.status == Guard::ReadStatus::Missing) return;
  if (read.status != Guard::ReadStatus::Read) {
    _damaged = read.status == Guard::ReadStatus::TooLarge;
    Report(std::string("it is ") + Guard::Describe(read, kMaxFileBytes) + "; its settings are not used" +
           (_damaged ? ", a copy is kept before it is overwritten" : ""));
    return;
  }
  std::vector<std::string> problems;
  std::istringstream in(read.text);
  std::string line;
  // Blank lines are counted too, so the numbers in the warning match those in an editor.
  for (int number = 1; std::getline(in, line); ++number) {
    // Files with CRLF line ends leave a '\r' here that would otherwise become part of the value.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    const auto eq = line.find('=');
    // A view into line, usable only until the next getline replaces it.
    const std::string_view key(line.data(), eq == std::string::npos ? line.size() : eq);
    const char* why = nullptr;
    if (eq == std::string::npos) {
      why = "no '='";
    } else if (!ValidKey(key)) {
      why = "not a key";
    } else if (line.size() - eq - 1 > kMaxValueBytes) {
      why = "value too long";
    }
    if (why != nullptr) {
      problems.push_back("line " + std::to_string(number) + " " + Guard::Excerpt(line) + " (" + why + ")");
      continue;
    }
    // For "volume=0.5" the separator is at 6 and "0.5" is stored; "a=b=c" gives key a and value
    // "b=c". A repeated key keeps its last value.
    _values[std::string(key)] = line.substr(eq + 1);
  }
  if (problems.empty()) return;
  _damaged = true;
  std::string text = "damaged: kept " + std::to_string(_values.size()) +
                     " setting(s), a copy is kept before it is overwritten; dropped:";
  for (std::size_t i = 0; i < problems.size() && i < kReportedLines; ++i) text += (i == 0 ? " " : "; ") + problems[i];
  // With 7 bad lines, 5 are quoted and the text ends in "and 2 more".
  if (problems.size() > kReportedLines) text += "; and " + std::to_string(problems.size() - kReportedLines) + " more";
  Report(text);
}

// Damage and bad values share one allowance per path, so a file already reported on load logs
// nothing further in this run.
void SettingsFile::Report(const std::string& text) const {
  if (Guard::FirstReportThisRun(_path))
    Core::PlatformLog::Write(Core::LogChannel::Warning, "[Settings] " + _path.string() + ": " + text);
}

void SettingsFile::ReportBadValue(std::string_view key, std::string_view why) const {
  Report(std::string(key) + "=" + Guard::Excerpt(Get(key).value_or("")) + " " + std::string(why));
}

// An absent key gives the fallback without a warning, as nothing is wrong with the file. Requires
// low <= high. With 0..1, a stored 1.5 returns 1; the stored text itself is not corrected.
float SettingsFile::GetFloatClamped(std::string_view key, float low, float high, float fallback) const {
  if (!Get(key)) return fallback;
  const auto value = GetFloat(key);
  if (!value) {
    ReportBadValue(key, "is not a number; the default is used");
    return fallback;
  }
  if (*value < low || *value > high) {
    ReportBadValue(key, "is outside " + FloatText(low) + ".." + FloatText(high) + "; the nearest end is used");
    return std::clamp(*value, low, high);
  }
  return *value;
}

bool SettingsFile::Save() {
  std::error_code ec;
  // The error is not checked here because a missing directory makes opening the temporary fail
  // just below.
  std::filesystem::create_directories(_path.parent_path(), ec);
  // Placed beside the target so that the rename stays within one file system and can replace the
  // file in one step.
  auto temporary = _path;
  temporary += ".tmp";
  {
    // The enclosing block closes the stream before the rename.
    std::ofstream out(temporary, std::ios::trunc);
    if (!out) return false;
    for (const auto& [key, value] : _values) out << key << '=' << value << '\n';
    // Pushes buffered data out so that a full disk shows up in the check below, while the old file
    // is still untouched.
    out.flush();
    if (!out) return false;
  }
  // What the damaged file held is kept aside before the rewrite replaces it.
  if (_damaged) {
    // Done only after the temporary was written in full, so a failed write leaves the damaged file
    // where it was.
    const auto backup = Guard::KeepBackup(_path);
    if (!backup.empty())
      Core::PlatformLog::Write(Core::LogChannel::Information,
                               "[Settings] kept the damaged " + _path.string() + " as " + backup.string());
    _damaged = false;
  }
  std::filesystem::rename(temporary, _path, ec);
  return !ec;
}

std::optional<std::string> SettingsFile::Get(std::string_view key) const {
  // The map's transparent comparison lets a string_view be looked up without building a string.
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
  // The whole text must be one finite number: "0.5x" stops before the end, a leading space fails
  // to parse, and "nan" or "inf" parse but are turned away.
  if (ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

bool SettingsFile::Set(std::string_view key, std::string_view value) {
  // Both checks come before the map is touched, so a throw leaves the settings as they were.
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

bool SettingsFile::Remove(std::string_view key) {
  const auto found = _values.find(key);
  // An absent key already meets the request, so the file is not rewritten.
  if (found == _values.end()) return true;
  _values.erase(found);
  return Save();
}

// Leaves an empty file behind rather than deleting it.
bool SettingsFile::Clear() {
  _values.clear();
  return Save();
}

}  // namespace Brindlecove::Platform
