// SPDX-License-Identifier: MIT
#include "engine/core/preferences.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <vector>
#include <system_error>

#include "engine/core/platform_log.hpp"
#include "engine/core/settings_guard.hpp"

namespace Brindlecove::Core {
namespace {

// Keeps the store's values in memory and mirrors them to one JSON file. Construction runs Reload,
// which reads the file under a size limit and hands its text to Parse; values that cannot be kept
// become problem texts, and these mark the file as damaged. The getters answer from the map alone,
// while the setters and deletions change the map first and then rewrite the whole file through
// Save. The damage flag links the two directions: Reload sets it, and Save reads it to keep a copy
// before the file is replaced. Failed saves are logged and remembered, not thrown.
void Warn(const std::string& text) { PlatformLog::Write(LogChannel::Warning, "[Preferences] " + text); }
void Info(const std::string& text) { PlatformLog::Write(LogChannel::Information, "[Preferences] " + text); }

bool IsSpace(char c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The end of the JSON string starting at text[at] == '"', past its closing
// quote; npos when it never closes.
std::size_t StringEnd(std::string_view text, std::size_t at) noexcept {
    for (std::size_t i = at + 1; i < text.size(); ++i) {
        // A backslash takes the next character with it, so an escaped quote does not end the
        // string: in "a\"b" the scan passes the middle quote and stops after the last one.
        if (text[i] == '\\') ++i;
        else if (text[i] == '"') return i + 1;
    }
    return std::string_view::npos;
}

// The end of the JSON value starting at text[at], by its outline only
// (strings, brackets, and scalars up to a delimiter); npos when it never ends.
std::size_t ValueEnd(std::string_view text, std::size_t at) noexcept {
    if (at >= text.size()) return std::string_view::npos;
    if (text[at] == '"') return StringEnd(text, at);
    if (text[at] == '{' || text[at] == '[') {
        // Both kinds of bracket share one counter and are not matched against each other, as only
        // the end is wanted: {"a":[1]} counts 1, 2, 1, 0 and ends after the last brace.
        std::size_t depth = 0;
        for (std::size_t i = at; i < text.size(); ++i) {
            const char c = text[i];
            if (c == '"') {
                i = StringEnd(text, i);
                if (i == std::string_view::npos) return i;
                // StringEnd points past the closing quote and the loop adds one more; without this
                // step the character after a string, perhaps a closing bracket, would be skipped.
                --i;
            } else if (c == '{' || c == '[') {
                ++depth;
            } else if ((c == '}' || c == ']') && --depth == 0) {
                return i + 1;
            }
        }
        return std::string_view::npos;
    }
    std::size_t i = at;
    while (i < text.size() && text[i] != ',' && text[i] != '}' && !IsSpace(text[i])) ++i;
    return i;
}

std::unique_ptr<Preferences>& DeviceSlot() {
    static std::unique_ptr<Preferences> device;
    return device;
}

bool WriteAll(int fd, const std::string& data) {
    std::size_t done = 0;
    // write may take fewer bytes than asked or be interrupted by a signal, so the loop goes on
    // from what is still left.
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

// The parse of one file: what survived and what did not.
struct Preferences::Parsed {
    // If a damaged file repeats a key, the last value that can be stored wins; a later bad one
    // only adds a problem.
    std::map<std::string, Value, std::less<>> values;
    std::vector<std::string> problems;

    // `raw`: the value as the file holds it; empty: written from `value` when
    // a warning needs it.
    void Take(const std::string& key, const nlohmann::json& value, std::string_view raw = {}) {
        if (key.size() > MaxKeyBytes) {
            problems.push_back("a key of " + std::to_string(key.size()) + " bytes");
        } else if (value.is_string()) {
            const auto& text = value.get_ref<const std::string&>();
            if (text.size() > MaxValueBytes) {
                problems.push_back("'" + key + "' = " + SettingsGuard::Excerpt(text) + " (longer than " +
                                   std::to_string(MaxValueBytes) + " bytes)");
            } else {
                values.insert_or_assign(key, Value(text));
            }
        } else if (value.is_number_integer() && !value.is_number_unsigned()) {
            // The parser stores non-negative whole numbers as unsigned, so this branch takes the
            // negative ones and the next takes the rest up to INT64_MAX: 9223372036854775807 is
            // kept, 9223372036854775808 becomes a problem.
            values.insert_or_assign(key, Value(value.get<std::int64_t>()));
        } else if (value.is_number_unsigned() && value.get<std::uint64_t>() <= INT64_MAX) {
            values.insert_or_assign(key, Value(static_cast<std::int64_t>(value.get<std::uint64_t>())));
        } else {
            const std::string shown =
                raw.empty() ? value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) : std::string(raw);
            problems.push_back("'" + key + "' = " + SettingsGuard::Excerpt(shown) + " (not a text or a whole number)");
        }
    }
};

// Valid JSON takes one parse; a damaged file is read member by member, so
// that one bad value (a number out of range, a broken string) costs that
// key alone, and a cut-off file keeps the members before the cut.
Preferences::Parsed Preferences::Parse(std::string_view text) {
    Parsed parsed;
    // With exceptions off, a syntax error gives a discarded value instead of a throw, and only
    // that leads to the member-by-member read below.
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (!doc.is_discarded() && doc.is_object()) {
        for (const auto& [key, value] : doc.items()) parsed.Take(key, value);
        return parsed;
    }
    if (!doc.is_discarded()) {
        parsed.problems.push_back("the file holds no JSON object");
        return parsed;
    }
    std::size_t at = 0;
    const auto skipSpace = [&] {
        while (at < text.size() && IsSpace(text[at])) ++at;
    };
    skipSpace();
    if (at >= text.size() || text[at] != '{') {
        parsed.problems.push_back("the file does not start with a JSON object");
        return parsed;
    }
    ++at;
    for (;;) {
        skipSpace();
        // A closing brace ends the read even right after a comma: {"a":1,} fails the strict parse
        // but yields a with no problem.
        if (at < text.size() && text[at] == '}') return parsed;
        const std::size_t keyEnd = at < text.size() && text[at] == '"' ? StringEnd(text, at) : std::string_view::npos;
        // The key goes through the parser so that its escapes are decoded; an unclosed or
        // malformed key gives something that is not a string.
        const nlohmann::json key = keyEnd == std::string_view::npos
                                       ? nlohmann::json()
                                       : nlohmann::json::parse(text.substr(at, keyEnd - at), nullptr, false);
        if (!key.is_string()) {
            parsed.problems.push_back("the file is damaged at byte " + std::to_string(at) + "; what follows is lost");
            return parsed;
        }
        at = keyEnd;
        skipSpace();
        if (at >= text.size() || text[at] != ':') {
            parsed.problems.push_back("the file is damaged after key '" + SettingsGuard::Excerpt(key.get<std::string>()) +
                                      "'; what follows is lost");
            return parsed;
        }
        ++at;
        skipSpace();
        const std::size_t valueEnd = ValueEnd(text, at);
        // valueEnd equals at when a delimiter stands where the value should be, as in
        // {"a":,"b":1}; reading stops there and b is lost.
        if (valueEnd == std::string_view::npos || valueEnd == at) {
            parsed.problems.push_back("the value of '" + SettingsGuard::Excerpt(key.get<std::string>()) +
                                      "' is cut off; what follows is lost");
            return parsed;
        }
        const std::string_view raw = text.substr(at, valueEnd - at);
        // Objects and lists are never ours: skipped by their outline, unparsed.
        const bool nested = raw.front() == '{' || raw.front() == '[';
        // Each value is parsed alone, so its error stays its own: in {"a":1e999,"b":2} a is
        // unreadable, but its end is known and b is still stored.
        const nlohmann::json value = nested ? nlohmann::json() : nlohmann::json::parse(raw, nullptr, false);
        if (nested || value.is_discarded()) {
            parsed.problems.push_back("'" + SettingsGuard::Excerpt(key.get<std::string>()) + "' = " +
                                      SettingsGuard::Excerpt(raw) +
                                      (nested ? " (not a text or a whole number)" : " (unreadable value)"));
        } else {
            parsed.Take(key.get<std::string>(), value, raw);
        }
        at = valueEnd;
        skipSpace();
        if (at < text.size() && text[at] == ',') {
            ++at;
            continue;
        }
        if (at < text.size() && text[at] == '}') return parsed;
        parsed.problems.push_back("the file is damaged at byte " + std::to_string(at) + "; what follows is lost");
        return parsed;
    }
}

std::filesystem::path Preferences::DefaultPath() {
    if (const char* file = std::getenv("BRINDLECOVE_PREFERENCES"); file && *file) return file;
    std::filesystem::path config;
    // A relative XDG_CONFIG_HOME is invalid and ignored, as the other settings
    // files do: otherwise preferences and settings would part ways.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') {
        config = xdg;
    } else {
        const char* home = std::getenv("HOME");
        // Without a usable HOME the folder becomes ./.config, relative to the working directory.
        config = std::filesystem::path(home && *home ? home : ".") / ".config";
    }
    return config / "brindlecove" / "preferences.json";
}

Preferences& Preferences::Device() {
    auto& slot = DeviceSlot();
    if (!slot) slot = std::make_unique<Preferences>(DefaultPath());
    return *slot;
}

// The old store is destroyed, so a reference obtained from Device() earlier dangles after this
// call. Called before the first Device(), it keeps DefaultPath() from being loaded.
void Preferences::SetDevicePath(std::filesystem::path path) {
    DeviceSlot() = std::make_unique<Preferences>(std::move(path));
}

Preferences::Preferences(std::filesystem::path path) : _path(std::move(path)) { Reload(); }

void Preferences::Reload() {
    _values.clear();
    _damaged = false;
    const SettingsGuard::ReadResult read = SettingsGuard::ReadSmallFile(_path, MaxFileBytes);
    if (read.status == SettingsGuard::ReadStatus::Missing) return;
    if (read.status != SettingsGuard::ReadStatus::Read) {
        // An oversized file was not read, so the flag makes Save keep a copy before the store, now
        // empty, replaces it.
        _damaged = read.status == SettingsGuard::ReadStatus::TooLarge;
        if (SettingsGuard::FirstReportThisRun(_path))
            Warn(_path.string() + " is " + SettingsGuard::Describe(read, MaxFileBytes) + "; starting empty" +
                 (_damaged ? ", a copy is kept before it is overwritten" : ""));
        return;
    }
    Parsed parsed = Parse(read.text);
    _values = std::move(parsed.values);
    if (parsed.problems.empty()) return;
    // Set before the report check, so a later reload that logs nothing still gets its copy kept.
    _damaged = true;
    if (!SettingsGuard::FirstReportThisRun(_path)) return;
    std::string text = "damaged file " + _path.string() + ": kept " + std::to_string(_values.size()) +
                       " key(s), a copy is kept before it is overwritten; dropped:";
    // At most five problems are spelled out; with eight, the line ends in "; and 3 more".
    for (std::size_t i = 0; i < parsed.problems.size() && i < 5; ++i) text += (i == 0 ? " " : "; ") + parsed.problems[i];
    if (parsed.problems.size() > 5) text += "; and " + std::to_string(parsed.problems.size() - 5) + " more";
    Warn(text);
}

bool Preferences::HasKey(std::string_view key) const noexcept { return _values.find(key) != _values.end(); }

void Preferences::DeleteKey(std::string_view key) {
    auto it = _values.find(key);
    // An unknown key changes nothing and costs no write.
    if (it == _values.end()) return;
    _values.erase(it);
    Save();
}

void Preferences::DeleteAll() {
    _values.clear();
    Save();
}

std::string Preferences::GetString(std::string_view key, std::string_view defaultValue) const {
    auto it = _values.find(key);
    if (it != _values.end()) {
        // get_if gives null when the entry holds a number, which leads to the default rather than
        // to a conversion.
        if (const auto* text = std::get_if<std::string>(&it->second)) return *text;
    }
    return std::string(defaultValue);
}

std::int64_t Preferences::GetInt(std::string_view key, std::int64_t defaultValue) const {
    auto it = _values.find(key);
    if (it != _values.end()) {
        if (const auto* number = std::get_if<std::int64_t>(&it->second)) return *number;
    }
    return defaultValue;
}

void Preferences::SetString(std::string_view key, std::string value) {
    // Checked before any change, so a refused call leaves map and file as they were. Take applies
    // the same limits on reading; a key of exactly 128 bytes passes.
    if (key.size() > MaxKeyBytes || value.size() > MaxValueBytes)
        throw std::invalid_argument("Preferences: keys are at most 128 bytes and texts at most 64 KiB");
    _values.insert_or_assign(std::string(key), Value(std::move(value)));
    Save();
}

void Preferences::SetInt(std::string_view key, std::int64_t value) {
    if (key.size() > MaxKeyBytes) throw std::invalid_argument("Preferences: keys are at most 128 bytes");
    _values.insert_or_assign(std::string(key), Value(value));
    Save();
}

void Preferences::Save() {
    nlohmann::json doc = nlohmann::json::object();
    for (const auto& entry : _values) {
        // clang 14 cannot capture structured bindings in a lambda.
        const std::string& key = entry.first;
        // The lambda is instantiated for both types, so a text becomes a JSON string and a number
        // a JSON number, which is how Take tells them apart on reading.
        std::visit([&](const auto& v) { doc[key] = v; }, entry.second);
    }
    // Texts are stored as they came; invalid UTF-8 is replaced rather than
    // refused, so one odd name never blocks saving the rest.
    const std::string text = doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";

    std::error_code ec;
    if (_path.has_parent_path()) std::filesystem::create_directories(_path.parent_path(), ec);
    // Beside the target, so the rename stays within one folder, where it can replace the file in
    // one step.
    const std::string temp = _path.string() + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    bool ok = fd >= 0;
    if (ok) {
        // The data must reach the disk before the rename, or a power cut could leave the final
        // name on an incomplete file.
        ok = WriteAll(fd, text) && ::fsync(fd) == 0;
        // close stands first so that it runs even after a failed write; the other order would leak
        // the descriptor.
        ok = (::close(fd) == 0) && ok;
    }
    // The damaged original is kept aside first: what it held is not lost to
    // a rewrite a second after it was read.
    if (ok && _damaged) {
        // Waits for a complete temporary file: if writing failed, the original is untouched and
        // the flag stays set for the next save.
        const auto backup = SettingsGuard::KeepBackup(_path);
        if (!backup.empty()) Info("kept the damaged " + _path.string() + " as " + backup.string());
        _damaged = false;
    }
    // The rename is the commit point: readers see the old file or the whole new one.
    if (ok) ok = ::rename(temp.c_str(), _path.c_str()) == 0;
    if (!ok) {
        // Taken first, as unlink may overwrite errno.
        const int err = errno;
        ::unlink(temp.c_str());
        Warn("could not save " + _path.string() + ": " + std::strerror(err));
    } else if (_path.has_parent_path()) {
        // Syncing the folder makes the rename itself last through a power cut. It is best effort:
        // a failure here does not change ok.
        const int dir = ::open(_path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
    }
    _lastSaveOk = ok;
}

} // namespace Brindlecove::Core
