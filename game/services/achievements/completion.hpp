// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/core/handle.hpp"
#include "engine/core/sequence.hpp"
#include "engine/core/component.hpp"
#include "game/network/network_manager.hpp"

namespace Brindlecove {

// Completion markers: one stored preference per detective that finished the
// game on this device. Only the presence of the key counts.
inline constexpr std::string_view CompletionMarkerValue = "If you're reading this, stop cheating!";

// Placed in the closing scene: 3 s after it starts, awards the completion of
// the local detective, stores its marker, and awards completing as both when
// the other detective's marker is there too. Runs on the shared runner so
// leaving the scene during the wait does not lose the award.
class GameCompletedAchievementTrigger final : public Core::Component {
public:
    static constexpr double DelaySeconds = 3.0;

protected:
    void Start() override;
};

// Runs the award of a completed game at once (the trigger's body).
void AwardGameCompleted();

namespace Level1::Magnet {

// Awards RECYCLING whenever the crane's recycled-cans counter is above 2.
class CansAchievement final : public Network::NetworkBehaviour {
public:
    static constexpr int RequiredCans = 3;

protected:
    void OnEnableOrConnect(Schema::GameState& state) override;

private:
    void OnRecycledCans(std::int8_t cans);
};

} // namespace Level1::Magnet

} // namespace Brindlecove
