// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace Brindlecove::Core {

// The device's small key/value store. One file, rewritten atomically on every
// change (temporary file + rename), so a crash mid-write leaves the old or the
// new content. A missing file is empty; an unreadable or damaged one is
// logged as a warning and treated as empty. Main thread only.
class Preferences {
public:
    // Default location: $BRINDLECOVE_PREFERENCES (a file path) when set, else
    // $XDG_CONFIG_HOME/brindlecove/preferences.json, XDG_CONFIG_HOME
    // defaulting to ~/.config.
    [[nodiscard]] static std::filesystem::path DefaultPath();
    // The process-wide store at DefaultPath(), loaded on first use.
    [[nodiscard]] static Preferences& Device();
    // Points Device() at another file (tests); reloads from it.
    static void SetDevicePath(std::filesystem::path path);

    explicit Preferences(std::filesystem::path path);

    [[nodiscard]] bool HasKey(std::string_view key) const noexcept;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // A text read as int (or the reverse) gives the default.
    [[nodiscard]] std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    [[nodiscard]] std::int64_t GetInt(std::string_view key, std::int64_t defaultValue = 0) const;
    void SetString(std::string_view key, std::string value);
    void SetInt(std::string_view key, std::int64_t value);

    // Re-reads the file (drops unsaved state; there is none after a Set).
    void Reload();
    [[nodiscard]] const std::filesystem::path& Path() const noexcept { return _path; }
    // False when the last write failed (already logged); the values stay in memory.
    [[nodiscard]] bool LastSaveSucceeded() const noexcept { return _lastSaveOk; }

private:
    using Value = std::variant<std::string, std::int64_t>;
    void Save();

    std::filesystem::path _path;
    std::map<std::string, Value, std::less<>> _values;
    bool _lastSaveOk = true;
};

} // namespace Brindlecove::Core
