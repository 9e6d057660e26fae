// SPDX-License-Identifier: MIT
#include "engine/input/input_action_map.hpp"

#include "engine/input/input_system.hpp"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace Brindlecove::Input {

namespace {

// Sizes are compared first so std::equal cannot read past the end of `b`. The casts are needed
// because std::tolower is undefined for negative char values.
bool EqualsNoCase(std::string_view a, std::string_view b) noexcept {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char l, char r) {
               return std::tolower(static_cast<unsigned char>(l)) == std::tolower(static_cast<unsigned char>(r));
           });
}

// For "Pad;Keyboard" and wanted "keyboard", "Pad" fails, four characters are dropped and
// "Keyboard" matches. `wanted` is one group name, compared whole; spaces are not trimmed.
bool GroupListHas(std::string_view groups, std::string_view wanted) noexcept {
    while (!groups.empty()) {
        const auto semi = groups.find(';');
        if (EqualsNoCase(groups.substr(0, semi), wanted)) return true;
        if (semi == std::string_view::npos) break;
        groups.remove_prefix(semi + 1);
    }
    return false;
}

} // namespace

// Empty mask fields are ignored and all filled ones must match, so a mask with nothing filled
// accepts every binding. Only the id is case-sensitive. Interactions, processors and the composite
// flags play no part.
bool BindingMatches(const InputBinding& mask, const InputBinding& binding) noexcept {
    if (!mask.path.empty() && !EqualsNoCase(mask.path, binding.path)) return false;
    if (!mask.action.empty() && !EqualsNoCase(mask.action, binding.action)) return false;
    if (!mask.id.empty() && mask.id != binding.id) return false;
    if (!mask.name.empty() && !EqualsNoCase(mask.name, binding.name)) return false;
    if (!mask.groups.empty() && !GroupListHas(binding.groups, mask.groups)) return false;
    return true;
}

InputActionMap::InputActionMap(InputSystem& system, std::string name, std::string id, InputActionAsset* asset)
    : _system(&system), _name(std::move(name)), _id(std::move(id)), _asset(asset) {}

// Actions point back to this map, so they are disabled while its members are still alive.
InputActionMap::~InputActionMap() { Disable(); }

// Both checks come before the push, so a throw leaves the map unchanged.
InputAction& InputActionMap::AddAction(std::string name, InputActionType type, std::string id,
                                       std::string expectedControlType, std::string interactions,
                                       bool initialStateCheck) {
    if (FindAction(name) != nullptr) {
        throw std::invalid_argument("map '" + _name + "' already has an action '" + name + "': action names must be unique in a map");
    }
    auto parsed = ParseInteractions(interactions);
    if (!parsed) {
        throw std::invalid_argument("action '" + name + "' of map '" + _name + "': unknown interactions '" + interactions + "'");
    }
    // The original interactions text is stored beside its parsed form, which lets ToJson write it
    // back as given.
    _actions.push_back(std::make_unique<InputAction>(*this, std::move(name), type, std::move(id), std::move(expectedControlType),
                                                     std::move(interactions), std::string{}, initialStateCheck,
                                                     std::move(*parsed)));
    return *_actions.back();
}

// Names ignore case, ids do not. The empty-id guard keeps an empty search text from matching an
// action without an id.
InputAction* InputActionMap::FindAction(std::string_view nameOrId) const noexcept {
    for (const auto& action : _actions) {
        if (EqualsNoCase(action->name(), nameOrId) || (!action->id().empty() && action->id() == nameOrId)) {
            return action.get();
        }
    }
    return nullptr;
}

void InputActionMap::Enable() {
    for (const auto& action : _actions) action->Enable();
}

void InputActionMap::Disable() {
    for (const auto& action : _actions) action->Disable();
}

bool InputActionMap::enabled() const noexcept {
    return std::any_of(_actions.begin(), _actions.end(), [](const auto& a) { return a->enabled(); });
}

// The mask is stored before the actions are told, because they re-read the map's filter in
// OnFilterChanged.
void InputActionMap::SetBindingMask(std::optional<InputBinding> mask) {
    _bindingMask = std::move(mask);
    for (const auto& action : _actions) action->OnFilterChanged();
}

void InputActionMap::SetDevices(std::optional<std::vector<DeviceRef>> devices) {
    _devices = std::move(devices);
    for (const auto& action : _actions) action->OnFilterChanged();
}

// Tests the mask only, not the device list; with no mask every binding is active.
bool InputActionMap::BindingActive(const InputBinding& binding) const noexcept {
    return !_bindingMask || BindingMatches(*_bindingMask, binding);
}

// Keeps a copy in the order added, across all actions of the map. The copy's own `action` field
// says which action it belongs to.
void InputActionMap::OnBindingAdded(const InputAction& action, const InputBinding& binding) {
    (void)action;
    _bindings.push_back(binding);
}

void InputActionMap::OnBindingPathChanged(const InputBinding& binding) {
    // The copy is found by id, action and name, since the path is the part that differs. With no
    // match nothing changes.
    for (InputBinding& mine : _bindings)
        if (mine.id == binding.id && mine.action == binding.action && mine.name == binding.name) {
            mine.path = binding.path;
            return;
        }
}

} // namespace Brindlecove::Input
