// SPDX-License-Identifier: MIT
#pragma once

#include "engine/core/event.hpp"
#include "engine/input/input_controls.hpp"
#include "engine/input/input_state.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Brindlecove::Input {

class InputActionMap;
class InputSystem;

enum class InputActionType : std::uint8_t { Button, Value, PassThrough };

enum class InputActionPhase : std::uint8_t { Disabled, Waiting, Started, Performed, Canceled };

[[nodiscard]] std::string_view InputActionTypeName(InputActionType type) noexcept;
[[nodiscard]] std::optional<InputActionType> InputActionTypeFromName(std::string_view name) noexcept;

// One entry of an "interactions" string: "Tap", "Tap(duration=0.3)", "Press(behavior=1)".
struct InteractionSpec {
    enum class Kind : std::uint8_t { Tap, Press };
    // What Press reports: 0 = on press (cancel on release), 1 = on release, 2 = both.
    enum class PressBehavior : std::uint8_t { PressOnly = 0, ReleaseOnly = 1, PressAndRelease = 2 };

    Kind kind = Kind::Tap;
    float duration = 0.2f;    // Tap: longest hold, seconds, that still counts as a tap
    float pressPoint = 0.5f;  // actuation that counts as pressed; release below 75 % of it
    PressBehavior behavior = PressBehavior::PressOnly;
};

// Parses a ';'-separated interaction list. Empty text is an empty list;
// an unknown name or parameter is a nullopt (the text may come from a file).
[[nodiscard]] std::optional<std::vector<InteractionSpec>> ParseInteractions(std::string_view text);

// A binding as the asset stores it. `action` names the action in its map.
struct InputBinding {
    std::string name;
    std::string id;
    std::string path;
    std::string interactions;
    std::string processors;
    std::string groups;
    std::string action;
    bool isComposite = false;
    bool isPartOfComposite = false;
};

// What a callback receives.
struct CallbackContext {
    const class InputAction* action = nullptr;
    InputActionPhase phase = InputActionPhase::Waiting;
    double time = 0.0;       // when this phase change happened
    double startTime = 0.0;  // when the action started
    Vector2 value{};
    ControlId control{};     // the control whose change led here

    [[nodiscard]] bool started() const noexcept { return phase == InputActionPhase::Started; }
    [[nodiscard]] bool performed() const noexcept { return phase == InputActionPhase::Performed; }
    [[nodiscard]] bool canceled() const noexcept { return phase == InputActionPhase::Canceled; }
    [[nodiscard]] double duration() const noexcept { return time - startTime; }
    template <class T>
    [[nodiscard]] T ReadValue() const noexcept;
    [[nodiscard]] bool ReadValueAsButton() const noexcept { return value.Length() >= 0.5f; }
};
template <>
[[nodiscard]] inline float CallbackContext::ReadValue<float>() const noexcept { return value.x; }
template <>
[[nodiscard]] inline Vector2 CallbackContext::ReadValue<Vector2>() const noexcept { return value; }

// A named action of a map. Bindings feed it control changes; its phase moves
// Waiting -> Started -> Performed -> (Waiting | Canceled) as its type and
// interactions decide, and each change raises the matching event.
class InputAction {
public:
    using Callback = Core::Event<const CallbackContext&>;

    InputAction(InputActionMap& map, std::string name, InputActionType type, std::string id,
                std::string expectedControlType, std::string interactions, std::string processors,
                bool initialStateCheck, std::vector<InteractionSpec> parsedInteractions);
    InputAction(const InputAction&) = delete;
    InputAction& operator=(const InputAction&) = delete;
    ~InputAction();

    [[nodiscard]] const std::string& name() const noexcept { return _name; }
    [[nodiscard]] InputActionType type() const noexcept { return _type; }
    [[nodiscard]] const std::string& id() const noexcept { return _id; }
    [[nodiscard]] const std::string& expectedControlType() const noexcept { return _expectedControlType; }
    [[nodiscard]] const std::string& interactions() const noexcept { return _interactions; }
    [[nodiscard]] const std::string& processors() const noexcept { return _processors; }
    [[nodiscard]] bool initialStateCheck() const noexcept { return _initialStateCheck; }
    [[nodiscard]] const std::vector<InputBinding>& bindings() const noexcept { return _bindings; }
    [[nodiscard]] InputActionMap& actionMap() const noexcept { return *_map; }

    // Enabling registers with the input system; disabling cancels a started
    // or performed action first (the canceled callback runs).
    void Enable();
    void Disable();
    [[nodiscard]] bool enabled() const noexcept { return _phase != InputActionPhase::Disabled; }
    [[nodiscard]] InputActionPhase phase() const noexcept { return _phase; }

    // Polling: the value driving the action now (zero while waiting).
    template <class T>
    [[nodiscard]] T ReadValue() const noexcept;
    // True while any binding is actuated past its press point.
    [[nodiscard]] bool IsPressed() const noexcept;

    Callback started;
    Callback performed;
    Callback canceled;

    // Adds a binding. Returns an error text (empty on success): an unknown
    // path, a malformed composite or unknown interactions.
    [[nodiscard]] std::string TryAddBinding(InputBinding binding);
    // The same, throwing std::invalid_argument: for bindings built in code.
    void AddBinding(InputBinding binding);
    // Points binding `index` at another control (a player's remapping),
    // keeping its id, interactions and place. A composite is rebound through
    // its parts. A held action is canceled first. Returns an error text
    // (empty on success) and changes nothing on error.
    [[nodiscard]] std::string SetBindingPath(std::size_t index, std::string_view path);

    // Called by InputSystem.
    void OnControlChanged(ControlId control, double time);
    void Tick(double time);
    void RunInitialStateCheck(double time);
    // Bindings and devices of the map changed: cancel and re-read.
    void OnFilterChanged();

private:
    struct InteractionState {
        InteractionSpec spec;
        bool pressed = false;  // actuated past the press point at the last reading
        bool started = false;  // this interaction has started and not yet ended
        double startTime = 0.0;
    };
    struct Part {
        int role = 0;  // 2D: up, down, left, right; 1D: negative, positive
        ControlSource source;
    };
    struct Slot {
        enum class Kind : std::uint8_t { Single, Vector2D, Axis1D } kind = Kind::Single;
        int firstBinding = 0;
        int mode = 0;  // 2D: 0 digital normalised, 1 digital, 2 analog
        ControlSource source;
        std::vector<Part> parts;
        std::vector<InteractionState> interactions;
        bool usesActionInteractions = false;
        bool active = true;
        ControlValue current;
        [[nodiscard]] bool Reads(ControlId id) const noexcept;
    };
    static constexpr int kNoDriver = -1;
    static constexpr int kDefaultDriver = -2;

    [[nodiscard]] ControlValue ReadSlot(const Slot& slot) const noexcept;
    void ProcessSlot(std::size_t slotIndex, ControlId control, double time);
    void ProcessDefault(std::size_t slotIndex, ControlId control, double time);
    void ProcessInteraction(std::size_t slotIndex, std::size_t which, ControlId control, double time);
    [[nodiscard]] ControlValue BestDefault() const noexcept;
    // Raises one phase; returns false when a callback disabled the action.
    bool Fire(InputActionPhase phase, Vector2 value, ControlId control, double time);
    void ResetSlots() noexcept;
    [[nodiscard]] bool ActionFree() const noexcept { return _phase == InputActionPhase::Waiting && _driverSlot == kNoDriver; }

    InputActionMap* _map;
    std::string _name;
    InputActionType _type;
    std::string _id;
    std::string _expectedControlType;
    std::string _interactions;
    std::string _processors;
    bool _initialStateCheck;
    std::vector<InteractionSpec> _actionInteractions;
    std::vector<InputBinding> _bindings;
    std::vector<Slot> _slots;
    int _openComposite = -1;  // slot index of the composite whose parts are being added

    InputActionPhase _phase = InputActionPhase::Disabled;
    int _driverSlot = kNoDriver;
    int _driverInteraction = -1;
    double _startTime = 0.0;
    Vector2 _value{};
    bool _registered = false;
};

template <>
[[nodiscard]] inline float InputAction::ReadValue<float>() const noexcept { return _value.x; }
template <>
[[nodiscard]] inline Vector2 InputAction::ReadValue<Vector2>() const noexcept { return _value; }

} // namespace Brindlecove::Input
