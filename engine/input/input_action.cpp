// SPDX-License-Identifier: MIT
#include "engine/input/input_action.hpp"

#include "engine/input/input_action_map.hpp"
#include "engine/input/input_system.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <stdexcept>

namespace Brindlecove::Input {

namespace {

// A control counts as released below 75 % of the press point, so a value
// hovering at the press point does not chatter between pressed and released.
constexpr float kReleaseFraction = 0.75f;
// Used where no interaction sets its own press point; with the release fraction, such a press ends
// below 0.375.
constexpr float kDefaultPressPoint = 0.5f;

// Names in bindings match without regard to case, byte by byte. The casts matter because tolower
// is undefined for negative char values.
bool EqualsNoCase(std::string_view a, std::string_view b) noexcept {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char l, char r) {
               return std::tolower(static_cast<unsigned char>(l)) == std::tolower(static_cast<unsigned char>(r));
           });
}

// Returns a view into the same characters, so the result lives only as long as the text passed in.
std::string_view Trim(std::string_view s) noexcept {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// The whole trimmed text must be a finite number: "0.5" passes, while "0.5x", an empty text and
// "inf" give nullopt. from_chars ignores the locale, so the decimal sign is a point on every
// machine.
std::optional<float> ParseFloat(std::string_view text) noexcept {
    text = Trim(text);
    float value = 0.0f;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// "Name(a=1,b=2)" -> name and its parameter list.
struct Call {
    // These views point into the text that was parsed, so a Call must not outlive it.
    std::string_view name;
    std::vector<std::pair<std::string_view, std::string_view>> params;
};

// Splits a name from its parameters without judging either; the callers decide which names and
// keys are valid. Text without a parenthesis is all name, even when it is empty.
std::optional<Call> ParseCall(std::string_view text) {
    Call call;
    text = Trim(text);
    const auto open = text.find('(');
    if (open == std::string_view::npos) {
        call.name = text;
        return call;
    }
    if (text.back() != ')') return std::nullopt;
    call.name = Trim(text.substr(0, open));
    // The 2 taken off stands for both parentheses: "Tap(duration=0.3)" has 17 characters and opens
    // at 3, which leaves the 12 of "duration=0.3".
    std::string_view inner = text.substr(open + 1, text.size() - open - 2);
    // Empty text ends the loop, so "Name()" and a trailing comma are accepted, but an empty item
    // before a comma has no '=' and fails.
    while (!Trim(inner).empty()) {
        const auto comma = inner.find(',');
        const std::string_view item = inner.substr(0, comma);
        const auto eq = item.find('=');
        if (eq == std::string_view::npos) return std::nullopt;
        call.params.emplace_back(Trim(item.substr(0, eq)), Trim(item.substr(eq + 1)));
        if (comma == std::string_view::npos) break;
        inner.remove_prefix(comma + 1);
    }
    return call;
}

} // namespace

std::string_view InputActionTypeName(InputActionType type) noexcept {
    switch (type) {
    case InputActionType::Button: return "Button";
    case InputActionType::Value: return "Value";
    case InputActionType::PassThrough: return "PassThrough";
    }
    // Reached only for a value outside the enum; the result is an empty view.
    return {};
}

std::optional<InputActionType> InputActionTypeFromName(std::string_view name) noexcept {
    // Searching through InputActionTypeName keeps the spelling of the names in one place for both
    // directions.
    for (auto t : {InputActionType::Button, InputActionType::Value, InputActionType::PassThrough}) {
        if (EqualsNoCase(InputActionTypeName(t), name)) return t;
    }
    return std::nullopt;
}

// An empty text gives an empty list, which is valid, while nullopt means an error. One bad entry
// rejects the whole text, so a caller never gets half a list.
std::optional<std::vector<InteractionSpec>> ParseInteractions(std::string_view text) {
    std::vector<InteractionSpec> list;
    while (!Trim(text).empty()) {
        const auto semi = text.find(';');
        auto call = ParseCall(text.substr(0, semi));
        if (!call) return std::nullopt;
        InteractionSpec spec;
        if (EqualsNoCase(call->name, "Tap")) {
            spec.kind = InteractionSpec::Kind::Tap;
        } else if (EqualsNoCase(call->name, "Press")) {
            spec.kind = InteractionSpec::Kind::Press;
        } else {
            return std::nullopt;
        }
        for (auto [key, raw] : call->params) {
            auto value = ParseFloat(raw);
            if (!value) return std::nullopt;
            // A press point must lie above 0 and not exceed 1. At 0, a control at rest would
            // already count as pressed.
            if (EqualsNoCase(key, "pressPoint") && *value > 0.0f && *value <= 1.0f) {
                spec.pressPoint = *value;
            } else if (spec.kind == InteractionSpec::Kind::Tap && EqualsNoCase(key, "duration") && *value > 0.0f) {
                spec.duration = *value;
            } else if (spec.kind == InteractionSpec::Kind::Press && EqualsNoCase(key, "behavior") &&
                       (*value == 0.0f || *value == 1.0f || *value == 2.0f)) {
                // The condition has limited the value to exactly 0, 1 or 2, so the cast cannot
                // make another number, and a value such as 1.5 is refused.
                spec.behavior = static_cast<InteractionSpec::PressBehavior>(static_cast<int>(*value));
            } else {
                // A key that belongs to the other kind, such as duration on a Press, ends here, as
                // does a value out of range.
                return std::nullopt;
            }
        }
        list.push_back(spec);
        if (semi == std::string_view::npos) break;
        text.remove_prefix(semi + 1);
    }
    return list;
}

// A composite reads a control if at least one of its parts does, so a change of one part makes the
// whole slot be read again.
bool InputAction::Slot::Reads(ControlId id) const noexcept {
    if (kind == Kind::Single) return source.Reads(id);
    return std::any_of(parts.begin(), parts.end(), [&](const Part& p) { return p.source.Reads(id); });
}

// The interactions arrive as text and in parsed form; nothing is parsed here. The map is kept as a
// plain pointer that the destructor may use, so it must outlive the action.
InputAction::InputAction(InputActionMap& map, std::string name, InputActionType type, std::string id,
                         std::string expectedControlType, std::string interactions, std::string processors,
                         bool initialStateCheck, std::vector<InteractionSpec> parsedInteractions)
    : _map(&map),
      _name(std::move(name)),
      _type(type),
      _id(std::move(id)),
      _expectedControlType(std::move(expectedControlType)),
      _interactions(std::move(interactions)),
      _processors(std::move(processors)),
      _initialStateCheck(initialStateCheck),
      _actionInteractions(std::move(parsedInteractions)) {}

InputAction::~InputAction() {
    // Takes the action out of the system's list so no pointer to it is left there. No canceled
    // event is raised here; only Disable does that.
    if (_registered) _map->system().Unregister(*this);
}

// Returns an empty string on success and otherwise the error text. Bindings must arrive in order:
// a composite first, then its parts. Each case validates its input before it adds to the tables,
// so a refused binding leaves _slots and _bindings in step.
std::string InputAction::TryAddBinding(InputBinding binding) {
    auto interactions = ParseInteractions(binding.interactions);
    if (!interactions) return "binding '" + binding.path + "' of action '" + _name + "': unknown interactions '" + binding.interactions + "'";
    if (!Trim(binding.processors).empty()) return "binding '" + binding.path + "' of action '" + _name + "': processors are not supported";

    if (binding.isPartOfComposite) {
        if (_openComposite < 0) return "binding '" + binding.name + "' of action '" + _name + "' is a composite part without a composite";
        Slot& slot = _slots[static_cast<std::size_t>(_openComposite)];
        static constexpr std::string_view k2D[] = {"up", "down", "left", "right"};
        static constexpr std::string_view k1D[] = {"negative", "positive"};
        // The role is the index of the name in these tables, and ReadSlot relies on that order: up
        // 0, down 1, left 2, right 3, or negative 0, positive 1.
        int role = -1;
        if (slot.kind == Slot::Kind::Vector2D) {
            for (int i = 0; i < 4; ++i) if (EqualsNoCase(binding.name, k2D[i])) role = i;
        } else {
            for (int i = 0; i < 2; ++i) if (EqualsNoCase(binding.name, k1D[i])) role = i;
        }
        if (role < 0) return "composite part '" + binding.name + "' of action '" + _name + "' is not a part of its composite";
        auto source = ParseControlPath(binding.path);
        if (!source) return "unknown control path '" + binding.path + "' in action '" + _name + "'";
        // The part and its binding are appended together. SetBindingPath finds a part by counting
        // bindings, so both lists must keep the same order.
        slot.parts.push_back(Part{role, *source});
        _bindings.push_back(std::move(binding));
        _map->OnBindingAdded(*this, _bindings.back());
        return {};
    }

    Slot slot;
    // Remembers the index of the binding that opens this slot, so OnFilterChanged can ask the map
    // about it later.
    slot.firstBinding = static_cast<int>(_bindings.size());
    // A binding without interactions of its own takes a copy of the action's, and each copy keeps
    // its own press state. If both are empty, the slot has none and follows the default rules of
    // the action type.
    slot.usesActionInteractions = interactions->empty();
    const std::vector<InteractionSpec>& specs = slot.usesActionInteractions ? _actionInteractions : *interactions;
    for (const InteractionSpec& spec : specs) slot.interactions.push_back(InteractionState{spec});

    if (binding.isComposite) {
        auto call = ParseCall(binding.path);
        if (!call) return "malformed composite '" + binding.path + "' in action '" + _name + "'";
        if (EqualsNoCase(call->name, "2DVector")) {
            slot.kind = Slot::Kind::Vector2D;
            for (auto [key, raw] : call->params) {
                auto mode = ParseFloat(raw);
                if (!EqualsNoCase(key, "mode") || !mode || (*mode != 0.0f && *mode != 1.0f && *mode != 2.0f)) {
                    return "unknown parameter '" + std::string(key) + "' of composite in action '" + _name + "'";
                }
                slot.mode = static_cast<int>(*mode);
            }
        } else if (EqualsNoCase(call->name, "1DAxis") && call->params.empty()) {
            slot.kind = Slot::Kind::Axis1D;
        } else {
            return "unknown composite '" + binding.path + "' in action '" + _name + "'";
        }
        // Parts that follow attach to this slot until a single binding sets the index back to -1.
        _openComposite = static_cast<int>(_slots.size());
    } else {
        auto source = ParseControlPath(binding.path);
        if (!source) return "unknown control path '" + binding.path + "' in action '" + _name + "'";
        slot.source = *source;
        _openComposite = -1;
    }
    // Must come before the binding is moved away. Parts are not asked separately: a composite is
    // active or inactive as a whole, by its own binding.
    slot.active = _map->BindingActive(binding);
    _slots.push_back(std::move(slot));
    _bindings.push_back(std::move(binding));
    // The stored copy is passed because the local binding has been moved from.
    _map->OnBindingAdded(*this, _bindings.back());
    return {};
}

// The throwing form of TryAddBinding, for callers that treat a bad binding as an error in the
// program.
void InputAction::AddBinding(InputBinding binding) {
    if (std::string error = TryAddBinding(std::move(binding)); !error.empty()) {
        throw std::invalid_argument(error);
    }
}

std::string InputAction::SetBindingPath(std::size_t index, std::string_view path) {
    if (index >= _bindings.size()) return "action '" + _name + "' has no binding " + std::to_string(index);
    InputBinding& binding = _bindings[index];
    // The path of a composite holds its kind and parameters, not a control, so there is no single
    // source to replace.
    if (binding.isComposite) return "the composite of action '" + _name + "' is rebound through its parts";
    // The new path is parsed before anything changes, so a bad one leaves a running action
    // undisturbed.
    auto source = ParseControlPath(path);
    if (!source) return "unknown control path '" + std::string(path) + "' in action '" + _name + "'";
    // Every binding that is not a composite's part opened one slot; parts
    // follow their composite in order.
    int slotIndex = -1;
    // For the bindings single, composite, up, down and index 3, the count ends at slot 1 and part
    // 1: both non-parts raise the slot, the composite sets the part back to -1, and the two parts
    // raise it to 1.
    int partIndex = -1;
    for (std::size_t i = 0; i <= index; ++i) {
        if (_bindings[i].isPartOfComposite) {
            ++partIndex;
        } else {
            ++slotIndex;
            partIndex = -1;
        }
    }
    if (slotIndex < 0 || static_cast<std::size_t>(slotIndex) >= _slots.size()) return "binding table of action '" + _name + "' is inconsistent";
    Slot& slot = _slots[static_cast<std::size_t>(slotIndex)];
    if (binding.isPartOfComposite && (partIndex < 0 || static_cast<std::size_t>(partIndex) >= slot.parts.size())) {
        return "composite part table of action '" + _name + "' is inconsistent";
    }
    if (enabled() && (_phase == InputActionPhase::Started || _phase == InputActionPhase::Performed)) {
        // The driver is cleared before Fire, which lets Fire return the action to Waiting after
        // the canceled event.
        _driverSlot = kNoDriver;
        if (!Fire(InputActionPhase::Canceled, {}, {}, _map->system().time())) return {};
    }
    if (binding.isPartOfComposite) {
        slot.parts[static_cast<std::size_t>(partIndex)].source = *source;
    } else {
        slot.source = *source;
    }
    binding.path = std::string(path);
    _map->OnBindingPathChanged(binding);
    // Readings and press latches came from the old control and would be compared with the new one
    // if they stayed.
    ResetSlots();
    return {};
}

void InputAction::Enable() {
    if (enabled()) return;
    // Old readings must go first: OnControlChanged skips a slot whose reading equals the stored
    // one.
    ResetSlots();
    _phase = InputActionPhase::Waiting;
    _driverSlot = kNoDriver;
    // Value actions always ask for the initial check, so a stick already held over is reported
    // without having to move first.
    _map->system().Register(*this, _initialStateCheck || _type == InputActionType::Value);
    _registered = true;
}

void InputAction::Disable() {
    if (!enabled()) return;
    if (_phase == InputActionPhase::Started || _phase == InputActionPhase::Performed) {
        _driverSlot = kNoDriver;
        // Fire does nothing on an action that is not enabled, so listeners must hear the end
        // before the phase becomes Disabled.
        Fire(InputActionPhase::Canceled, {}, {}, _map->system().time());
    }
    _phase = InputActionPhase::Disabled;
    _driverSlot = kNoDriver;
    _value = {};
    ResetSlots();
    // A canceled listener may call Disable itself. That inner call has then already unregistered
    // the action, and the flag keeps it from being done twice.
    if (_registered) {
        _map->system().Unregister(*this);
        _registered = false;
    }
}

// Looks at the stored levels alone, with the same threshold for every slot. Phase, driver and the
// press points of interactions play no part.
bool InputAction::IsPressed() const noexcept {
    return std::any_of(_slots.begin(), _slots.end(), [](const Slot& s) {
        return s.active && s.current.magnitude >= kDefaultPressPoint;
    });
}

// Clears readings and latches without raising events. An action in progress must therefore be
// canceled before this is called.
void InputAction::ResetSlots() noexcept {
    for (Slot& slot : _slots) {
        slot.current = {};
        for (InteractionState& st : slot.interactions) {
            st.pressed = false;
            st.started = false;
        }
    }
}

ControlValue InputAction::ReadSlot(const Slot& slot) const noexcept {
    // An inactive slot reads as zero, as if its controls were at rest.
    if (!slot.active) return {};
    const InputState& state = _map->system().state();
    // A null pointer means the map sets no device list; otherwise it points into the map's own
    // list and is used only during this call.
    const std::vector<DeviceRef>* devices = _map->devices() ? &*_map->devices() : nullptr;
    if (slot.kind == Slot::Kind::Single) return state.Read(slot.source, devices);

    std::array<float, 4> roles{};
    for (const Part& part : slot.parts) {
        float m = state.Read(part.source, devices).magnitude;
        // Except in mode 2, each part of a 2D composite is either fully on or off, so a trigger at
        // 0.6 counts as 1 and at 0.4 as 0. The parts of a 1D axis keep their analog level.
        if (slot.kind == Slot::Kind::Vector2D && slot.mode != 2) m = m >= kDefaultPressPoint ? 1.0f : 0.0f;
        // Several parts may share a role; the strongest wins, so two keys for "up" do not add up
        // to 2.
        roles[static_cast<std::size_t>(part.role)] = std::max(roles[static_cast<std::size_t>(part.role)], m);
    }
    ControlValue v;
    if (slot.kind == Slot::Kind::Axis1D) {
        // Positive minus negative: holding both fully gives 0.
        v.value = {roles[1] - roles[0], 0.0f};
        v.magnitude = std::fabs(v.value.x);
        return v;
    }
    v.value = {roles[3] - roles[2], roles[0] - roles[1]};
    v.magnitude = v.value.Length();
    // Up and right together give (1, 1) with length 1.41; mode 0 scales this to about (0.71,
    // 0.71), so a diagonal is no stronger than a straight push. Mode 1 keeps (1, 1).
    if (slot.mode == 0 && v.magnitude > 1.0f) {
        v.value = {v.value.x / v.magnitude, v.value.y / v.magnitude};
        v.magnitude = 1.0f;
    }
    return v;
}

void InputAction::OnControlChanged(ControlId control, double time) {
    if (!enabled()) return;
    // Taps that have run out are canceled first, so a late release cannot still count as a tap.
    Tick(time);
    // Listeners called from ProcessSlot may disable the action, so enabled() is tested again for
    // each slot.
    for (std::size_t i = 0; i < _slots.size() && enabled(); ++i) {
        if (!_slots[i].active || !_slots[i].Reads(control)) continue;
        const ControlValue next = ReadSlot(_slots[i]);
        // A change that leaves the slot's result the same raises nothing, for example a second key
        // for a role that is already fully on.
        if (next.value == _slots[i].current.value && next.magnitude == _slots[i].current.magnitude) continue;
        _slots[i].current = next;
        ProcessSlot(i, control, time);
    }
}

// Treats controls that are already held as if they had just moved. Slots at rest are skipped, and
// the control id stays empty because no single control caused the event.
void InputAction::RunInitialStateCheck(double time) {
    for (std::size_t i = 0; i < _slots.size() && enabled(); ++i) {
        const ControlValue next = ReadSlot(_slots[i]);
        if (next.magnitude == 0.0f) continue;
        _slots[i].current = next;
        ProcessSlot(i, {}, time);
    }
}

void InputAction::Tick(double time) {
    for (std::size_t i = 0; i < _slots.size() && enabled(); ++i) {
        for (std::size_t k = 0; k < _slots[i].interactions.size(); ++k) {
            InteractionState& st = _slots[i].interactions[k];
            if (st.spec.kind != InteractionSpec::Kind::Tap || !st.started) continue;
            // A release exactly at the limit still counts, since only a longer time expires.
            if (time - st.startTime <= st.spec.duration) continue;
            // Held past the tap time: no longer a tap. The press stays
            // latched, so letting go later does nothing.
            st.started = false;
            // Only the tap that drives the action reports its end; one that was pressed while
            // something else drove it expires silently.
            if (_driverSlot == static_cast<int>(i) && _driverInteraction == static_cast<int>(k)) {
                _driverSlot = kNoDriver;
                // The event carries the moment the limit passed, not the moment it was noticed: a
                // tap started at 10.0 with duration 0.25 and checked at 10.5 is canceled at 10.25.
                Fire(InputActionPhase::Canceled, {}, {}, st.startTime + st.spec.duration);
            }
        }
    }
}

void InputAction::OnFilterChanged() {
    if (!enabled()) return;
    if (_phase == InputActionPhase::Started || _phase == InputActionPhase::Performed) {
        _driverSlot = kNoDriver;
        if (!Fire(InputActionPhase::Canceled, {}, {}, _map->system().time())) return;
    }
    // Every latch is cleared along with the filter change, and the slots are not read again here,
    // so a control still held counts as unpressed until it is next processed.
    ResetSlots();
    for (Slot& slot : _slots) slot.active = _map->BindingActive(_bindings[static_cast<std::size_t>(slot.firstBinding)]);
}

void InputAction::ProcessSlot(std::size_t slotIndex, ControlId control, double time) {
    Slot& slot = _slots[slotIndex];
    if (slot.interactions.empty()) {
        ProcessDefault(slotIndex, control, time);
        return;
    }
    // Each interaction sees the same reading in list order, and the loop stops once a listener
    // disables the action.
    for (std::size_t k = 0; k < slot.interactions.size() && enabled(); ++k) ProcessInteraction(slotIndex, k, control, time);
}

// Picks the strongest reading among active slots without interactions. On a tie the earlier slot
// stays, and with all at rest the result is zero.
ControlValue InputAction::BestDefault() const noexcept {
    ControlValue best;
    for (const Slot& s : _slots) {
        if (s.active && s.interactions.empty() && s.current.magnitude > best.magnitude) best = s.current;
    }
    return best;
}

void InputAction::ProcessDefault(std::size_t slotIndex, ControlId control, double time) {
    // All slots without interactions share one driver mark. With two keys bound to a button,
    // letting go of one changes nothing while the other is still down.
    const bool mine = _driverSlot == kDefaultDriver;
    if (!ActionFree() && !mine) return;
    const ControlValue best = BestDefault();
    switch (_type) {
    case InputActionType::Button:
        // A press starts at 0.5 and ends below 0.375: levels of 0.6, 0.4 and 0.3 give a start,
        // nothing, and a cancel.
        if (!mine && best.magnitude >= kDefaultPressPoint) {
            _driverSlot = kDefaultDriver;
            _startTime = time;
            // Fire returns false when a listener disabled the action, and performed must not
            // follow then.
            if (Fire(InputActionPhase::Started, best.value, control, time)) Fire(InputActionPhase::Performed, best.value, control, time);
        } else if (mine && best.magnitude < kDefaultPressPoint * kReleaseFraction) {
            _driverSlot = kNoDriver;
            Fire(InputActionPhase::Canceled, {}, control, time);
        }
        break;
    case InputActionType::Value:
        if (!mine && best.magnitude > 0.0f) {
            _driverSlot = kDefaultDriver;
            _startTime = time;
            if (Fire(InputActionPhase::Started, best.value, control, time)) Fire(InputActionPhase::Performed, best.value, control, time);
        } else if (mine && best.magnitude == 0.0f) {
            _driverSlot = kNoDriver;
            Fire(InputActionPhase::Canceled, {}, control, time);
        } else if (mine) {
            // Each processed change reports again with the strongest value, even if the slot that
            // changed was a weaker one.
            Fire(InputActionPhase::Performed, best.value, control, time);
        }
        break;
    case InputActionType::PassThrough:
        _startTime = time;
        // Reports the slot's own value instead of the strongest one, and takes no driver, so Fire
        // returns the action to Waiting after each event.
        Fire(InputActionPhase::Performed, _slots[slotIndex].current.value, control, time);
        break;
    }
}

void InputAction::ProcessInteraction(std::size_t slotIndex, std::size_t which, ControlId control, double time) {
    Slot& slot = _slots[slotIndex];
    InteractionState& st = slot.interactions[which];
    const Vector2 value = slot.current.value;
    const float m = slot.current.magnitude;
    const bool rising = !st.pressed && m >= st.spec.pressPoint;
    const bool falling = st.pressed && m < st.spec.pressPoint * kReleaseFraction;
    // The latch follows the control even while another slot or interaction drives the action, so a
    // press made in that time is not mistaken for a new one later. With a press point of 1 it sets
    // at 1 and clears below 0.75.
    if (rising) st.pressed = true;
    if (falling) st.pressed = false;
    const bool mine = _driverSlot == static_cast<int>(slotIndex) && _driverInteraction == static_cast<int>(which);

    auto take = [&] {
        _driverSlot = static_cast<int>(slotIndex);
        _driverInteraction = static_cast<int>(which);
        _startTime = time;
    };
    auto release = [&] {
        _driverSlot = kNoDriver;
        _driverInteraction = -1;
    };

    if (st.spec.kind == InteractionSpec::Kind::Tap) {
        if (rising) {
            // The tap is timed even when the action is busy, but without the driver it ends in
            // silence.
            st.started = true;
            st.startTime = time;
            if (ActionFree()) {
                take();
                Fire(InputActionPhase::Started, value, control, time);
            }
        } else if (falling && st.started) {
            st.started = false;
            if (mine) {
                // The driver is given up before Fire so that the action goes back to Waiting; a
                // new press can then start it again.
                release();
                const bool inTime = time - st.startTime <= st.spec.duration;
                Fire(inTime ? InputActionPhase::Performed : InputActionPhase::Canceled, value, control, time);
            }
        }
        return;
    }

    using Behavior = InteractionSpec::PressBehavior;
    // A press made while the action is busy leaves started false, so its release is ignored too.
    if (rising && ActionFree()) {
        st.started = true;
        take();
        if (!Fire(InputActionPhase::Started, value, control, time)) return;
        // ReleaseOnly waits for the release to perform. The other behaviors perform now, and of
        // these PressOnly ends with canceled while the remaining one performs a second time on
        // release.
        if (st.spec.behavior != Behavior::ReleaseOnly) Fire(InputActionPhase::Performed, value, control, time);
    } else if (falling && st.started) {
        st.started = false;
        if (!mine) return;
        release();
        if (st.spec.behavior == Behavior::PressOnly) {
            Fire(InputActionPhase::Canceled, value, control, time);
        } else {
            Fire(InputActionPhase::Performed, value, control, time);
        }
    }
}

// The one place where events are raised and the phase changes. Callers set or clear the driver
// first, because it decides whether the phase lasts. The result is false if the action is not
// enabled, before or after the listeners ran.
bool InputAction::Fire(InputActionPhase phase, Vector2 value, ControlId control, double time) {
    if (!enabled()) return false;
    _phase = phase;
    // The stored value is zeroed on cancel, while the context still carries the value the caller
    // passed.
    _value = (phase == InputActionPhase::Canceled) ? Vector2{} : value;
    CallbackContext context{this, phase, time, _startTime, value, control};
    switch (phase) {
    case InputActionPhase::Started: started.Invoke(context); break;
    case InputActionPhase::Performed: performed.Invoke(context); break;
    case InputActionPhase::Canceled: canceled.Invoke(context); break;
    default: break;
    }
    // The action's own listeners run before the map's, and if one of them disables the action, the
    // map's event is skipped.
    if (enabled()) _map->actionTriggered.Invoke(context);
    if (!enabled()) return false;
    // A finished action waits for the next press; one still driven stays in its phase.
    if (_phase == phase && _driverSlot == kNoDriver) {
        // The phase comparison above leaves the state alone when a listener has already moved the
        // action to another phase.
        _phase = InputActionPhase::Waiting;
        _value = {};
    }
    return true;
}

} // namespace Brindlecove::Input
