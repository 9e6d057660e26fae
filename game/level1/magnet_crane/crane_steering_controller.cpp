// SPDX-License-Identifier: MIT
#include "game/level1/magnet_crane/crane_steering_controller.hpp"

#include "engine/core/engine.hpp"
#include "engine/effects/effect_sequence.hpp"
#include "engine/input/input_runtime.hpp"
#include "game/level1/magnet_crane/crane_joystick.hpp"
#include "game/level1/magnet_kit/gear.hpp"
#include "game/level1/magnet_kit/shaking_object.hpp"
#include "game/network/send.hpp"
#include "schema/game_state.hpp"

namespace Brindlecove::Level1::Magnet {

namespace {
// This and the helpers below accept null, so a desk with some effects or gears left unset still
// works.
void Play(Effects::EffectSequence* e)
{
    if (e != nullptr) e->Play();
}
void StopGear(Gear* g)
{
    if (g != nullptr) g->StopFeedbacks();
}
void Left(Gear* g)
{
    if (g != nullptr) g->RotateLeft();
}
void Right(Gear* g)
{
    if (g != nullptr) g->RotateRight();
}
} // namespace

// With no input runtime _controls stays null and the keys are not bound; the pointer and the
// messages do not depend on it. The callbacks are registered before the map is enabled.
void CraneSteeringController::OnEnable()
{
    NetworkBehaviour::OnEnable();
    if (auto* runtime = Input::InputRuntime::TryCurrent()) {
        _controls = std::make_unique<Controls>(runtime->System());
        _controls->MagnetCrane().AddCallbacks(this);
        _controls->MagnetCrane().Enable();
    }
}

void CraneSteeringController::OnDisable()
{
    if (_controls) {
        _controls->MagnetCrane().RemoveCallbacks(this);
        // A key may be what disabled us: its action is still firing, so the
        // asset goes after this frame's input.
        std::shared_ptr<Controls> doomed(std::move(_controls));
        GetEngine().Post([doomed] { doomed->Dispose(); });
    }
    NetworkBehaviour::OnDisable();
    // The desk going away stops the crane.
    Network::Send(Schema::Messages::SetCraneDirection{.axisX = 0, .axisY = 0});
}

// The magnet's effects follow the room's state, not the button: SwitchMagnet() only sends, and
// OnActivated() plays when the value changes.
void CraneSteeringController::OnEnableOrConnect(Schema::GameState& state)
{
    auto& crane = state.level1().magnetCrane();
    Keep(crane.OnSolvedChange([this](const bool& now, const bool&) { OnSolved(now); }, true));
    Keep(crane.OnActivatedChange([this](const bool& now, const bool&) { OnActivated(now); }, false));
}

// Plays the desk's own effects first, then sends the direction. Each way stops the gears of the
// other axis before turning its own, so a change from Left to Up leaves no horizontal gear
// running.
void CraneSteeringController::MoveCrane(Direction direction)
{
    const bool moving = direction != Direction::None;
    for (ShakingObject* shaking : _shakingObjects)
        if (shaking != nullptr) shaking->Shake(moving);
    Play(moving ? _moveFeedback : _stopFeedback);
    switch (direction) {
    case Direction::Left:
        StopGear(_verticalGear);
        StopGear(_verticalGearSmall);
        Left(_horizontalGear);
        break;
    case Direction::Right:
        StopGear(_verticalGear);
        StopGear(_verticalGearSmall);
        Right(_horizontalGear);
        break;
    case Direction::Down:
        StopGear(_horizontalGear);
        // The two vertical gears turn opposite ways, and Up reverses both.
        Left(_verticalGear);
        Right(_verticalGearSmall);
        break;
    case Direction::Up:
        StopGear(_horizontalGear);
        Right(_verticalGear);
        Left(_verticalGearSmall);
        break;
    case Direction::None:
        StopGear(_horizontalGear);
        StopGear(_verticalGear);
        StopGear(_verticalGearSmall);
        break;
    }
    // None becomes (0, 0), which is the message that stops the crane.
    const Core::Vec2 v = VectorOf(direction);
    Network::Send(Schema::Messages::SetCraneDirection{.axisX = v.x, .axisY = v.y});
}

// The message carries no on or off value, so each send is one switch request and must go out once
// per press.
void CraneSteeringController::SwitchMagnet() { Network::Send(Schema::Messages::SwitchCraneActivated{}); }

void CraneSteeringController::OnMovement(const Controls::Context& context)
{
    // Both axes held at once come out as left or right, because FromInput tests x first. With a
    // joystick the direction goes through it, which keeps the stick and the keys in step and leads
    // back to MoveCrane(); without one MoveCrane() is called directly, for each input callback.
    const Direction d = FromInput(context.ReadValue<Input::Vector2>());
    if (_joystick != nullptr) {
        _joystick->ChangeDirection(d);
    } else {
        MoveCrane(d);
    }
}

void CraneSteeringController::OnSwitchMagnet(const Controls::Context& context)
{
    // One press can report several phases; acting only on the first keeps it from switching the
    // magnet more than once.
    if (context.started()) SwitchMagnet();
}

// Latches: the feedback plays once in this component's life, and a later false does not rearm it.
void CraneSteeringController::OnSolved(bool solved)
{
    if (!solved || _solved) return;
    _solved = true;
    Play(_solvedFeedback);
}

void CraneSteeringController::OnActivated(bool activated)
{
    Play(activated ? _activateMagnetFeedback : _deactivateMagnetFeedback);
}

} // namespace Brindlecove::Level1::Magnet
