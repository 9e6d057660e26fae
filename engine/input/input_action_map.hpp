// SPDX-License-Identifier: MIT
#pragma once

#include "engine/core/event.hpp"
#include "engine/input/input_action.hpp"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Brindlecove::Input {

class InputActionAsset;
class InputSystem;

// A named set of actions that is enabled and disabled as one. The same key
// may be bound in several maps; only enabled maps react to it.
class InputActionMap {
public:
    InputActionMap(InputSystem& system, std::string name, std::string id, InputActionAsset* asset = nullptr);
    InputActionMap(const InputActionMap&) = delete;
    InputActionMap& operator=(const InputActionMap&) = delete;
    ~InputActionMap();

    [[nodiscard]] const std::string& name() const noexcept { return _name; }
    [[nodiscard]] const std::string& id() const noexcept { return _id; }
    [[nodiscard]] InputActionAsset* asset() const noexcept { return _asset; }
    [[nodiscard]] InputSystem& system() const noexcept { return *_system; }

    // Adds an action. Throws std::invalid_argument on a duplicate name.
    InputAction& AddAction(std::string name, InputActionType type = InputActionType::Button, std::string id = {},
                           std::string expectedControlType = "Button", std::string interactions = {},
                           bool initialStateCheck = false);

    [[nodiscard]] const std::vector<std::unique_ptr<InputAction>>& actions() const noexcept { return _actions; }
    // Every binding of the map, in the order they were added.
    [[nodiscard]] const std::vector<InputBinding>& bindings() const noexcept { return _bindings; }
    // By name (case-insensitive) or id; nullptr when absent.
    [[nodiscard]] InputAction* FindAction(std::string_view nameOrId) const noexcept;

    void Enable();
    void Disable();
    // True while any of its actions is enabled.
    [[nodiscard]] bool enabled() const noexcept;

    // Bindings that do not match the mask are ignored; nullopt lifts it.
    void SetBindingMask(std::optional<InputBinding> mask);
    [[nodiscard]] const std::optional<InputBinding>& bindingMask() const noexcept { return _bindingMask; }
    // Only these devices drive the map's actions; nullopt means every device.
    void SetDevices(std::optional<std::vector<DeviceRef>> devices);
    [[nodiscard]] const std::optional<std::vector<DeviceRef>>& devices() const noexcept { return _devices; }
    [[nodiscard]] bool BindingActive(const InputBinding& binding) const noexcept;

    // Every phase change of every action of the map.
    Core::Event<const CallbackContext&> actionTriggered;

    // Called by InputAction when it gains a binding.
    void OnBindingAdded(const InputAction& action, const InputBinding& binding);
    void OnBindingPathChanged(const InputBinding& binding);

private:
    InputSystem* _system;
    std::string _name;
    std::string _id;
    InputActionAsset* _asset;
    std::vector<std::unique_ptr<InputAction>> _actions;
    std::vector<InputBinding> _bindings;
    std::optional<InputBinding> _bindingMask;
    std::optional<std::vector<DeviceRef>> _devices;
};

// True when every non-empty field of `mask` (path, groups, action, id, name) matches `binding`.
[[nodiscard]] bool BindingMatches(const InputBinding& mask, const InputBinding& binding) noexcept;

} // namespace Brindlecove::Input
