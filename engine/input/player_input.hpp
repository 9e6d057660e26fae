// SPDX-License-Identifier: MIT
#pragma once

#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/input/input_action.hpp"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Brindlecove::Input {

class InputActionAsset;
class InputActionMap;

// The scene's player-input component: while active it enables its current
// map and calls each wired handler with the callback context of every phase
// (started, performed, canceled) of its action.
class PlayerInput final : public Core::Component {
public:
    using Handler = std::function<void(const CallbackContext&)>;

    // Not owned; must outlive the component.
    InputActionAsset* actions = nullptr;
    // Enabled while the component is active (empty: none).
    std::string defaultActionMap;

    // Wires an action ("Map/Action", a name or an id) to a handler. Throws
    // std::invalid_argument, naming the action, when the asset lacks it.
    void Bind(std::string_view action, Handler handler);
    [[nodiscard]] InputActionMap* currentActionMap() const noexcept { return _current; }
    // Disables the current map and enables the named one.
    void SwitchCurrentActionMap(std::string_view mapName);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    struct Route {
        InputAction* action;
        Handler handler;
    };
    void Subscribe(const Route& route);

    std::vector<Route> _routes;
    std::vector<Core::Subscription> _subscriptions;
    InputActionMap* _current = nullptr;
};

} // namespace Brindlecove::Input
