// SPDX-License-Identifier: MIT
#include "game/level1/magnet_maze/plug.hpp"

#include <cmath>
#include <numbers>

#include "engine/core/game_object.hpp"
#include "engine/effects/effect_sequence.hpp"
#include "engine/physics/rigidbody2d.hpp"
#include "game/level1/magnet_maze/maze_math.hpp"
#include "game/level1/magnet_maze/socket.hpp"

namespace Brindlecove::Level1::Magnet {

namespace {

// Carries a plug through press, drag, release and key commands, switching its body between
// kinematic while held, static while plugged and dynamic while loose. Each new pose gives a tip
// position, and FollowSockets turns that into the candidate socket, _socketToPlugIn. PointerUp or
// PlugInto hands the plug to that socket, whose PlugIn calls back into SitIn to place it. The
// candidate stays set while the plug sits in its socket, so Unplug knows which one to empty.
Core::Vec2 Rotated(Core::Vec2 v, float degrees) noexcept
{
    const float a = degrees * std::numbers::pi_v<float> / 180.0f;
    return {v.x * std::cos(a) - v.y * std::sin(a), v.x * std::sin(a) + v.y * std::cos(a)};
}

Core::Vec2 WorldOf(const Core::GameObject* marker) { return marker->GetTransform().Position(); }

} // namespace

void Plug::Start()
{
    // This pose is the zero point for the lean and the place a key press returns the plug to.
    _startPosition = GetTransform().Position();
    _startRotation = GetTransform().Rotation();
}

Core::Vec2 Plug::Tip(Core::Vec2 position, float degrees) const noexcept
{
    return position + Rotated(_tipOffset, degrees);
}

void Plug::MakeKinematic()
{
    if (_rigidbody == nullptr || !_rigidbody->HasBody()) return;
    // Leftover speed is cleared first, because a kinematic body would keep moving with it.
    _rigidbody->SetVelocity({});
    _rigidbody->SetAngularVelocity(0);
    _rigidbody->SetBodyType(Physics::BodyType::Kinematic);
}

void Plug::MakeDynamic()
{
    if (_rigidbody == nullptr || !_rigidbody->HasBody()) return;
    _rigidbody->SetBodyType(Physics::BodyType::Dynamic);
    _rigidbody->WakeUp();
}

void Plug::PointerDown(Core::Vec2 pointer)
{
    // Freedom is asked once per press. Drag and PointerUp look at _pressed alone, so a hold that
    // has begun runs to its release.
    _pressed = IsFree();
    if (!_pressed) {
        if (_heldFastFeedback != nullptr) _heldFastFeedback->Play();
        return;
    }
    // A plugged plug stays static until the first drag, so a mere click leaves it seated.
    if (!_isPluggedIn) MakeKinematic();
    _isHolding = true;
    // Keeps the grabbed point under the pointer instead of snapping the plug's origin to it.
    _clickOffset = GetTransform().Position() - pointer;
}

void Plug::Drag(Core::Vec2 pointer)
{
    if (!_pressed) return;
    if (_isPluggedIn) {
        // The first pull only takes the plug out; it moves with the next.
        Unplug();
        // Unplug has just made the body dynamic, so without this the plug would fall out of the
        // hand.
        MakeKinematic();
        return;
    }
    const Core::Vec2 target = pointer + _clickOffset;
    // Outside the markers the plug stays where it is: a clamp would slide it
    // along the edge under a pointer that is elsewhere.
    if (_leftTop == nullptr || _rightBottom == nullptr ||
        !InsideMarkers(target, WorldOf(_leftTop), WorldOf(_rightBottom)))
        return;
    // When there is no lean to compute, at or below the start height or straight above it, the
    // plug keeps its present rotation.
    const float degrees = PlugTilt(target - _startPosition, _distancePerRotationDegree).value_or(GetTransform().Rotation());
    if (_rigidbody != nullptr && _rigidbody->HasBody()) {
        _rigidbody->MovePosition(target);
        _rigidbody->MoveRotation(degrees);
    } else {
        GetTransform().SetPosition(target);
        GetTransform().SetRotation(degrees);
    }
    // The tip comes from the pose just requested, so the candidate does not depend on whether the
    // body has got there yet.
    FollowSockets(Tip(target, degrees));
}

void Plug::PointerUp()
{
    if (!_pressed) return;
    _pressed = false;
    // After a click on a seated plug this calls PlugIn on a socket that is already plugged, which
    // does nothing.
    if (_socketToPlugIn != nullptr) {
        _socketToPlugIn->PlugIn(*this);
    } else {
        MakeDynamic();
    }
    _isHolding = false;
}

void Plug::PlugInto(Socket& socket)
{
    if (!IsFree()) {
        if (_heldFastFeedback != nullptr) _heldFastFeedback->Play();
        return;
    }
    if (_isPluggedIn && _socketToPlugIn == &socket) {
        // Unplug must come first so the socket sends None. SitIn then serves to stop and place the
        // body, but it marks the plug as plugged and static, so the next two lines undo both.
        // FollowSockets comes last because it returns at once while _isPluggedIn is set.
        Unplug();
        SitIn(_startPosition, _startRotation);
        _isPluggedIn = false;
        MakeDynamic();
        FollowSockets(Tip(_startPosition, _startRotation));
        return;
    }
    if (_isPluggedIn) Unplug();
    // Unplug leaves the old socket as candidate with its outline shown, so that outline is hidden
    // before the candidate changes.
    if (_socketToPlugIn != nullptr && _socketToPlugIn != &socket) _socketToPlugIn->HideOutline();
    _socketToPlugIn = &socket;
    socket.PlugIn(*this);
}

void Plug::Unplug()
{
    _isPluggedIn = false;
    MakeDynamic();
    // The candidate is kept, so a plug pulled out and released without moving goes back into the
    // same socket.
    if (_socketToPlugIn != nullptr) _socketToPlugIn->Unplug();
}

void Plug::SitIn(Core::Vec2 position, float degrees)
{
    _isPluggedIn = true;
    if (_rigidbody != nullptr && _rigidbody->HasBody()) {
        _rigidbody->SetVelocity({});
        _rigidbody->SetAngularVelocity(0);
        _rigidbody->SetBodyType(Physics::BodyType::Static);
    }
    // A moved transform teleports its body at the next step.
    GetTransform().SetPosition(position);
    GetTransform().SetRotation(degrees);
}

void Plug::FixedUpdate(float)
{
    // A plug lying or falling still meets and leaves zones; a held one is
    // followed where the drag puts it.
    if (!_isHolding && !_isPluggedIn) FollowSockets(Tip(GetTransform().Position(), GetTransform().Rotation()));
}

void Plug::FollowSockets(Core::Vec2 tip)
{
    if (_isPluggedIn) return;
    Socket* under = nullptr;
    // If zones overlap, the first socket in the list wins.
    for (Socket* socket : _sockets)
        if (socket != nullptr && socket->Contains(tip)) {
            under = socket;
            break;
        }
    // Staying over the same socket, or over none, must not replay the outline effects on each
    // call.
    if (under == _socketToPlugIn) return;
    if (_socketToPlugIn != nullptr) {
        _socketToPlugIn->Unplug();
        _socketToPlugIn->HideOutline();
        _socketToPlugIn = nullptr;
    }
    if (under != nullptr) {
        _socketToPlugIn = under;
        // A plug that falls into a zone becomes the candidate without an outline; the outline is
        // for a plug in the hand.
        if (_isHolding) under->ShowOutline();
    }
}

void Plug::OnPointerDown(const Input::PointerEventData& data) { PointerDown(data.worldPosition); }

void Plug::OnDrag(const Input::PointerEventData& data) { Drag(data.worldPosition); }

void Plug::OnPointerUp(const Input::PointerEventData&) { PointerUp(); }

} // namespace Brindlecove::Level1::Magnet
