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
#include <sstream>
#include <system_error>

#include "engine/core/platform_log.hpp"

namespace Brindlecove::Core {
namespace {

void Warn(const std::string& text) { PlatformLog::Write(LogChannel::Warning, "[Preferences] " + text); }

std::unique_ptr<Preferences>& DeviceSlot() {
    static std::unique_ptr<Preferences> device;
    return device;
}

bool WriteAll(int fd, const std::string& data) {
    std::size_t done = 0;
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

std::filesystem::path Preferences::DefaultPath() {
    if (const char* file = std::getenv("BRINDLECOVE_PREFERENCES"); file && *file) return file;
    std::filesystem::path config;
    // A relative XDG_CONFIG_HOME is invalid and ignored, as the other settings
    // files do: otherwise preferences and settings would part ways.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') {
        config = xdg;
    } else {
        const char* home = std::getenv("HOME");
        config = std::filesystem::path(home && *home ? home : ".") / ".config";
    }
    return config / "brindlecove" / "preferences.json";
}

Preferences& Preferences::Device() {
    auto& slot = DeviceSlot();
    if (!slot) slot = std::make_unique<Preferences>(DefaultPath());
    return *slot;
}

void Preferences::SetDevicePath(std::filesystem::path path) {
    DeviceSlot() = std::make_unique<Preferences>(std::move(path));
}

Preferences::Preferences(std::filesystem::path path) : _path(std::move(path)) { Reload(); }

void Preferences::Reload() {
    _values.clear();
    std::error_code ec;
    if (!std::filesystem::exists(_path, ec)) return;
    std::ifstream in(_path, std::ios::binary);
    if (!in) {
        Warn("cannot read " + _path.string() + "; starting empty");
        return;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    const nlohmann::json doc = nlohmann::json::parse(buffer.str(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        Warn("damaged file " + _path.string() + "; starting empty");
        return;
    }
    for (const auto& [key, value] : doc.items()) {
        if (value.is_string()) {
            _values.emplace(key, value.get<std::string>());
        } else if (value.is_number_integer()) {
            _values.emplace(key, value.get<std::int64_t>());
        } else {
            Warn("ignored key '" + key + "' of an unexpected type");
        }
    }
}

bool Preferences::HasKey(std::string_view key) const noexcept { return _values.find(key) != _values.end(); }

void Preferences::DeleteKey(std::string_view key) {
    auto it = _values.find(key);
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
    _values.insert_or_assign(std::string(key), Value(std::move(value)));
    Save();
}

void Preferences::SetInt(std::string_view key, std::int64_t value) {
    _values.insert_or_assign(std::string(key), Value(value));
    Save();
}

void Preferences::Save() {
    nlohmann::json doc = nlohmann::json::object();
    for (const auto& entry : _values) {
        // clang 14 cannot capture structured bindings in a lambda.
        const std::string& key = entry.first;
        std::visit([&](const auto& v) { doc[key] = v; }, entry.second);
    }
    // Texts are stored as they came; invalid UTF-8 is replaced rather than
    // refused, so one odd name never blocks saving the rest.
    const std::string text = doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";

    std::error_code ec;
    if (_path.has_parent_path()) std::filesystem::create_directories(_path.parent_path(), ec);
    const std::string temp = _path.string() + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    bool ok = fd >= 0;
    if (ok) {
        ok = WriteAll(fd, text) && ::fsync(fd) == 0;
        ok = (::close(fd) == 0) && ok;
    }
    // The rename is the commit point: readers see the old file or the whole new one.
    if (ok) ok = ::rename(temp.c_str(), _path.c_str()) == 0;
    if (!ok) {
        const int err = errno;
        ::unlink(temp.c_str());
        Warn("could not save " + _path.string() + ": " + std::strerror(err));
    } else if (_path.has_parent_path()) {
        const int dir = ::open(_path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
    }
    _lastSaveOk = ok;
}

} // namespace Brindlecove::Core
