// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/input/pointer_events.hpp"

namespace Brindlecove::Effects {
class EffectSequence;
}
namespace Brindlecove::Physics {
class Rigidbody2D;
}

namespace Brindlecove::Level1::Magnet {

class Socket;

// The cable plug on OldDog's wall: picked up with the pointer, dragged
// inside its markers (leaning as it is lifted sideways), dropped into the
// socket under its tip or onto the floor. Pulling it out of a socket is a
// drag that starts on the plugged plug.
class Plug final : public Core::Component, public Input::IPointerHandler {
public:
    Physics::Rigidbody2D* _rigidbody = nullptr;
    // Reference pixels of lift or sideways travel per degree of lean: 5.
    float _distancePerRotationDegree = 0.05f;
    Core::GameObject* _leftTop = nullptr;
    Core::GameObject* _rightBottom = nullptr;
    // The sockets it can go into, and the point of the plug (object-local)
    // that must be inside a socket's zone.
    std::vector<Socket*> _sockets;
    Core::Vec2 _tipOffset{};
    // Whether the plug may be taken; while it is held fast a press plays
    // _heldFastFeedback and nothing moves. Empty: always free.
    std::function<bool()> _free;
    Effects::EffectSequence* _heldFastFeedback = nullptr;

    // The pointer's world position, as the pointer events carry it.
    void PointerDown(Core::Vec2 pointer);
    void Drag(Core::Vec2 pointer);
    void PointerUp();
    // The keys' way: into `socket`, out of any other first; into the plugged
    // socket again pulls the plug out and lays it back where it started.
    void PlugInto(Socket& socket);
    // Pulls the plug out: the socket it was in (the candidate) sends None.
    void Unplug();
    // Called by a socket: the plug sits at `position`, rotated `degrees`.
    void SitIn(Core::Vec2 position, float degrees);

    [[nodiscard]] bool IsPluggedIn() const noexcept { return _isPluggedIn; }
    [[nodiscard]] bool IsHolding() const noexcept { return _isHolding; }
    [[nodiscard]] Socket* SocketUnder() const noexcept { return _socketToPlugIn; }
    [[nodiscard]] Socket* PluggedSocket() const noexcept { return _isPluggedIn ? _socketToPlugIn : nullptr; }
    [[nodiscard]] Core::Vec2 StartPosition() const noexcept { return _startPosition; }
    [[nodiscard]] bool IsFree() const { return !_free || _free(); }

    void OnPointerDown(const Input::PointerEventData& data) override;
    void OnDrag(const Input::PointerEventData& data) override;
    void OnPointerUp(const Input::PointerEventData& data) override;
    [[nodiscard]] bool HandlesDrag() const noexcept override { return true; }

protected:
    void Start() override;
    void FixedUpdate(float) override;

private:
    [[nodiscard]] Core::Vec2 Tip(Core::Vec2 position, float degrees) const noexcept;
    // The socket whose zone holds the tip, with enter and leave as the plug
    // meets and leaves a socket zone.
    void FollowSockets(Core::Vec2 tip);
    void MakeKinematic();
    void MakeDynamic();

    Core::Vec2 _clickOffset{};
    Socket* _socketToPlugIn = nullptr;
    bool _isPluggedIn = false;
    bool _isHolding = false;
    bool _pressed = false; // this press took the plug (it was free)
    Core::Vec2 _startPosition{};
    float _startRotation = 0.0f;
};

} // namespace Brindlecove::Level1::Magnet
