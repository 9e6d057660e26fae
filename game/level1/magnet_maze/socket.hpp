// SPDX-License-Identifier: MIT
#pragma once

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "game/network/level1_enums.hpp"

namespace Brindlecove::Effects {
class EffectSequence;
}

namespace Brindlecove::Level1::Magnet {

class Plug;

// One of the two sockets on OldDog's wall. Plugged, it switches its side's
// maze magnets on for the room; emptied, it switches both off.
class Socket final : public Core::Component {
public:
    static constexpr const char* Tag = "Socket";

    BallMoveDirection _direction = BallMoveDirection::None;
    // Where a plugged plug sits, and its rotation there (degrees).
    Core::GameObject* _plugPosition = nullptr;
    float _plugRotation = 0.0f;
    // The socket's zone around this object: the plug's tip inside it puts
    // the plug over the socket.
    Core::Vec2 _zoneSize{0.8f, 0.8f};
    Effects::EffectSequence* _plugFeedback = nullptr;
    Effects::EffectSequence* _unplugFeedback = nullptr;
    Effects::EffectSequence* _showOutlineFeedback = nullptr;
    Effects::EffectSequence* _hideOutlineFeedback = nullptr;

    // Nothing when already plugged; else seats the plug, sends this socket's
    // side once and hides the outline.
    void PlugIn(Plug& plug);
    // Nothing when empty; else sends None once and shows the outline.
    void Unplug();
    void ShowOutline();
    void HideOutline();

    [[nodiscard]] bool IsPlugged() const noexcept { return _isPlugged; }
    [[nodiscard]] bool Contains(Core::Vec2 world) const noexcept;

private:
    bool _isPlugged = false;
};

} // namespace Brindlecove::Level1::Magnet
