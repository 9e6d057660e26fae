// SPDX-License-Identifier: MIT
#include "game/flow/views/player_location.hpp"

#include "engine/core/game_object.hpp"
#include "game/flow/player/player.hpp"
#include "game/interaction/one_liners/one_liner_limiter.hpp"
#include "game/network/command.hpp"
#include "game/network/network_manager.hpp"
#include "schema/game_state.hpp"

namespace Brindlecove {

namespace {

// Reports where the local detective stands and shows the other one at its place. PlayerMover sends
// a location when its view opens or closes, and PlayerViewer watches the other player's field in
// the room state and activates the view mapped to it. The field location1 belongs to Ally and
// location2 to OldDog, so both classes choose through this check, which counts a missing player as
// not Ally. PlayerMover sends nothing outside a room.
[[nodiscard]] bool LocalIsAlly()
{
    const Player* player = Player::localPlayer();
    return player != nullptr && player->detective == Detective::Ally;
}

// Out-of-range values from the wire count as no place.
[[nodiscard]] PlayerStayLocation ToLocation(std::int8_t value)
{
    // FinalDevice has to be the highest enumerator for this check; a place added above it would be
    // turned into None.
    return value >= 0 && value <= static_cast<int>(PlayerStayLocation::FinalDevice)
               ? static_cast<PlayerStayLocation>(value)
               : PlayerStayLocation::None;
}

} // namespace

void PlayerMover::OnEnable()
{
    if (!Network::NetworkManager::IsInRoom())
        return;
    if (const Schema::GameState* state = Network::NetworkManager::State()) {
        const auto& location = state->gameWorld().playerLocation();
        // Read before ReportNextFrame sends _key, which takes the place of this value in the room
        // state.
        _previousLocation = ToLocation(LocalIsAlly() ? location.location1() : location.location2());
    }
    StartSequence(ReportNextFrame());
}

Core::Sequence PlayerMover::ReportNextFrame()
{
    // The view finishes its own activation first.
    co_await Core::WaitFrames{1};
    Network::Command::GameWorldCommands::ChangePlayerLocationCommand(_key);
}

void PlayerMover::OnDisable()
{
    if (!Network::NetworkManager::IsInRoom())
        return;
    // If the player stood at A when this view opened, closing it sends A with the flag set, and
    // otherwise _keyOnDisable, whatever _key was.
    Network::Command::GameWorldCommands::ChangePlayerLocationCommand(_goToPreviousOnDisable ? _previousLocation
                                                                                            : _keyOnDisable);
}

std::int8_t PlayerViewer::OtherLocation()
{
    const Schema::GameState* state = Network::NetworkManager::State();
    if (state == nullptr)
        return 0;
    const auto& location = state->gameWorld().playerLocation();
    // The opposite choice to the one in PlayerMover::OnEnable: Ally reads location2, OldDog reads
    // location1.
    return LocalIsAlly() ? location.location2() : location.location1();
}

void PlayerViewer::Start()
{
    // try_emplace keeps the first view when a key is listed twice; the later one is neither hidden
    // nor shown by this component.
    for (const PlayerViewsData& data : viewsActivator)
        _viewsDictionary.try_emplace(data.key, data.view);
    for (auto& [key, view] : _viewsDictionary)
        if (Core::GameObject* object = view.Get())
            object->SetActive(false);
    if (Network::NetworkManager::IsInRoom()) {
        // Reads the place again, because a ShowView that ran before the dictionary was filled had
        // no view to show.
        _key = ToLocation(OtherLocation());
        ShowView();
    }
}

void PlayerViewer::OnEnable()
{
    // When the room was joined before this was enabled, the connect notification has passed, so
    // its steps run here.
    if (Network::NetworkManager::IsInRoom())
        ConnectSteps();
    _connect = Network::NetworkManager::OnConnect().Subscribe([this] { ConnectSteps(); });
    _disconnect = Network::NetworkManager::OnDisconnect().Subscribe([this] { DisconnectSteps(); });
}

void PlayerViewer::OnDisable()
{
    _connect.Unsubscribe();
    _disconnect.Unsubscribe();
    DisconnectSteps();
}

void PlayerViewer::ConnectSteps()
{
    Schema::GameState* state = Network::NetworkManager::State();
    if (state == nullptr)
        return;
    // OnEnable and a later connect notification can both lead here. Without this, the older
    // handler would stay attached with its detach function lost.
    DisconnectSteps();
    auto& location = state->gameWorld().playerLocation();
    auto handler = [this](const std::int8_t& current, const std::int8_t&) {
        _key = ToLocation(current);
        ShowView();
    };
    // Which field to watch is settled by the detective known at this moment.
    _changeKey = LocalIsAlly() ? location.OnLocation2Change(handler, true) : location.OnLocation1Change(handler, true);
    // True only if the other player's place has a view entry, that is, if the detective can be
    // seen.
    if (_viewsDictionary.contains(_key))
        if (OneLiners::OneLinerLimiter* line = _seePlayerLine.Get())
            line->Play();
}

void PlayerViewer::DisconnectSteps()
{
    // The member is emptied in either case, so a repeated call does nothing; the detach itself is
    // called only while still in a room.
    auto detach = std::exchange(_changeKey, {});
    if (detach && Network::NetworkManager::IsInRoom())
        detach();
}

void PlayerViewer::ShowView()
{
    for (auto& [key, view] : _viewsDictionary)
        if (Core::GameObject* object = view.Get())
            object->SetActive(false);
    // A place without an entry leaves all views hidden, which is how the other detective goes out
    // of sight.
    if (const auto it = _viewsDictionary.find(_key); it != _viewsDictionary.end())
        if (Core::GameObject* object = it->second.Get())
            object->SetActive(true);
}

} // namespace Brindlecove
