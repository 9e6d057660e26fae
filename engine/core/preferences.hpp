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
// new content. A missing file is empty. A damaged one keeps every key whose
// value reads (a bad value costs its own key; a cut-off file keeps what came
// before the cut), is reported in one warning per run, and is kept as
// "<name>.damaged-<UTC time>" before the first write replaces it. A file over
// MaxFileBytes is refused from its size, never read. Main thread only.
class Preferences {
public:
    // 1 MiB a file, 64 KiB a text: the game stores a few short texts; more
    // is not ours.
    static constexpr std::uintmax_t MaxFileBytes = 1u << 20;
    static constexpr std::size_t MaxKeyBytes = 128;
    static constexpr std::size_t MaxValueBytes = 64 * 1024;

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
    // Throws std::invalid_argument for a key over MaxKeyBytes or a text over
    // MaxValueBytes.
    void SetString(std::string_view key, std::string value);
    void SetInt(std::string_view key, std::int64_t value);

    // Re-reads the file (drops unsaved state; there is none after a Set).
    void Reload();
    [[nodiscard]] const std::filesystem::path& Path() const noexcept { return _path; }
    // False when the last write failed (already logged); the values stay in memory.
    [[nodiscard]] bool LastSaveSucceeded() const noexcept { return _lastSaveOk; }

private:
    using Value = std::variant<std::string, std::int64_t>;
    struct Parsed;
    [[nodiscard]] static Parsed Parse(std::string_view text);
    void Save();

    std::filesystem::path _path;
    std::map<std::string, Value, std::less<>> _values;
    bool _lastSaveOk = true;
    bool _damaged = false; // a copy is kept before the next save replaces the file
};

} // namespace Brindlecove::Core
