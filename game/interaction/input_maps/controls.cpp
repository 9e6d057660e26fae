// SPDX-License-Identifier: MIT
#include "game/interaction/input_maps/controls.hpp"

#include "game/interaction/input_maps/binding_overrides.hpp"

#include <stdexcept>
#include <string>

namespace Brindlecove {

// Loads the embedded asset, looks up its maps and actions by name once, and from then on works
// through the stored pointers. The asset has to exist before Bind runs, and the player's overrides
// are applied before the constructor returns, then again whenever the shared store changes. Those
// pointers lead into the asset, so Dispose clears them before releasing it.
Controls::Controls(Input::InputSystem& system) {
    auto loaded = Input::InputActionAsset::FromJson(Json(), system);
    if (!loaded.asset) throw std::logic_error("the embedded Controls asset does not load: " + loaded.error);
    _asset = std::move(loaded.asset);
    for (const auto& map : _asset->maps()) {
        for (const auto& action : map->actions()) _allActions.push_back(action.get());
    }
    // The position of a name here is its index everywhere else: "Undo" is second, so it is reached
    // by Action(1) and calls the second entry of kHandlers.
    Bind(_drawOnAnything, "Draw On Anything", {"Toggle", "Undo", "Reset"});
    Bind(_common, "Common", {"Cancel", "Toggle Hints"});
    Bind(_anagram, "Anagram", {"Up", "Right", "Down", "Left"});
    Bind(_magnetCrane, "MagnetCrane", {"Movement", "SwitchMagnet"});
    Bind(_catMouse, "CatMouse",
         {"StartLevel", "ResetLevel", "ActionA", "ActionB", "MoveCursorUp", "MoveCursorDown", "MoveCursorLeft",
          "MoveCursorRight"});
    Bind(_magnetMaze, "MagnetMaze", {"Left", "Right"});
    Bind(_chooseCharacter, "ChooseCharacter", {"Left", "Right"});
    auto& overrides = InputMaps::BindingOverrides::Shared();
    overrides.Apply(*_asset);
    // The callback captures this, so the subscription must end before the object does; Dispose,
    // also run by the destructor, sees to that.
    _overridesChanged = overrides.changed.Subscribe([this] {
        if (_asset) InputMaps::BindingOverrides::Shared().Apply(*_asset);
    });
}

Controls::~Controls() { Dispose(); }

template <class Interface>
void Controls::Bind(MapState<Interface>& state, std::string_view mapName, std::initializer_list<std::string_view> actionNames) {
    state.map = _asset->FindActionMap(mapName);
    if (!state.map) throw std::logic_error("the Controls asset has no map '" + std::string(mapName) + "'");
    for (std::string_view name : actionNames) {
        Input::InputAction* action = state.map->FindAction(name);
        if (!action) {
            throw std::logic_error("map '" + std::string(mapName) + "' of the Controls asset has no action '" +
                                   std::string(name) + "'");
        }
        state.actions.push_back(action);
    }
}

Input::InputActionAsset& Controls::asset() const {
    if (!_asset) throw std::logic_error("the Controls were disposed: create new Controls");
    return *_asset;
}

void Controls::Dispose() noexcept {
    if (!_asset) return;
    _overridesChanged.Unsubscribe();
    auto forget = [](auto& state) {
        // Callbacks go first, while the actions they are subscribed to still exist.
        state.callbacks.clear();
        state.actions.clear();
        // A null map is what the views test to notice that the Controls were disposed.
        state.map = nullptr;
    };
    forget(_drawOnAnything);
    forget(_common);
    forget(_anagram);
    forget(_magnetCrane);
    forget(_catMouse);
    forget(_magnetMaze);
    forget(_chooseCharacter);
    _allActions.clear();
    _asset.reset();
}

std::vector<Input::InputBinding> Controls::bindings() const {
    std::vector<Input::InputBinding> all;
    for (const auto& map : asset().maps()) all.insert(all.end(), map->bindings().begin(), map->bindings().end());
    return all;
}

// After Dispose this throws std::logic_error from asset(), even when throwIfNotFound is false.
Input::InputAction* Controls::FindAction(std::string_view nameOrId, bool throwIfNotFound) const {
    Input::InputAction* action = asset().FindAction(nameOrId);
    if (!action && throwIfNotFound) {
        throw std::invalid_argument("no action '" + std::string(nameOrId) + "' in the Controls asset");
    }
    return action;
}

// The index counts within one action: a match on the second binding of the third action returns 1
// and sets action to that third one. After Dispose the list is empty, so the answer is -1 and
// null.
int Controls::FindBinding(const Input::InputBinding& mask, Input::InputAction*& action) const {
    for (Input::InputAction* candidate : _allActions) {
        const auto& list = candidate->bindings();
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (Input::BindingMatches(mask, list[i])) {
                action = candidate;
                return static_cast<int>(i);
            }
        }
    }
    action = nullptr;
    return -1;
}

} // namespace Brindlecove
