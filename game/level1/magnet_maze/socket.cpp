// SPDX-License-Identifier: MIT
#include "game/level1/magnet_maze/socket.hpp"

#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/effects/effect_sequence.hpp"
#include "game/level1/magnet_maze/plug.hpp"
#include "game/network/send.hpp"
#include "schema/messages/game_messages.hpp"

namespace Brindlecove::Level1::Magnet {

namespace {

// Holds whether one socket is filled and turns a change of that state into effects and a magnet
// message, the socket's side when filled and None when emptied. The plug decides when to call
// PlugIn and Unplug, and PlugIn calls back to seat it.
void Play(Effects::EffectSequence* sequence)
{
    if (sequence != nullptr) sequence->Play();
}

void SendMagnets(BallMoveDirection direction)
{
    Network::Send(Schema::Messages::SwitchMazeMagnetsActivated{.magnetsActivated = ToName(direction)});
}

} // namespace

void Socket::PlugIn(Plug& plug)
{
    // A repeated call must not send the side again or replay the effect.
    if (_isPlugged) return;
    _isPlugged = true;
    const Core::Transform& seat = _plugPosition != nullptr ? _plugPosition->GetTransform() : GetTransform();
    plug.SitIn(seat.Position(), _plugRotation);
    Play(_plugFeedback);
    SendMagnets(_direction);
    HideOutline();
}

void Socket::Unplug()
{
    if (!_isPlugged) return;
    _isPlugged = false;
    Play(_unplugFeedback);
    SendMagnets(BallMoveDirection::None);
    // The plug's tip is still over the zone when it is pulled out; the plug hides the outline once
    // the tip leaves.
    ShowOutline();
}

void Socket::ShowOutline() { Play(_showOutlineFeedback); }

void Socket::HideOutline() { Play(_hideOutlineFeedback); }

bool Socket::Contains(Core::Vec2 world) const noexcept
{
    // The test runs in the object's own space, so 0.8 by 0.8 reaches 0.4 to either side of its
    // origin, edges included.
    const Core::Vec2 local = GetTransform().InverseTransformPoint(world);
    return std::fabs(local.x) <= _zoneSize.x / 2 && std::fabs(local.y) <= _zoneSize.y / 2;
}

} // namespace Brindlecove::Level1::Magnet
