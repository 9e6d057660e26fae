// SPDX-License-Identifier: MIT
#include "game/level1/final_device/joystick.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/effects/effect_sequence.hpp"
#include "engine/input/input_runtime.hpp"
#include "game/network/send.hpp"
#include "schema/messages/game_messages.hpp"

namespace Brindlecove::Level1::FinalDevice {

namespace {
// A world unit is 100 pixels of the 1920x1080 reference frame.
constexpr float kPixelsPerUnit = 100.0f;
} // namespace

void Joystick::BeginMove(Core::Vec2 world)
{
    _dragStart = world;
    _moving = true;
    if (_moveFeedback != nullptr) _moveFeedback->Play();
    if (_releaseFeedback != nullptr && _releaseFeedback->IsPlaying()) _releaseFeedback->Stop();
}

void Joystick::Move(Core::Vec2 world)
{
    if (!_moving) return;
    const float d = (world.x - _dragStart.x) * kPixelsPerUnit;
    const float a = std::min(std::fabs(d * _sensitivity), _maxRotation);
    SetTilt(d > 0 ? -a : a);
    SendSpeed(_maxRotation > 0 ? _tilt / _maxRotation : 0.0f, false);
}

void Joystick::Release()
{
    // A drag's end and the pointer's release both arrive for one gesture.
    if (!_moving) return;
    _moving = false;
    _keyHeld = 0;
    SetTilt(0.0f);
    if (_releaseFeedback != nullptr) _releaseFeedback->Play();
    SendSpeed(0.0f, true);
}

void Joystick::SetTilt(float tilt)
{
    _tilt = tilt;
    if (_stickTransform != nullptr) _stickTransform->GetTransform().SetLocalRotation(tilt);
}

void Joystick::SendSpeed(float speed, bool always)
{
    // The tolerance keeps a shaking hand from flooding the room; a stop is
    // never held back by it, or an arm moving slowly would keep turning.
    if (!always && std::fabs(speed - _previousSpeed) <= _speedChangeTolerance) return;
    Network::Send(Schema::Messages::MoveFinalDeviceArm{
        .index = Schema::Messages::ArmSymbolNames[static_cast<std::size_t>(_armSymbol)],
        .speed = std::clamp(static_cast<double>(speed), -1.0, 1.0)});
    _previousSpeed = speed;
}

void Joystick::OnPointerDown(const Input::PointerEventData& data) { _pressWorld = data.worldPosition; }

// The drag counts from the press, not from where the drag threshold was passed.
void Joystick::OnBeginDrag(const Input::PointerEventData&) { BeginMove(_pressWorld); }

void Joystick::OnDrag(const Input::PointerEventData& data) { Move(data.worldPosition); }

void Joystick::OnEndDrag(const Input::PointerEventData&) { Release(); }

void Joystick::OnPointerUp(const Input::PointerEventData&) { Release(); }

void Joystick::Update(float)
{
    auto* runtime = Input::InputRuntime::TryCurrent();
    if (runtime == nullptr) return;
    const auto& keys = runtime->System().state();
    const bool left = _keyLeft != Input::Key::None && keys.IsKeyDown(_keyLeft);
    const bool right = _keyRight != Input::Key::None && keys.IsKeyDown(_keyRight);
    const int held = left == right ? 0 : (left ? -1 : 1);
    if (held == _keyHeld) return;
    if (held == 0) {
        Release();
        return;
    }
    if (!_moving) BeginMove(_dragStart);
    _keyHeld = held;
    SetTilt(held < 0 ? _maxRotation : -_maxRotation);
    SendSpeed(held < 0 ? 1.0f : -1.0f, false);
}

void Joystick::OnDisable() { Release(); }

} // namespace Brindlecove::Level1::FinalDevice
