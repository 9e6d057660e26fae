// SPDX-License-Identifier: MIT
#pragma once

#include <map>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/sequence.hpp"
#include "game/network/level1_enums.hpp"

namespace Brindlecove::OneLiners {
class OneLinerLimiter;
}

namespace Brindlecove {

// On a view: tells the game room that the local player now looks at it.
class PlayerMover final : public Core::Component {
public:
    PlayerStayLocation _key = PlayerStayLocation::None;
    PlayerStayLocation _keyOnDisable = PlayerStayLocation::None;
    // Closing reports where the player stood when the view opened.
    bool _goToPreviousOnDisable = false;

    [[nodiscard]] PlayerStayLocation PreviousLocation() const noexcept { return _previousLocation; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    Core::Sequence ReportNextFrame();
    PlayerStayLocation _previousLocation = PlayerStayLocation::None;
};

struct PlayerViewsData {
    PlayerStayLocation key = PlayerStayLocation::None;
    // Shows the other detective at that place.
    Core::Handle<Core::GameObject> view;
};

// Shows the other detective where the other player stands.
class PlayerViewer final : public Core::Component {
public:
    std::vector<PlayerViewsData> viewsActivator;
    // Played when the other detective is in sight on connecting; may be empty.
    Core::Handle<OneLiners::OneLinerLimiter> _seePlayerLine;

    [[nodiscard]] PlayerStayLocation Key() const noexcept { return _key; }

protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void ConnectSteps();
    void DisconnectSteps();
    void ShowView();
    [[nodiscard]] static std::int8_t OtherLocation();

    std::map<PlayerStayLocation, Core::Handle<Core::GameObject>> _viewsDictionary;
    PlayerStayLocation _key = PlayerStayLocation::None;
    std::function<void()> _changeKey;
    Core::Subscription _connect;
    Core::Subscription _disconnect;
};

} // namespace Brindlecove
