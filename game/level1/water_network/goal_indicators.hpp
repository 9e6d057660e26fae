// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <functional>

#include "engine/core/fwd.hpp"
#include "game/network/network_manager.hpp"

namespace Brindlecove::Level1::WaterNetwork {

// The goals' lights: green A and B (their own water reached them), red A
// and B (wrong water), and the green arrow once the lock is solved. Each
// shows exactly while its flag holds; a real change plays the turn-on
// feedback, the flags found at connection do not.
class GoalIndicators final : public Network::NetworkBehaviour {
public:
    enum Light { GreenA, GreenB, RedA, RedB, Arrow };
    std::array<Core::GameObject*, 5> lights{};
    std::function<void()> _lightTurnOnFeedback;

    [[nodiscard]] bool Shown(Light light) const noexcept { return _shown[light]; }

protected:
    void OnEnableOrConnect(Schema::GameState& state) override;

private:
    void Sync(bool feedback);
    std::array<bool, 5> _shown{};
};

} // namespace Brindlecove::Level1::WaterNetwork
