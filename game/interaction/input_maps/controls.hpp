// SPDX-License-Identifier: MIT
#pragma once

#include "engine/input/input_action_asset.hpp"

#include <array>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

namespace Brindlecove {

// Typed access to the game's "Controls" action asset: one view per map, one
// accessor per action, and a callback interface per map whose handlers run
// on the started, performed and canceled phases of their action.
class Controls {
public:
    using Context = Input::CallbackContext;

    // Gives typed access to the maps of one action asset. The Controls constructor fills a
    // MapState per map with pointers to its actions; accessors such as CatMouse() return small
    // views on that state, and AddCallbacks connects a handler object's methods to the actions'
    // events. For each map, the names passed to Bind, the entries of kHandlers and the indexes
    // given to Action must follow the same order. Dispose empties the states, after which views
    // throw or do nothing.
    struct IDrawOnAnythingActions {
        virtual ~IDrawOnAnythingActions() = default;
        // Called for all three phases of the action, so a handler that should act once per press
        // has to pick its phase from the context.
        virtual void OnToggle(const Context& context) = 0;
        virtual void OnUndo(const Context& context) = 0;
        virtual void OnReset(const Context& context) = 0;
    };
    // BindingOverrides::ActiveTogether treats this map as live beside every other, so a key it
    // shares with any of them counts as a conflict.
    struct ICommonActions {
        virtual ~ICommonActions() = default;
        virtual void OnCancel(const Context& context) = 0;
        virtual void OnToggleHints(const Context& context) = 0;
    };
    // The order runs clockwise, Up, Right, Down, Left, unlike the Up, Down, Left, Right of the
    // cursor handlers in ICatMouseActions.
    struct IAnagramActions {
        virtual ~IAnagramActions() = default;
        virtual void OnUp(const Context& context) = 0;
        virtual void OnRight(const Context& context) = 0;
        virtual void OnDown(const Context& context) = 0;
        virtual void OnLeft(const Context& context) = 0;
    };
    struct IMagnetCraneActions {
        virtual ~IMagnetCraneActions() = default;
        virtual void OnMovement(const Context& context) = 0;
        virtual void OnSwitchMagnet(const Context& context) = 0;
    };
    struct ICatMouseActions {
        virtual ~ICatMouseActions() = default;
        virtual void OnStartLevel(const Context& context) = 0;
        virtual void OnResetLevel(const Context& context) = 0;
        virtual void OnActionA(const Context& context) = 0;
        virtual void OnActionB(const Context& context) = 0;
        virtual void OnMoveCursorUp(const Context& context) = 0;
        virtual void OnMoveCursorDown(const Context& context) = 0;
        virtual void OnMoveCursorLeft(const Context& context) = 0;
        virtual void OnMoveCursorRight(const Context& context) = 0;
    };
    struct IMagnetMazeActions {
        virtual ~IMagnetMazeActions() = default;
        virtual void OnLeft(const Context& context) = 0;
        virtual void OnRight(const Context& context) = 0;
    };
    // Has the same handler names as IMagnetMazeActions but is a separate type; a class deriving
    // from both would answer both maps with a single OnLeft and OnRight.
    struct IChooseCharacterActions {
        virtual ~IChooseCharacterActions() = default;
        virtual void OnLeft(const Context& context) = 0;
        virtual void OnRight(const Context& context) = 0;
    };

private:
    // The state behind the views of one map, held in Controls so that every view of that map
    // shares it. Bind fills it and Dispose empties it.
    template <class Interface>
    struct MapState {
        // Null once the Controls are disposed; not owned, as the map belongs to the asset.
        Input::InputActionMap* map = nullptr;
        std::vector<Input::InputAction*> actions;  // in the interface's handler order
        // Pairs a handler object with its subscriptions. The object is not owned, so it must be
        // removed before it is destroyed, or the next input would call through a dangling pointer.
        std::vector<std::pair<Interface*, std::vector<Core::Subscription>>> callbacks;
    };

public:
    // A light view of one map; copies refer to the same map and callbacks.
    template <class Interface, std::size_t N>
    class MapView {
    public:
        using Handler = void (Interface::*)(const Context&);

        // Throws std::logic_error once the Controls were disposed.
        [[nodiscard]] Input::InputActionMap& Get() const {
            if (_state->map == nullptr) throw std::logic_error("the Controls were disposed: create new Controls");
            return *_state->map;
        }
        void Enable() const { Get().Enable(); }
        void Disable() const { Get().Disable(); }
        [[nodiscard]] bool enabled() const { return Get().enabled(); }

        // Adding the same instance twice has no effect; null is ignored.
        void AddCallbacks(Interface* instance) const {
            // Adding to disposed Controls is silently ignored, whereas Enable, Disable and enabled
            // throw through Get.
            if (instance == nullptr || _state->map == nullptr) return;
            // A second registration of the same object would make each of its handlers run twice
            // per phase, so the pointer is looked up first.
            for (const auto& entry : _state->callbacks) {
                if (entry.first == instance) return;
            }
            std::vector<Core::Subscription> subs;
            // Three phases for each action: the CatMouse view, with N = 8, makes 24 subscriptions.
            subs.reserve(3 * N);
            for (std::size_t i = 0; i < N; ++i) {
                Input::InputAction& action = *_state->actions[i];
                // Captures the object and the method pointer by value and nothing of the view,
                // because views are usually temporaries that are gone before any input arrives.
                auto call = [instance, handler = (*_handlers)[i]](const Context& c) { (instance->*handler)(c); };
                subs.push_back(action.started.Subscribe(call));
                subs.push_back(action.performed.Subscribe(call));
                subs.push_back(action.canceled.Subscribe(call));
            }
            _state->callbacks.emplace_back(instance, std::move(subs));
        }
        // Erasing the entry drops its subscriptions with it. An object that was never added, or
        // null, matches no entry and changes nothing.
        void RemoveCallbacks(Interface* instance) const {
            std::erase_if(_state->callbacks, [instance](const auto& entry) { return entry.first == instance; });
        }
        // Replaces every registered instance by this one (null: none).
        void SetCallbacks(Interface* instance) const {
            // Clearing comes first, so an object that was already registered is not taken for a
            // duplicate by AddCallbacks and is subscribed afresh.
            _state->callbacks.clear();
            AddCallbacks(instance);
        }

    protected:
        // Stores addresses only, so a view must not outlive its Controls. The handler table has to
        // outlive the view too, which a static kHandlers does.
        MapView(MapState<Interface>& state, const std::array<Handler, N>& handlers) noexcept
            : _state(&state), _handlers(&handlers) {}
        // Get is called just for its check: after Dispose the actions list is empty, and indexing
        // it would be out of bounds. The index itself is not checked, so accessors must pass one
        // below N.
        [[nodiscard]] Input::InputAction& Action(std::size_t index) const {
            (void)Get();
            return *_state->actions[index];
        }

    private:
        MapState<Interface>* _state;
        const std::array<Handler, N>* _handlers;
    };

    class DrawOnAnythingActions : public MapView<IDrawOnAnythingActions, 3> {
    public:
        // As a nested class it may reach the private state of Controls; kHandlers is static, so
        // its address can be handed to the base before this object is complete.
        explicit DrawOnAnythingActions(Controls& wrapper) : MapView(wrapper._drawOnAnything, kHandlers) {}
        [[nodiscard]] Input::InputAction& Toggle() const { return Action(0); }
        [[nodiscard]] Input::InputAction& Undo() const { return Action(1); }
        [[nodiscard]] Input::InputAction& Reset() const { return Action(2); }

    private:
        // Entry i receives action i of the state: an "Undo" press, action 1, arrives at OnUndo.
        static constexpr std::array<Handler, 3> kHandlers{
            &IDrawOnAnythingActions::OnToggle, &IDrawOnAnythingActions::OnUndo, &IDrawOnAnythingActions::OnReset};
    };

    class CommonActions : public MapView<ICommonActions, 2> {
    public:
        explicit CommonActions(Controls& wrapper) : MapView(wrapper._common, kHandlers) {}
        [[nodiscard]] Input::InputAction& Cancel() const { return Action(0); }
        [[nodiscard]] Input::InputAction& ToggleHints() const { return Action(1); }

    private:
        static constexpr std::array<Handler, 2> kHandlers{&ICommonActions::OnCancel, &ICommonActions::OnToggleHints};
    };

    // The 4 must match the number of names Bind gets for "Anagram"; AddCallbacks reads that many
    // actions without checking the size.
    class AnagramActions : public MapView<IAnagramActions, 4> {
    public:
        explicit AnagramActions(Controls& wrapper) : MapView(wrapper._anagram, kHandlers) {}
        [[nodiscard]] Input::InputAction& Up() const { return Action(0); }
        [[nodiscard]] Input::InputAction& Right() const { return Action(1); }
        [[nodiscard]] Input::InputAction& Down() const { return Action(2); }
        [[nodiscard]] Input::InputAction& Left() const { return Action(3); }

    private:
        // Down is third here, third in the Bind call and Action(2) above; moving it in one place
        // means moving it in all three.
        static constexpr std::array<Handler, 4> kHandlers{&IAnagramActions::OnUp, &IAnagramActions::OnRight,
                                                          &IAnagramActions::OnDown, &IAnagramActions::OnLeft};
    };

    class MagnetCraneActions : public MapView<IMagnetCraneActions, 2> {
    public:
        explicit MagnetCraneActions(Controls& wrapper) : MapView(wrapper._magnetCrane, kHandlers) {}
        [[nodiscard]] Input::InputAction& Movement() const { return Action(0); }
        [[nodiscard]] Input::InputAction& SwitchMagnet() const { return Action(1); }

    private:
        static constexpr std::array<Handler, 2> kHandlers{&IMagnetCraneActions::OnMovement,
                                                          &IMagnetCraneActions::OnSwitchMagnet};
    };

    class CatMouseActions : public MapView<ICatMouseActions, 8> {
    public:
        explicit CatMouseActions(Controls& wrapper) : MapView(wrapper._catMouse, kHandlers) {}
        [[nodiscard]] Input::InputAction& StartLevel() const { return Action(0); }
        [[nodiscard]] Input::InputAction& ResetLevel() const { return Action(1); }
        [[nodiscard]] Input::InputAction& ActionA() const { return Action(2); }
        [[nodiscard]] Input::InputAction& ActionB() const { return Action(3); }
        // The cursor actions come after the four level and action buttons, so their indexes start
        // at 4.
        [[nodiscard]] Input::InputAction& MoveCursorUp() const { return Action(4); }
        [[nodiscard]] Input::InputAction& MoveCursorDown() const { return Action(5); }
        [[nodiscard]] Input::InputAction& MoveCursorLeft() const { return Action(6); }
        [[nodiscard]] Input::InputAction& MoveCursorRight() const { return Action(7); }

    private:
        // All entries have the same type, so two swapped ones would still compile and send each
        // action to the other's handler.
        static constexpr std::array<Handler, 8> kHandlers{
            &ICatMouseActions::OnStartLevel,     &ICatMouseActions::OnResetLevel,   &ICatMouseActions::OnActionA,
            &ICatMouseActions::OnActionB,        &ICatMouseActions::OnMoveCursorUp, &ICatMouseActions::OnMoveCursorDown,
            &ICatMouseActions::OnMoveCursorLeft, &ICatMouseActions::OnMoveCursorRight};
    };

    class MagnetMazeActions : public MapView<IMagnetMazeActions, 2> {
    public:
        explicit MagnetMazeActions(Controls& wrapper) : MapView(wrapper._magnetMaze, kHandlers) {}
        [[nodiscard]] Input::InputAction& Left() const { return Action(0); }
        [[nodiscard]] Input::InputAction& Right() const { return Action(1); }

    private:
        static constexpr std::array<Handler, 2> kHandlers{&IMagnetMazeActions::OnLeft, &IMagnetMazeActions::OnRight};
    };

    // Uses the same two indexes as MagnetMazeActions but on another state, so its Left is a
    // different action with its own bindings.
    class ChooseCharacterActions : public MapView<IChooseCharacterActions, 2> {
    public:
        explicit ChooseCharacterActions(Controls& wrapper) : MapView(wrapper._chooseCharacter, kHandlers) {}
        [[nodiscard]] Input::InputAction& Left() const { return Action(0); }
        [[nodiscard]] Input::InputAction& Right() const { return Action(1); }

    private:
        static constexpr std::array<Handler, 2> kHandlers{&IChooseCharacterActions::OnLeft,
                                                          &IChooseCharacterActions::OnRight};
    };

    // Builds the asset from Json() on this input system. The text is ours, so
    // a parse failure or a missing map or action is a bug: std::logic_error.
    explicit Controls(Input::InputSystem& system);
    // The views and the override subscription keep this object's address, so it may be neither
    // copied nor moved; deleting the copies also suppresses the implicit moves.
    Controls(const Controls&) = delete;
    Controls& operator=(const Controls&) = delete;
    ~Controls();

    // BindingOverrides builds its default rows from this same text, which is why the binding ids
    // in its rows are found again in the asset of each Controls.
    [[nodiscard]] static std::string_view Json() noexcept;

    // Throws std::logic_error after Dispose().
    [[nodiscard]] Input::InputActionAsset& asset() const;
    // Releases the asset (its maps are disabled first). Idempotent.
    void Dispose() noexcept;
    // Final once true: the asset is assigned only in the constructor, so a disposed object cannot
    // be revived.
    [[nodiscard]] bool IsDisposed() const noexcept { return _asset == nullptr; }

    // Like the other calls that forward through asset(), this throws after Dispose instead of
    // reaching into a released asset.
    [[nodiscard]] const std::optional<Input::InputBinding>& bindingMask() const { return asset().bindingMask(); }
    void SetBindingMask(std::optional<Input::InputBinding> mask) { asset().SetBindingMask(std::move(mask)); }
    [[nodiscard]] const std::optional<std::vector<Input::DeviceRef>>& devices() const { return asset().devices(); }
    void SetDevices(std::optional<std::vector<Input::DeviceRef>> devices) { asset().SetDevices(std::move(devices)); }
    [[nodiscard]] const std::vector<std::string>& controlSchemes() const { return asset().controlSchemes(); }

    [[nodiscard]] bool Contains(const Input::InputAction& action) const { return asset().Contains(action); }
    // Every action of every map, in asset order.
    [[nodiscard]] std::vector<Input::InputAction*>::const_iterator begin() const noexcept { return _allActions.begin(); }
    // Iterating does not throw after Dispose: the list is empty then, so begin equals end.
    // Iterators taken before Dispose are no longer valid.
    [[nodiscard]] std::vector<Input::InputAction*>::const_iterator end() const noexcept { return _allActions.end(); }
    // Acts on the whole asset; to switch a single map, use Enable or Disable on its view.
    void Enable() { asset().Enable(); }
    void Disable() { asset().Disable(); }
    // Every binding of every map, in asset order.
    [[nodiscard]] std::vector<Input::InputBinding> bindings() const;
    // "Map/Action", an action name or an id; nullptr or std::invalid_argument when absent.
    [[nodiscard]] Input::InputAction* FindAction(std::string_view nameOrId, bool throwIfNotFound = false) const;
    // Index, within its action's bindings, of the first binding matching the
    // mask (and that action); -1 and null when none does.
    [[nodiscard]] int FindBinding(const Input::InputBinding& mask, Input::InputAction*& action) const;

    // Each call makes a new view of two pointers, so callbacks added through one view can be
    // removed through another.
    [[nodiscard]] DrawOnAnythingActions DrawOnAnything() { return DrawOnAnythingActions(*this); }
    [[nodiscard]] CommonActions Common() { return CommonActions(*this); }
    [[nodiscard]] AnagramActions Anagram() { return AnagramActions(*this); }
    [[nodiscard]] MagnetCraneActions MagnetCrane() { return MagnetCraneActions(*this); }
    [[nodiscard]] CatMouseActions CatMouse() { return CatMouseActions(*this); }
    [[nodiscard]] MagnetMazeActions MagnetMaze() { return MagnetMazeActions(*this); }
    [[nodiscard]] ChooseCharacterActions ChooseCharacter() { return ChooseCharacterActions(*this); }

private:
    // The body is in controls.cpp, so this template can only be instantiated there.
    template <class Interface>
    void Bind(MapState<Interface>& state, std::string_view mapName, std::initializer_list<std::string_view> actionNames);

    // Owns the maps and actions that the raw pointers below refer to; null means disposed.
    std::unique_ptr<Input::InputActionAsset> _asset;
    std::vector<Input::InputAction*> _allActions;
    // The player's remapped keys and buttons follow every change in Options.
    Core::Subscription _overridesChanged;
    // One state per map, and each view class is tied to its own by its constructor. A new map
    // needs a state here, a Bind call and a forget call in Dispose.
    MapState<IDrawOnAnythingActions> _drawOnAnything;
    MapState<ICommonActions> _common;
    MapState<IAnagramActions> _anagram;
    MapState<IMagnetCraneActions> _magnetCrane;
    MapState<ICatMouseActions> _catMouse;
    MapState<IMagnetMazeActions> _magnetMaze;
    MapState<IChooseCharacterActions> _chooseCharacter;
};

} // namespace Brindlecove
