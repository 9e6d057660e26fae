// SPDX-License-Identifier: MIT
#include "engine/input/input_action_asset.hpp"

#include "engine/input/input_system.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <stdexcept>

namespace Brindlecove::Input {

namespace {

using Json = nlohmann::json;

// Reads an optional field of the expected type; a present field of another
// type is an error (the caller names the place).
template <class T>
bool Field(const Json& object, const char* key, T& out) {
    // A missing key and an explicit null both succeed and leave `out` untouched, so the caller's
    // initial value is the default: LoadMap starts typeName at "Button", and {"type": null} still
    // gives a Button action.
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return true;
    if constexpr (std::is_same_v<T, bool>) {
        if (!it->is_boolean()) return false;
        out = it->get<bool>();
    } else {
        if (!it->is_string()) return false;
        out = it->get<std::string>();
    }
    return true;
}

// Null means either absent or not a list; `ok` tells the two apart and must be checked after the
// loop. `ok` is cleared but never set back, so one flag can cover several calls, and once it is
// false later calls return null even for a good list.
const Json* ArrayField(const Json& object, const char* key, bool& ok) {
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return nullptr;
    if (!it->is_array()) ok = false;
    return ok ? &*it : nullptr;
}

// Adds one map to `asset` and returns an error text, empty on success. It stops at the first fault
// and leaves the map partly filled, which is harmless because FromJson then drops the whole asset.
// Actions are loaded before bindings because each binding looks up its action.
std::string LoadMap(const Json& jm, InputActionAsset& asset) {
    if (!jm.is_object()) return "a map is not an object";
    std::string name, id;
    // Field accepts an absent name, so the empty() test is what makes the name required: missing,
    // null and "" all end here.
    if (!Field(jm, "name", name) || name.empty()) return "a map has no name";
    if (!Field(jm, "id", id)) return "map '" + name + "': id is not a string";
    // AddActionMap throws on this same condition; testing first turns a fault in the file into a
    // returned error.
    if (asset.FindActionMap(name)) return "map '" + name + "' appears twice";
    InputActionMap& map = asset.AddActionMap(name, id);

    bool ok = true;
    if (const Json* actions = ArrayField(jm, "actions", ok)) {
        for (const Json& ja : *actions) {
            if (!ja.is_object()) return "map '" + name + "': an action is not an object";
            std::string actionName, typeName = "Button", actionId, expected, interactions, processors;
            bool initialStateCheck = false;
            if (!Field(ja, "name", actionName) || actionName.empty()) return "map '" + name + "': an action has no name";
            const std::string where = "action '" + name + "/" + actionName + "'";
            if (!Field(ja, "type", typeName) || !Field(ja, "id", actionId) || !Field(ja, "expectedControlType", expected) ||
                !Field(ja, "interactions", interactions) || !Field(ja, "processors", processors) ||
                !Field(ja, "initialStateCheck", initialStateCheck)) {
                return where + ": a field has the wrong type";
            }
            auto type = InputActionTypeFromName(typeName);
            if (!type) return where + ": unknown type '" + typeName + "'";
            // The parsed list is discarded, since AddAction parses the text again. The check is
            // needed because AddAction throws on text it cannot parse.
            if (!ParseInteractions(interactions)) return where + ": unknown interactions '" + interactions + "'";
            // AddAction takes no processors and gives the action an empty string, so accepting
            // text here would lose it silently.
            if (!processors.empty()) return where + ": processors are not supported";
            // FindAction ignores case, so "Jump" and "jump" in one map count as the same action.
            if (map.FindAction(actionName)) return where + " appears twice";
            map.AddAction(actionName, *type, actionId, expected, interactions, initialStateCheck);
        }
    }
    if (!ok) return "map '" + name + "': actions is not a list";

    // Bindings are added in file order, which matters for composites: an action attaches parts to
    // the composite it currently has open.
    if (const Json* bindings = ArrayField(jm, "bindings", ok)) {
        for (const Json& jb : *bindings) {
            if (!jb.is_object()) return "map '" + name + "': a binding is not an object";
            InputBinding b;
            if (!Field(jb, "name", b.name) || !Field(jb, "id", b.id) || !Field(jb, "path", b.path) ||
                !Field(jb, "interactions", b.interactions) || !Field(jb, "processors", b.processors) ||
                !Field(jb, "groups", b.groups) || !Field(jb, "action", b.action) ||
                !Field(jb, "isComposite", b.isComposite) || !Field(jb, "isPartOfComposite", b.isPartOfComposite)) {
                return "map '" + name + "': binding '" + b.path + "' has a field of the wrong type";
            }
            // `b.action` may hold a name or an id. When the field is absent it is empty and finds
            // nothing, because names are non-empty here and FindAction skips empty ids.
            InputAction* action = map.FindAction(b.action);
            if (!action) return "map '" + name + "': binding '" + b.path + "' names no action of the map ('" + b.action + "')";
            // `b` is moved from here, so the messages that quote its path have to come earlier.
            if (std::string error = action->TryAddBinding(std::move(b)); !error.empty()) return "map '" + name + "': " + error;
        }
    }
    if (!ok) return "map '" + name + "': bindings is not a list";
    return {};
}

} // namespace

// The asset is built in a local pointer and moved into the result only at the end, so every early
// return leaves result.asset null and destroys whatever was built so far.
InputActionAsset::LoadResult InputActionAsset::FromJson(std::string_view json, InputSystem& system) {
    LoadResult result;
    // With exceptions turned off, a syntax error yields a discarded value, tested next, instead of
    // a throw.
    const Json root = Json::parse(json.begin(), json.end(), nullptr, /*allow_exceptions=*/false);
    if (root.is_discarded()) {
        result.error = "the action asset is not valid JSON";
        return result;
    }
    if (!root.is_object()) {
        result.error = "the action asset is not a JSON object";
        return result;
    }
    std::string name;
    if (!Field(root, "name", name)) {
        result.error = "the asset name is not a string";
        return result;
    }
    auto asset = std::make_unique<InputActionAsset>(system, name);
    bool ok = true;
    if (const Json* maps = ArrayField(root, "maps", ok)) {
        for (const Json& jm : *maps) {
            if (std::string error = LoadMap(jm, *asset); !error.empty()) {
                result.error = std::move(error);
                return result;
            }
        }
    }
    // `ok` is shared with the maps list: if maps was not a list, this call returns null as well
    // and the single test below reports the fault.
    if (const Json* schemes = ArrayField(root, "controlSchemes", ok)) {
        for (const Json& js : *schemes) {
            std::string scheme;
            if (!js.is_object() || !Field(js, "name", scheme)) {
                result.error = "a control scheme has no name";
                return result;
            }
            asset->_controlSchemes.push_back(scheme);
        }
    }
    if (!ok) {
        result.error = "maps or controlSchemes is not a list";
        return result;
    }
    result.asset = std::move(asset);
    return result;
}

InputActionAsset::InputActionAsset(InputSystem& system, std::string name) : _system(&system), _name(std::move(name)) {}

// Runs while the maps and their actions still exist, so canceled callbacks raised by disabling see
// a complete asset.
InputActionAsset::~InputActionAsset() { Disable(); }

// The returned reference stays valid as more maps are added, because the vector holds pointers and
// the maps themselves do not move.
InputActionMap& InputActionAsset::AddActionMap(std::string name, std::string id) {
    if (FindActionMap(name)) throw std::invalid_argument("asset '" + _name + "' already has a map '" + name + "'");
    _maps.push_back(std::make_unique<InputActionMap>(*_system, std::move(name), std::move(id), this));
    // A mask or device list set on the asset earlier must also reach maps added later. An empty
    // device list is still a set value and is passed on; only nullopt is skipped.
    if (_bindingMask) _maps.back()->SetBindingMask(_bindingMask);
    if (_devices) _maps.back()->SetDevices(_devices);
    return *_maps.back();
}

// Map names are compared with exact case, unlike action names. Name and id are tested map by map,
// so an earlier map with a matching id wins over a later one with a matching name.
InputActionMap* InputActionAsset::FindActionMap(std::string_view nameOrId) const noexcept {
    for (const auto& map : _maps) {
        if (map->name() == nameOrId || (!map->id().empty() && map->id() == nameOrId)) return map.get();
    }
    return nullptr;
}

// Text with a slash is split at the first one: "UI/Nav/Up" looks for action "Nav/Up" in map "UI".
// If that map is unknown the result is null, with no search of the other maps.
InputAction* InputActionAsset::FindAction(std::string_view nameOrPath) const noexcept {
    if (const auto slash = nameOrPath.find('/'); slash != std::string_view::npos) {
        InputActionMap* map = FindActionMap(nameOrPath.substr(0, slash));
        return map ? map->FindAction(nameOrPath.substr(slash + 1)) : nullptr;
    }
    for (const auto& map : _maps) {
        if (InputAction* action = map->FindAction(nameOrPath)) return action;
    }
    return nullptr;
}

// Compares map addresses, so an action of the same name in another asset is not contained.
bool InputActionAsset::Contains(const InputAction& action) const noexcept {
    return std::any_of(_maps.begin(), _maps.end(), [&](const auto& m) { return &action.actionMap() == m.get(); });
}

void InputActionAsset::Enable() {
    for (const auto& map : _maps) map->Enable();
}

void InputActionAsset::Disable() {
    for (const auto& map : _maps) map->Disable();
}

// One enabled action in one map is enough; an asset without maps is not enabled.
bool InputActionAsset::enabled() const noexcept {
    return std::any_of(_maps.begin(), _maps.end(), [](const auto& m) { return m->enabled(); });
}

// The asset keeps its own copy for maps added later and gives each existing map another. Nullopt
// lifts the mask. Held actions are canceled as each map applies the change, so callbacks may run
// during this call.
void InputActionAsset::SetBindingMask(std::optional<InputBinding> mask) {
    _bindingMask = std::move(mask);
    for (const auto& map : _maps) map->SetBindingMask(_bindingMask);
}

void InputActionAsset::SetDevices(std::optional<std::vector<DeviceRef>> devices) {
    _devices = std::move(devices);
    for (const auto& map : _maps) map->SetDevices(_devices);
}

// The binding mask and device list are runtime state and are not written.
std::string InputActionAsset::ToJson() const {
    Json root;
    root["name"] = _name;
    // Created as an array up front so that an asset without maps writes [] instead of omitting the
    // key.
    root["maps"] = Json::array();
    for (const auto& map : _maps) {
        Json jm;
        jm["name"] = map->name();
        jm["id"] = map->id();
        jm["actions"] = Json::array();
        for (const auto& a : map->actions()) {
            // The JSON library turns a braced list of string-value pairs into an object, so each
            // push appends one object.
            jm["actions"].push_back({{"name", a->name()},
                                     {"type", std::string(InputActionTypeName(a->type()))},
                                     {"id", a->id()},
                                     {"expectedControlType", a->expectedControlType()},
                                     {"processors", a->processors()},
                                     {"interactions", a->interactions()},
                                     {"initialStateCheck", a->initialStateCheck()}});
        }
        jm["bindings"] = Json::array();
        // The map's own list is used, not each action's, because it keeps the order in which
        // bindings were added, so composites and their parts reload in the same sequence.
        for (const InputBinding& b : map->bindings()) {
            jm["bindings"].push_back({{"name", b.name},
                                      {"id", b.id},
                                      {"path", b.path},
                                      {"interactions", b.interactions},
                                      {"processors", b.processors},
                                      {"groups", b.groups},
                                      {"action", b.action},
                                      {"isComposite", b.isComposite},
                                      {"isPartOfComposite", b.isPartOfComposite}});
        }
        root["maps"].push_back(std::move(jm));
    }
    root["controlSchemes"] = Json::array();
    for (const std::string& scheme : _controlSchemes) root["controlSchemes"].push_back({{"name", scheme}});
    // Indents by four spaces. dump throws if a string is not valid UTF-8, which matters for names
    // built in code.
    return root.dump(4);
}

} // namespace Brindlecove::Input
