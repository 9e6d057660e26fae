// SPDX-License-Identifier: MIT
#pragma once

#include <array>

#include "engine/testdriver/query_fields.hpp"
#include "game/level1/door_knock/cutscene_hooks.hpp"
#include "game/level1/final_device/joystick.hpp"
#include "game/network/network_manager.hpp"

namespace Brindlecove::Effects {
class EffectSequence;
}
namespace Brindlecove::LevelView {
class ViewsSwitch;
}
namespace Brindlecove::Schema {
class FinalDeviceArm;
}

namespace Brindlecove::Level1::FinalDevice {

class DeviceArm;

// The final device: four arms drawn from the server's angles, the submit
// buttons' holding, and the two stages. Stage 1 asks for Cutscene4 (music
// BehindClosedDoor), and once every player has started it the door behind
// the players closes and the room shows its next view; stage 2 opens the
// chest. Each stage runs once per level load; a game started from Cutscene4
// has seen it (the hooks say so) and only closes the door.
class Manager final : public Network::NetworkBehaviour, public TestDriver::QueryFields {
public:
    // Scene settings, by ArmSymbol.
    std::array<DeviceArm*, kArms> _arms{};
    Core::Handle<LevelView::ViewsSwitch> _roomViewsSwitch;
    // The door behind the players swings shut (it stays where it is in the world).
    Effects::EffectSequence* _closeDoorFeedback = nullptr;
    Effects::EffectSequence* _solvedSecondPartFeedback = nullptr;
    // The chest already open, no motion (a client joining after stage 2).
    Effects::EffectSequence* _chestOpenInstantFeedback = nullptr;
    CutsceneHooks _cutscenes;

    void OnSolved1Change(bool solved);
    void OnSolved2Change(bool solved);
    void OnHoldingChange();
    // Steps of the first stage's sequence, which runs on the shared runner.
    void CountCutsceneRequest() noexcept { ++_cutsceneRequests; }
    void OnDoorClosed() noexcept { _doorClosed = true; }

    [[nodiscard]] bool SolvedFirstPart() const noexcept { return _solvedFirstPart; }
    [[nodiscard]] bool SolvedSecondPart() const noexcept { return _solvedSecondPart; }
    [[nodiscard]] bool DoorClosed() const noexcept { return _doorClosed; }
    [[nodiscard]] bool HoldingTogether() const noexcept { return _holdingTogether; }
    // How often this manager asked for Cutscene4 (0 or 1).
    [[nodiscard]] int CutsceneRequests() const noexcept { return _cutsceneRequests; }

    // The device's keys in the level's test-driver query (driver.cpp):
    // "finalDeviceArms" (the four drawn angles), "finalDeviceStages" [stage 1,
    // stage 2 as this client played them], "finalDeviceDoorClosed",
    // "finalDeviceHolding" [holding1, holding2] and "finalDeviceTargets"
    // (the room's angles of both stages, for a player who reads the marks).
    void AddQueryFields(TestDriver::Json& level) const override;

protected:
    void OnEnableOrConnect(Schema::GameState& state) override;

private:
    void OnArmChanged(ArmSymbol symbol, const Schema::FinalDeviceArm& record);

    bool _solvedFirstPart = false;
    bool _solvedSecondPart = false;
    bool _doorClosed = false;
    bool _holdingTogether = false;
    int _cutsceneRequests = 0;
};

} // namespace Brindlecove::Level1::FinalDevice
