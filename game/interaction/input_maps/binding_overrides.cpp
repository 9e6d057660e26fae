// SPDX-License-Identifier: MIT
#include "game/interaction/input_maps/binding_overrides.hpp"

#include <memory>
#include <stdexcept>

#include "engine/input/input_action.hpp"
#include "engine/input/input_action_asset.hpp"
#include "engine/input/input_action_map.hpp"
#include "engine/input/input_system.hpp"
#include "game/interaction/input_maps/controls.hpp"

namespace Brindlecove::InputMaps {

namespace {

// Keeps a table of rebindable bindings whose defaults come from the embedded Controls asset, with
// the player's changes from the settings file laid over them. Construction builds the default rows
// first and then loads the file into them. Set, Reset and ResetAll later change rows and file
// together and raise changed, on which live Controls call Apply again. Conflicts are judged on the
// current paths, not the defaults.
constexpr std::string_view CommonMap = "Common";
constexpr std::string_view DrawMap = "Draw On Anything";
// The one map of the menus; every other map belongs to a level.
constexpr std::string_view MenuMap = "ChooseCharacter";

// The static sits inside a function, so it exists by the first call whatever order other files'
// globals are built in.
std::unique_ptr<BindingOverrides>& SharedSlot()
{
    static std::unique_ptr<BindingOverrides> shared;
    return shared;
}

// The rebindable bindings as the shipped asset has them.
std::vector<BindingRow> DefaultRows()
{
    // System and asset are scratch objects that end with this function; the rows keep their own
    // strings and point at nothing inside them.
    Input::InputSystem system;
    auto loaded = Input::InputActionAsset::FromJson(Controls::Json(), system);
    if (!loaded.asset)
        throw std::logic_error("the embedded Controls asset does not load: " + loaded.error);
    std::vector<BindingRow> rows;
    for (const auto& map : loaded.asset->maps())
        for (const auto& action : map->actions())
            for (const Input::InputBinding& binding : action->bindings()) {
                // A composite's own entry gets no row; its parts are bindings too, and each gets
                // one labelled with the part's name.
                if (binding.isComposite)
                    continue;
                const auto source = Input::ParseControlPath(binding.path);
                if (!source || (source->device != Input::DeviceKind::Keyboard && source->device != Input::DeviceKind::Gamepad))
                    continue;
                // The path goes in twice, as default and as current, so a row starts out unchanged
                // until Load or Set moves it.
                rows.push_back(BindingRow{map->name(), action->name(), binding.isPartOfComposite ? binding.name : "",
                                          binding.id, binding.path, binding.path, source->device});
            }
    return rows;
}

} // namespace

BindingOverrides& BindingOverrides::Shared()
{
    auto& shared = SharedSlot();
    if (!shared)
        shared = std::make_unique<BindingOverrides>(Platform::ConfigDirectory() / FileName);
    return *shared;
}

void BindingOverrides::SetSharedPath(std::filesystem::path file)
{
    auto& shared = SharedSlot();
    if (!shared) {
        shared = std::make_unique<BindingOverrides>(std::move(file));
        return;
    }
    // Live Controls hold subscriptions to the old store's event: keep the
    // object, replace what it holds, and tell them.
    BindingOverrides fresh(std::move(file));
    shared->_file = std::move(fresh._file);
    shared->_rows = std::move(fresh._rows);
    // Raised only after file and rows are both replaced, because the listeners read the rows
    // through Apply straight away.
    shared->changed.Invoke();
}

BindingOverrides::BindingOverrides(std::filesystem::path file) : _file(std::move(file)), _rows(DefaultRows()) { Load(); }

void BindingOverrides::Load()
{
    for (const auto& [id, path] : _file.Values()) {
        BindingRow* row = Find(id);
        if (row == nullptr) {
            _file.ReportBadValue(id, "no such binding; the defaults stand");
            continue;
        }
        const auto source = Input::ParseControlPath(path);
        // Vector controls are refused as well as foreign devices: a row stands for one key or
        // button. A refused line leaves the row at its default.
        if (!source || source->device != row->device || source->IsVector()) {
            _file.ReportBadValue(id, "not a key or button of this binding's device; the default stands");
            continue;
        }
        row->path = path;
    }
}

BindingRow* BindingOverrides::Find(std::string_view id)
{
    for (BindingRow& row : _rows)
        if (row.id == id)
            return &row;
    return nullptr;
}

// An empty string means success, including the case where the row already has this path; then
// nothing is written and no event is raised.
std::string BindingOverrides::Set(std::string_view id, std::string_view path)
{
    BindingRow* row = Find(id);
    if (row == nullptr)
        return "no binding '" + std::string(id) + "'";
    const auto source = Input::ParseControlPath(path);
    if (!source || source->IsVector())
        return "'" + std::string(path) + "' is not one key or button";
    if (source->device != row->device)
        return "'" + std::string(path) + "' is on another device than this binding";
    if (row->path == path)
        return {};
    row->path = std::string(path);
    // The file holds only departures from the defaults. With default A, setting B stores a line
    // for the id, and setting A again removes it.
    if (path == row->defaultPath)
        (void)_file.Remove(id);
    else
        (void)_file.Set(id, path);
    changed.Invoke();
    return {};
}

void BindingOverrides::Reset(std::string_view id)
{
    BindingRow* row = Find(id);
    if (row == nullptr || row->path == row->defaultPath)
        return;
    (void)Set(id, row->defaultPath);
}

void BindingOverrides::ResetAll()
{
    for (BindingRow& row : _rows)
        row.path = row.defaultPath;
    (void)_file.Clear();
    // One event after the whole loop, so listeners apply the finished table once instead of once
    // per row.
    changed.Invoke();
}

void BindingOverrides::Apply(Input::InputActionAsset& asset) const
{
    // Visits rows at their default too; otherwise a binding that was reset would keep its old path
    // in an asset already changed.
    for (const BindingRow& row : _rows) {
        Input::InputActionMap* map = asset.FindActionMap(row.map);
        Input::InputAction* action = map != nullptr ? map->FindAction(row.action) : nullptr;
        if (action == nullptr)
            continue;
        const auto& bindings = action->bindings();
        for (std::size_t i = 0; i < bindings.size(); ++i)
            if (bindings[i].id == row.id && bindings[i].path != row.path) {
                (void)action->SetBindingPath(i, row.path);
                break;
            }
    }
}

bool BindingOverrides::ActiveTogether(std::string_view a, std::string_view b) noexcept
{
    if (a == b || a == CommonMap || b == CommonMap)
        return true;
    const bool aDraws = a == DrawMap, bDraws = b == DrawMap;
    // The drawing map pairs with CatMouse (true) but not with ChooseCharacter (false); Anagram
    // with CatMouse is also false, being neither equal, common nor drawing.
    return (aDraws && b != MenuMap) || (bDraws && a != MenuMap);
}

std::vector<std::pair<std::size_t, std::size_t>> BindingOverrides::Conflicts() const
{
    std::vector<std::pair<std::size_t, std::size_t>> out;
    // Since k starts after i, a pair appears once, lower index first. Rows 2, 5 and 7 on one key
    // can give (2,5), (2,7) and (5,7).
    for (std::size_t i = 0; i < _rows.size(); ++i)
        for (std::size_t k = i + 1; k < _rows.size(); ++k) {
            const BindingRow& a = _rows[i];
            const BindingRow& b = _rows[k];
            // One action bound twice to a control is harmless.
            if (a.path != b.path || (a.map == b.map && a.action == b.action && a.part == b.part))
                continue;
            if (ActiveTogether(a.map, b.map))
                out.emplace_back(i, k);
        }
    return out;
}

} // namespace Brindlecove::InputMaps
