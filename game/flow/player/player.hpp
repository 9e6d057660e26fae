// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/sequence.hpp"
#include "engine/core/single_instance.hpp"
#include "game/flow/player/detective.hpp"
#include "game/flow/player/loadable_level.hpp"

namespace Brindlecove {

// The local player: one per process, kept alive across scene loads. A second
// copy (the main menu scene holds one) destroys itself on waking and leaves
// the first one's subscriptions alone.
class Player final : public Core::SingleInstance<Player> {
public:
    Player();
    ~Player() override;

    [[nodiscard]] static Player* localPlayer() noexcept { return Instance(); }

    // Scene table (settings): the scene of each LoadableLevel; empty means the
    // level is not part of this build. `loading` is shown while another loads.
    std::string loading = "Loading";
    std::string mainMenu = "Main";
    std::string level1 = "Level1";
    std::string level2;
    std::string level3;
    std::string level4;
    std::string level5;
    std::string cutscene1Intro = "Cutscene1Intro";
    std::string cutscene2 = "Cutscene2";
    std::string cutscene3 = "Cutscene3";
    std::string cutscene4 = "Cutscene4";
    std::string cutscene5 = "Cutscene5";

    // The detective controlled on this device; keeps the last detected value
    // between games.
    Detective detective = Detective::OldDog;
    // Raised after every detection, also when the value did not change.
    Core::Event<> OnDetectiveChange;
    // A name given on the command line; wins over the platform services.
    std::optional<std::string> name;

    // Where the platform services' user name comes from (Steam first, then the
    // mobile game services); each may throw. Installed by the services layer.
    using NameSource = std::function<std::optional<std::string>()>;
    static void SetNameSources(NameSource steamUserName, NameSource gameServicesDisplayName);
    // `name` when set, else the Steam user name, else the game services'
    // display name; none when there is none or reading it failed.
    [[nodiscard]] std::optional<std::string> DisplayName() const;

    // Loads the scene of `level` behind the loading screen.
    void MoveToLevel(LoadableLevel level);
    // MoveToLevel(MainMenu), then leaves the game room.
    void ReturnToMainMenu();
    // Reads this client's entry of the game room's players (by its own
    // session id) and takes its character; raises OnDetectiveChange.
    void DetectWhichDetectivePlayerIsControlling();
    [[nodiscard]] const std::string& GetScenePathForLevel(LoadableLevel level) const noexcept;

    // Every level asked for, in order, including those that could not load.
    [[nodiscard]] const std::vector<LoadableLevel>& RequestedLevels() const noexcept { return _requestedLevels; }
    // Raised by MoveToLevel with the level asked for.
    Core::Event<LoadableLevel> OnMoveToLevel;

protected:
    void OnInstanceAwake() override;
    void OnInstanceDestroy() override;

private:
    void OnConnect();
    void OnDisconnect();
    Core::Sequence LoadBehindLoadingScreen(std::string scene);

    std::vector<LoadableLevel> _requestedLevels;
    std::function<void()> _onAddDetach;
    std::function<void()> _onChangeDetach;
    Core::Subscription _connect;
    Core::Subscription _disconnect;
    Core::SequenceHandle _load;
};

} // namespace Brindlecove
