// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <memory>

#include "engine/testdriver/query_fields.hpp"
#include "game/level1/water_network/water_sim.hpp"
#include "game/network/network_manager.hpp"

namespace Brindlecove::Level1::WaterNetwork {

// One room's water: simulates it at a fixed step from the shared valves,
// portals and valve-pressure flags, and sends what its portals and goals
// see. The water is never shared: after each (re)connection every pipe
// starts empty and refills from the sources.
class Manager final : public Network::NetworkBehaviour, public TestDriver::QueryFields {
public:
    // Scene settings.
    const Schema::Data::WaterNetworkData* _network = nullptr;
    bool _allyRoom = true;
    // A valve turned while this side has no water yet: the turn counts all the same.
    std::function<void()> _noWaterLine;
    // The shared solved flag turned true (played once).
    std::function<void()> _solvedFeedback;
    // Hears each change of the local side's water (the sources start or stop).
    std::function<void(bool)> _sourceFlowing;

    // The valve prop's press.
    void TurnValve(int valveIndex);

    // The water of this room; nullptr before the first connection.
    [[nodiscard]] const RoomWater* Water() const noexcept { return _water.get(); }
    [[nodiscard]] bool LocalWater() const noexcept;
    // Valve `valve`'s shared rotation (0 before the room has it).
    [[nodiscard]] int Rotation(int valve) const noexcept;
    // The pipe whose flow sound restarted since the last call, -1 for none.
    [[nodiscard]] int TakeSoundRestart() { return _water != nullptr ? _water->TakeSoundRestart() : -1; }

    // The water wall's keys in the level's test-driver query (driver.cpp):
    // "waterSteps", "waterGoals" (colour at each local goal) and "waterFilled" (pipes full).
    void AddQueryFields(TestDriver::Json& level) const override;

protected:
    void OnEnableOrConnect(Schema::GameState& state) override;
    void Update(float deltaTime) override;

private:
    void ReadInputs(const Schema::GameState& state);
    void SendOutgoing();

    std::unique_ptr<RoomWater> _water;
    SharedInputs _inputs;
    FixedSteps _clock;
    bool _solved = false;
    bool _flowing = false;
};

} // namespace Brindlecove::Level1::WaterNetwork
