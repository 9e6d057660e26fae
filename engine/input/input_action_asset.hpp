// SPDX-License-Identifier: MIT
#pragma once

#include "engine/input/input_action_map.hpp"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Brindlecove::Input {

class InputSystem;

// A named set of action maps, as stored in the action-asset JSON:
// {"name", "maps": [{"name", "id", "actions": [...], "bindings": [...]}], "controlSchemes"}.
class InputActionAsset {
public:
    struct LoadResult {
        std::unique_ptr<InputActionAsset> asset;  // null on failure
        std::string error;                        // what was wrong, naming the map/action/binding
    };
    // Parses the asset JSON. Text from a file is outside input: any fault is
    // reported in the result, never thrown.
    [[nodiscard]] static LoadResult FromJson(std::string_view json, InputSystem& system);

    InputActionAsset(InputSystem& system, std::string name);
    InputActionAsset(const InputActionAsset&) = delete;
    InputActionAsset& operator=(const InputActionAsset&) = delete;
    ~InputActionAsset();

    [[nodiscard]] const std::string& name() const noexcept { return _name; }
    [[nodiscard]] InputSystem& system() const noexcept { return *_system; }
    [[nodiscard]] const std::vector<std::unique_ptr<InputActionMap>>& maps() const noexcept { return _maps; }
    // Names of the control schemes (this game declares none).
    [[nodiscard]] const std::vector<std::string>& controlSchemes() const noexcept { return _controlSchemes; }

    // Throws std::invalid_argument on a duplicate map name.
    InputActionMap& AddActionMap(std::string name, std::string id = {});
    [[nodiscard]] InputActionMap* FindActionMap(std::string_view nameOrId) const noexcept;
    // "Map/Action", an action name (first match in map order) or an action id.
    [[nodiscard]] InputAction* FindAction(std::string_view nameOrPath) const noexcept;
    [[nodiscard]] bool Contains(const InputAction& action) const noexcept;

    void Enable();
    void Disable();
    [[nodiscard]] bool enabled() const noexcept;

    void SetBindingMask(std::optional<InputBinding> mask);
    [[nodiscard]] const std::optional<InputBinding>& bindingMask() const noexcept { return _bindingMask; }
    void SetDevices(std::optional<std::vector<DeviceRef>> devices);
    [[nodiscard]] const std::optional<std::vector<DeviceRef>>& devices() const noexcept { return _devices; }

    // The asset in the same JSON form FromJson reads.
    [[nodiscard]] std::string ToJson() const;

private:
    InputSystem* _system;
    std::string _name;
    std::vector<std::unique_ptr<InputActionMap>> _maps;
    std::vector<std::string> _controlSchemes;
    std::optional<InputBinding> _bindingMask;
    std::optional<std::vector<DeviceRef>> _devices;
};

} // namespace Brindlecove::Input
