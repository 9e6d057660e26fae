// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/event.hpp"
#include "engine/input/input_controls.hpp"
#include "engine/platform/settings_file.hpp"

namespace Brindlecove::Input {
class InputActionAsset;
}

namespace Brindlecove::InputMaps {

// One binding of the Controls asset a player may move to another key or
// gamepad button (a composite through its parts), as Options lists it.
struct BindingRow {
    std::string map;     // "CatMouse"
    std::string action;  // "ResetLevel"
    std::string part;    // a composite's part ("up"), else empty
    std::string id;      // the binding's id: the key in the file
    std::string defaultPath;
    std::string path;    // what it is bound to now
    Input::DeviceKind device = Input::DeviceKind::Keyboard;  // of the default: a row stays on its device

    [[nodiscard]] bool operator==(const BindingRow&) const = default;
};

// The player's remapped controls: binding id = control path, one per line in
// <config>/bindings.cfg (outside input: unknown ids, unusable paths and
// damaged lines are left out and reported once per run, the defaults stand
// for them). Every Controls applies them when made and again on `changed`.
class BindingOverrides {
public:
    static constexpr std::string_view FileName = "bindings.cfg";

    // The store at Platform::ConfigDirectory()/bindings.cfg, loaded on first use.
    [[nodiscard]] static BindingOverrides& Shared();
    // Points Shared() at another file (tests); reloads from it.
    static void SetSharedPath(std::filesystem::path file);

    explicit BindingOverrides(std::filesystem::path file);

    // Every rebindable binding of the keyboard and the gamepad, in the asset's order.
    [[nodiscard]] const std::vector<BindingRow>& Rows() const noexcept { return _rows; }
    // Binds row `id` to `path`; an error text (nothing changes) when the id
    // is unknown, the path does not parse or names another kind of device.
    std::string Set(std::string_view id, std::string_view path);
    void Reset(std::string_view id);
    void ResetAll();

    // Points every rebindable binding of `asset` at its current path.
    void Apply(Input::InputActionAsset& asset) const;

    // Pairs of rows (indexes into Rows()) bound to one control while their
    // maps can be on at the same time.
    [[nodiscard]] std::vector<std::pair<std::size_t, std::size_t>> Conflicts() const;
    // Whether two maps can take input together: a map with itself, the
    // common map with every map, the drawing map with every map of a level.
    [[nodiscard]] static bool ActiveTogether(std::string_view a, std::string_view b) noexcept;

    [[nodiscard]] const std::filesystem::path& Path() const noexcept { return _file.Path(); }

    Core::Event<> changed;

private:
    void Load();
    [[nodiscard]] BindingRow* Find(std::string_view id);

    Platform::SettingsFile _file;
    std::vector<BindingRow> _rows;
};

} // namespace Brindlecove::InputMaps
