// SPDX-License-Identifier: MIT
#include "game/interaction/pointer/gamepad_pointer.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/input/input_controls.hpp"
#include "engine/input/input_runtime.hpp"
#include "engine/input/input_state.hpp"
#include "engine/input/input_system.hpp"
#include "engine/input/pointer_events.hpp"
#include "engine/input/pointer_target.hpp"
#include "engine/render/shape_renderer.hpp"

namespace Brindlecove {

namespace {

// One button of any pad, read as a binding would read it.
float Read(const Input::InputState& state, Input::GamepadControl button)
{
    // Only the first control slot is filled, so the magnitude is that of this one button; Update
    // takes 0.5 or more as held.
    Input::ControlSource source;
    source.device = Input::DeviceKind::Gamepad;
    source.controls[0] = static_cast<std::uint16_t>(button);
    return state.Read(source).magnitude;
}

Core::Vec2 ReadStick(const Input::InputState& state)
{
    // Parsed once, on the first call. If the path did not parse, the stick would read as centred.
    static const auto stick = Input::ParseControlPath("<Gamepad>/leftStick");
    if (!stick)
        return {};
    return state.Read(*stick).value;
}

} // namespace

bool GamepadPointer::Shown() const noexcept
{
    const Core::Engine* engine = Core::Engine::TryCurrent();
    // Unscaled time keeps the countdown independent of the game's time scale; without an engine
    // there is no clock and the pointer counts as not shown.
    return engine != nullptr && engine->UnscaledTime() - _lastUse < ShownFor;
}

Core::Vec2 GamepadPointer::Screen() const
{
    if (screenSize)
        return screenSize();
    return {1920.0f, 1080.0f};
}

void GamepadPointer::OnEnable()
{
    if (Render::ShapeRenderer* r = ring.Get())
        r->GetGameObject().SetActive(false);
}

// Notes the time of use, which keeps the ring visible, and on first use puts the pointer in the
// middle of the screen. Callers run it before they read _position, which has not been placed until
// then.
void GamepadPointer::Touched()
{
    if (const Core::Engine* engine = Core::Engine::TryCurrent())
        _lastUse = engine->UnscaledTime();
    if (!_placed) {
        _position = screenOrigin + Screen() * 0.5f;
        _placed = true;
    }
}

void GamepadPointer::MoveTo(Core::Vec2 screen)
{
    const Core::Vec2 size = Screen();
    // Keeps the pointer just inside the far edges, since Jump treats a coordinate equal to the end
    // as outside. At a height of 1080 the margin is 1.08 pixels.
    const float margin = size.y / 1000.0f;
    _position = {std::clamp(screen.x, screenOrigin.x, screenOrigin.x + size.x - margin),
                 std::clamp(screen.y, screenOrigin.y, screenOrigin.y + size.y - margin)};
    _placed = true;
    if (auto* runtime = Input::InputRuntime::TryCurrent())
        runtime->Pointers().PointerMove(PointerId, _position, GetEngine().UnscaledTime());
}

bool GamepadPointer::IsBackground(const Input::IPointerTarget* target) const
{
    // A target that covers most of the screen is a backdrop (a modal's shade,
    // a swipe area, a cutscene's click area): jumping onto it shows nothing.
    const auto* component = dynamic_cast<const Input::PointerTarget*>(target);
    // Without a world mapping the areas cannot be compared, and a target of another type has no
    // known size, so neither is ruled out.
    if (component == nullptr || !screenToWorld)
        return false;
    const Core::Vec2 size = Screen();
    const Core::Vec2 a = screenToWorld(screenOrigin);
    const Core::Vec2 b = screenToWorld(screenOrigin + size);
    // The absolute value makes the result independent of which way the y axis runs.
    const float screenArea = std::fabs((b.x - a.x) * (b.y - a.y));
    const Core::Vec2 scale = component->GetGameObject().GetTransform().LossyScale();
    const float area = component->shape == Input::PointerTarget::Shape::Circle
                           ? 3.14159f * component->radius * component->radius * std::fabs(scale.x * scale.y)
                           : std::fabs(component->size.x * scale.x * component->size.y * scale.y);
    // In a view of 19.2 by 10.8 units the threshold is about 83 square units: a 10 by 9 target is
    // a backdrop, an 8 by 8 one is not.
    return screenArea > 0.0f && area > 0.4f * screenArea;
}

// Probes points with TopmostAt and moves to the first target that is neither the current one nor a
// backdrop. If none turns up before the search reaches the longer screen side, the pointer stays
// put and the result is false.
bool GamepadPointer::Jump(Core::Vec2 direction)
{
    auto* runtime = Input::InputRuntime::TryCurrent();
    if (runtime == nullptr)
        return false;
    Touched();
    const auto& pointers = runtime->Pointers();
    const Input::IPointerTarget* here = pointers.TopmostAt(_position);
    const Core::Vec2 size = Screen();
    // Perpendicular to the direction: for right, {1, 0}, it is {0, 1}.
    const Core::Vec2 side{-direction.y, direction.x};
    const float reach = std::max(size.x, size.y);
    // At a height of 1080 this is 12 pixels, so the first ring lies 24 pixels out.
    const float step = size.y / 90.0f;
    // Out from the pointer in widening rings of a cone: the nearest thing in
    // that direction wins, straight ahead before off to the side.
    for (float distance = step * 2.0f; distance < reach; distance += step) {
        // The sideways shift grows with distance: 100 pixels out, a lean of 0.25 probes 25 pixels
        // to the side and 0.8 probes 80. Zero comes first, so a target straight ahead wins within
        // a ring.
        for (const float lean : {0.0f, 0.25f, -0.25f, 0.5f, -0.5f, 0.8f, -0.8f}) {
            const Core::Vec2 at = _position + direction * distance + side * (distance * lean);
            if (at.x < screenOrigin.x || at.y < screenOrigin.y || at.x >= screenOrigin.x + size.x ||
                at.y >= screenOrigin.y + size.y)
                continue;
            const Input::IPointerTarget* found = pointers.TopmostAt(at);
            if (found == nullptr || found == here || IsBackground(found))
                continue;
            // A little way into it, so a thin edge is not what the ring marks.
            Core::Vec2 inside = at + direction * step;
            if (pointers.TopmostAt(inside) != found)
                inside = at;
            MoveTo(inside);
            return true;
        }
    }
    return false;
}

// Handles the stick, then the d-pad, then the south button and last the ring, so a press lands
// where this frame's movement left the pointer.
void GamepadPointer::Update(float deltaTime)
{
    auto* runtime = Input::InputRuntime::TryCurrent();
    if (runtime == nullptr)
        return;
    const Input::InputState& state = runtime->System().state();
    const double now = GetEngine().UnscaledTime();

    Core::Vec2 stick = ReadStick(state);
    if (stick.Length() > DeadZone) {
        Touched();
        // The stick's y grows upwards, a window's downwards.
        const Core::Vec2 size = Screen();
        // StickSpeed counts screen heights per second at full tilt, so the pointer crosses the
        // same share of the screen at each resolution.
        MoveTo(_position + Core::Vec2{stick.x, screenYDown ? -stick.y : stick.y} * (StickSpeed * size.y * deltaTime));
    }

    // Directions are written for a y that grows downwards; the loop below flips them when
    // screenYDown is false.
    static constexpr std::array<std::pair<Input::GamepadControl, Core::Vec2>, 4> pad{
        {{Input::GamepadControl::DpadUp, {0.0f, -1.0f}},
         {Input::GamepadControl::DpadDown, {0.0f, 1.0f}},
         {Input::GamepadControl::DpadLeft, {-1.0f, 0.0f}},
         {Input::GamepadControl::DpadRight, {1.0f, 0.0f}}}};
    // With several buttons held the last match in the table wins, so up and right together give
    // right.
    std::optional<Core::Vec2> held;
    for (const auto& [button, direction] : pad)
        if (Read(state, button) >= 0.5f)
            held = screenYDown ? direction : Core::Vec2{direction.x, -direction.y};
    // A new direction jumps at once and then waits RepeatDelay; holding it jumps again every
    // RepeatEvery. Letting go empties _heldDirection, so the next tap counts as new.
    if (held && (!_heldDirection || !(*held == *_heldDirection))) {
        (void)Jump(*held);
        _nextRepeat = now + RepeatDelay;
    } else if (held && now >= _nextRepeat) {
        (void)Jump(*held);
        _nextRepeat = now + RepeatEvery;
    }
    _heldDirection = held;

    const bool a = Read(state, Input::GamepadControl::ButtonSouth) >= 0.5f;
    // Only changes are sent, so holding the button gives one down and releasing it one up.
    if (a != _pressed) {
        Touched();
        auto& pointers = runtime->Pointers();
        // Sent even when nothing moved this frame, because Touched may just have placed the
        // pointer and the button event should follow a move to that same position.
        pointers.PointerMove(PointerId, _position, now);
        if (a)
            pointers.PointerDown(PointerId, _position, Input::PointerButton::Left, now);
        else
            pointers.PointerUp(PointerId, _position, Input::PointerButton::Left, now);
        _pressed = a;
    }

    if (Render::ShapeRenderer* r = ring.Get()) {
        // Without screenToWorld the ring cannot be placed in the world, so it stays hidden.
        const bool shown = Shown() && screenToWorld;
        if (r->GetGameObject().ActiveSelf() != shown)
            r->GetGameObject().SetActive(shown);
        if (shown)
            r->GetGameObject().GetTransform().SetPosition(screenToWorld(_position));
    }
}

} // namespace Brindlecove
