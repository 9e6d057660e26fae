// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <vector>

#include "engine/core/fwd.hpp"
#include "engine/testdriver/query_fields.hpp"
#include "game/network/network_manager.hpp"

namespace Brindlecove::Level1::WaterNetwork {

// The cell's tap, fed by the water lock: dry until both valve pressures are
// right, then a few drips (each heard as it lands), and a running stream once
// the pipes are solved. Tried after all three locks are open, it awards SINK,
// once per scene.
class Sink final : public Network::NetworkBehaviour, public TestDriver::QueryFields {
public:
    enum class Water { None, Drips, Running };
    static constexpr float KnobSeconds = 0.4f;   // the handle's turn and back
    static constexpr float StreamSeconds = 3.0f; // a stream runs this long per play
    static constexpr int DropsPerPlay = 4;
    static constexpr float DropInterval = 0.5f, DropFallSeconds = 0.35f;

    // Scene settings.
    std::function<void()> _knobSound;
    std::function<void()> _unlockAchievement; // SINK through the achievements service unless set
    std::function<void()> _dripSound; // a drop lands in the basin
    Core::GameObject* _knob = nullptr;
    Core::GameObject* _stream = nullptr;
    std::vector<Core::GameObject*> _drops;
    float _dropFall = 1.0f; // world units from the tap's mouth to the basin

    // The tap's press.
    void PressTap();
    [[nodiscard]] Water Shown() const noexcept;
    [[nodiscard]] int DropsLanded() const noexcept { return _landed; }
    [[nodiscard]] bool AchievementUnlocked() const noexcept { return _achievementUnlocked; }

    // "sinkWater" ("None", "Drips", "Running") and "sinkAchievement".
    void AddQueryFields(TestDriver::Json& level) const override;

protected:
    void Awake() override;
    void OnEnableOrConnect(Schema::GameState& state) override;
    void Update(float deltaTime) override;

private:
    void OnLockFlag();
    void PlayStream() { _streamLeft = StreamSeconds; }
    void PlayDrips() { _dripTime = 0; _dripsPlaying = true; }
    [[nodiscard]] bool AllLocksOpen() const;

    bool _achievementUnlocked = false;
    float _knobLeft = 0, _streamLeft = 0, _dripTime = 0;
    bool _dripsPlaying = false;
    int _landed = 0, _dropsLandedThisPlay = 0;
};

} // namespace Brindlecove::Level1::WaterNetwork
