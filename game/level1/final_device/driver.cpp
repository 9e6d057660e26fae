// SPDX-License-Identifier: MIT
// The final device and the final light in the level's test-driver query.
#include "game/level1/final_device/device_arm.hpp"
#include "game/level1/final_device/manager.hpp"
#include "game/level1/final_device/room_effects.hpp"

#include "schema/game_state.hpp"
#include "schema/level1_data/puzzle_data.hpp"

#include <nlohmann/json.hpp>

namespace Brindlecove::Level1::FinalDevice {

// Fills the level's query object with both device and final light values, so a test can read what
// this client shows beside what the room holds. The device part mixes three sources: the manager's
// own members, the shared state and the default puzzle data.
void Manager::AddQueryFields(TestDriver::Json& level) const
{
    auto arms = TestDriver::Json::array();
    // A missing arm reports 0, so an entry's index still matches its ArmSymbol.
    for (const DeviceArm* arm : _arms) arms.push_back(arm != nullptr ? arm->Angle() : 0.0f);
    level["finalDeviceArms"] = arms;
    level["finalDeviceStages"] = {SolvedFirstPart(), SolvedSecondPart()};
    level["finalDeviceDoorClosed"] = DoorClosed();
    level["finalDeviceCutsceneRequests"] = CutsceneRequests();
    // With no state, "finalDeviceHolding" and "finalDeviceRoomArms" are left out, while the other
    // keys are still written.
    if (const Schema::GameState* state = Network::NetworkManager::State()) {
        const auto& device = state->level1().finalDevice();
        level["finalDeviceHolding"] = {device.holding1(), device.holding2()};
        level["finalDeviceRoomArms"] = {device.triangle().tiltAngle(), device.square().tiltAngle(),
                                        device.pentagon().tiltAngle(), device.circle().tiltAngle()};
    }
    const auto& data = Schema::Data::DefaultPuzzleData().finalDevice;
    // Read from the default puzzle data, so it needs no state.
    level["finalDeviceTargets"] = {data.stage1, data.stage2};
}

void ListenToFinalLightHold::AddQueryFields(TestDriver::Json& level) const
{
    level["finalLightProgress"] = Progress();
    level["finalLightSolved"] = Solved();
}

} // namespace Brindlecove::Level1::FinalDevice
