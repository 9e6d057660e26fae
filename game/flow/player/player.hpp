// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/single_instance.hpp"
#include "game/flow/player/detective.hpp"
#include "game/flow/player/loadable_level.hpp"

namespace Brindlecove {

// The local player: one per process, kept alive across scene loads. This
// build records the scenes it is asked to load; scene loading itself comes
// with the level flow.
class Player final : public Core::SingleInstance<Player> {
public:
    Player();
    ~Player() override;

    [[nodiscard]] static Player* localPlayer() noexcept { return Instance(); }

    // The detective controlled on this device.
    Detective detective = Detective::OldDog;
    // Raised after every detection, also when the value did not change.
    Core::Event<> OnDetectiveChange;
    // Display name sent to the lobby; none when no platform service gives one.
    std::optional<std::string> name;

    void MoveToLevel(LoadableLevel level);
    // MoveToLevel(MainMenu), then leaves the game room.
    void ReturnToMainMenu();
    // Reads this client's entry of the game room's players (by its own
    // session id) and takes its character; raises OnDetectiveChange.
    void DetectWhichDetectivePlayerIsControlling();

    // Every level asked for, in order (the level flow turns these into loads).
    [[nodiscard]] const std::vector<LoadableLevel>& RequestedLevels() const noexcept { return _requestedLevels; }
    // Raised by MoveToLevel with the level asked for.
    Core::Event<LoadableLevel> OnMoveToLevel;

protected:
    void OnInstanceAwake() override;
    void OnInstanceDestroy() override;

private:
    std::vector<LoadableLevel> _requestedLevels;
};

} // namespace Brindlecove
