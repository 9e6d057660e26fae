// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <vector>

#include "engine/testdriver/query_fields.hpp"
#include "game/interaction/input_maps/controls.hpp"
#include "game/level1/magnet_crane/direction.hpp"
#include "game/network/network_manager.hpp"

namespace Brindlecove::Effects {
class EffectSequence;
}

namespace Brindlecove::Level1::Magnet {

class CraneJoystick;
class Gear;
class ShakingObject;

// The crane's desk in Ally's room: the stick (by pointer or by the
// "MagnetCrane" keys) sends the direction, the magnet button switches the
// magnet; gears turn and parts shake while the crane runs. Ally never sees
// the crane: OldDog tells her where it is.
class CraneSteeringController final : public Network::NetworkBehaviour,
                                      public Controls::IMagnetCraneActions,
                                      public TestDriver::QueryFields {
public:
    CraneJoystick* _joystick = nullptr;
    std::vector<ShakingObject*> _shakingObjects;
    Gear* _verticalGear = nullptr;
    Gear* _verticalGearSmall = nullptr;
    Gear* _horizontalGear = nullptr;
    Effects::EffectSequence* _activateMagnetFeedback = nullptr;
    Effects::EffectSequence* _deactivateMagnetFeedback = nullptr;
    Effects::EffectSequence* _solvedFeedback = nullptr;
    Effects::EffectSequence* _moveFeedback = nullptr;
    Effects::EffectSequence* _stopFeedback = nullptr;

    // The stick's way changed (the joystick calls it once per change).
    void MoveCrane(Direction direction);
    // The on-screen magnet button.
    void SwitchMagnet();

    // The "MagnetCrane" map: Movement goes through the stick, SwitchMagnet on its press.
    void OnMovement(const Controls::Context& context) override;
    void OnSwitchMagnet(const Controls::Context& context) override;

    // "craneDesk": direction (the stick's, 0-4), magnetOn (the room's) (driver.cpp).
    void AddQueryFields(TestDriver::Json& level) const override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnEnableOrConnect(Schema::GameState& state) override;

private:
    void OnSolved(bool solved);
    void OnActivated(bool activated);

    std::unique_ptr<Controls> _controls;
    bool _solved = false;
};

} // namespace Brindlecove::Level1::Magnet
