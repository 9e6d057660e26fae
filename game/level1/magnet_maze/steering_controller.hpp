// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <functional>
#include <memory>

#include "engine/testdriver/query_fields.hpp"
#include "game/interaction/input_maps/controls.hpp"
#include "game/network/level1_enums.hpp"
#include "game/network/network_manager.hpp"

namespace Brindlecove::Effects {
class EffectSequence;
}
namespace Brindlecove::Render {
class LineRenderer;
}

namespace Brindlecove::Level1::Magnet {

class Plug;
class Socket;

// OldDog's side of the maze: the plug, its two sockets and the cable. The
// water platforms free the plug (both sides' waterPhysics solved flags);
// until then a clamp holds it and a press says so. The "MagnetMaze" keys
// plug into the left or right socket (the same key again pulls it out).
class MazeSteeringController final : public Network::NetworkBehaviour,
                                     public TestDriver::QueryFields,
                                     private Controls::IMagnetMazeActions {
public:
    Plug* _plug = nullptr;
    Socket* _leftSocket = nullptr;
    Socket* _rightSocket = nullptr;
    // The cable runs from this object to the plug's `_plugTail`; its line is
    // the first one under it unless set, drawn only inside sprite masks.
    Core::GameObject* _cableParent = nullptr;
    Core::GameObject* _plugTail = nullptr;
    Render::LineRenderer* _cableRenderer = nullptr;
    Effects::EffectSequence* _solvedFeedback = nullptr;
    // Shown while the plug is held fast; the freeing effect plays once when
    // the platforms free it in front of the player.
    Core::GameObject* _clamp = nullptr;
    Effects::EffectSequence* _freedFeedback = nullptr;
    // Whether the keys may act now (the wall in sight, no cover or menu).
    std::function<bool()> _keysAvailable;

    void OnSolved(bool solved);
    // The keys' way into a socket; a side without a socket does nothing.
    void PlugInto(BallMoveDirection side);
    [[nodiscard]] bool PlugFree() const noexcept { return _plugFree; }
    [[nodiscard]] bool SolvedShown() const noexcept { return _solved; }
    // 0 none, 1 the left socket, 2 the right one.
    [[nodiscard]] int PluggedSide() const noexcept;

    // The plug's keys in the level's test-driver query (driver.cpp).
    void AddQueryFields(TestDriver::Json& level) const override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnEnableOrConnect(Schema::GameState& state) override;
    void LateUpdate(float) override;

private:
    void OnLeft(const Controls::Context& c) override { if (Down(c)) PlugInto(BallMoveDirection::Left); }
    void OnRight(const Controls::Context& c) override { if (Down(c)) PlugInto(BallMoveDirection::Right); }
    [[nodiscard]] bool Down(const Controls::Context& c) const { return c.started() && _keysAvailable && _keysAvailable(); }
    void OnPlatformsChanged(const Schema::GameState& state);
    void DrawCable();

    std::unique_ptr<Controls> _controls;
    bool _solved = false;
    bool _plugFree = false;
    bool _gateKnown = false; // the platforms' flags have been read once
};

} // namespace Brindlecove::Level1::Magnet
