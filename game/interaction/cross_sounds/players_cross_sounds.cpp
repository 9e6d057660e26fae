// SPDX-License-Identifier: MIT
#include "game/interaction/cross_sounds/players_cross_sounds.hpp"

#include <chrono>

#include "engine/audio/audio_reverb_filter.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/game_object.hpp"
#include "game/flow/player/player.hpp"
#include "game/interaction/cross_sounds/knock_counter.hpp"
#include "game/network/network_manager.hpp"
#include "game/services/logger.hpp"
#include "schema/game_state.hpp"

namespace Brindlecove {

// Pan runs from -1 (left) to 1 (right). Back and Front give the same result: centred, at full
// volume, without reverb.
std::optional<PlayersCrossSounds::FilterSettings> PlayersCrossSounds::SettingsOf(PlayersAudioFilter filter) noexcept
{
    switch (filter) {
    case PlayersAudioFilter::Left: return FilterSettings{-1.0f, 1.0f, false};
    case PlayersAudioFilter::Right: return FilterSettings{1.0f, 1.0f, false};
    case PlayersAudioFilter::Back: return FilterSettings{0.0f, 1.0f, false};
    case PlayersAudioFilter::Front: return FilterSettings{0.0f, 1.0f, false};
    // Through a wall: half as loud and with the room's echo.
    case PlayersAudioFilter::OtherRoom: return FilterSettings{0.0f, 0.5f, true};
    case PlayersAudioFilter::Skip: break;
    }
    return std::nullopt;
}

void PlayersCrossSounds::OnInstanceAwake()
{
    // Seeding from the clock makes the order of random clips differ between runs.
    random.seed(static_cast<std::mt19937::result_type>(
        std::chrono::steady_clock::now().time_since_epoch().count()));
}

void PlayersCrossSounds::Start()
{
    // Only the registered instance may listen, otherwise one knock would be handled once per copy.
    if (!IsInstance())
        return;
    // Outside a room there is no counter to listen to yet; the subscription below then makes the
    // first connection when the detective changes.
    if (Network::NetworkManager::IsInRoom())
        ConnectStep();
    if (Player* player = Player::localPlayer())
        _detectiveChange = player->OnDetectiveChange.Subscribe([this] { ConnectStep(); });
}

void PlayersCrossSounds::OnInstanceDestroy()
{
    _detectiveChange.Unsubscribe();
    // The exchange empties _soundAction in either case, but the detach function is called only
    // while still in a room.
    if (auto detach = std::exchange(_soundAction, {}); detach && Network::NetworkManager::IsInRoom())
        detach();
}

void PlayersCrossSounds::ConnectStep()
{
    // Without a state the method leaves before detaching, so an existing listener stays in place.
    Schema::GameState* state = Network::NetworkManager::State();
    if (state == nullptr)
        return;
    // One listener at a time: a detective change re-subscribes to the right counter.
    if (auto detach = std::exchange(_soundAction, {}))
        detach();
    const Player* player = Player::localPlayer();
    // The Ally listens to knock counter B. Anyone else, including the case of no local player,
    // listens to counter A.
    const bool localIsAlly = player != nullptr && player->detective == Detective::Ally;
    auto& knock = state->gameWorld().playerKnock();
    auto handler = [this](const std::int8_t& current, const std::int8_t&) { OnCounterChange(current); };
    // Each call returns the function that detaches the listener, kept for the next ConnectStep or
    // for OnInstanceDestroy.
    _soundAction = localIsAlly ? knock.OnKnockBChange(handler, true) : knock.OnKnockAChange(handler, true);
}

void PlayersCrossSounds::OnCounterChange(int count)
{
    // This comes before the room check and records the count, so news that arrives outside a room
    // is used up silently and not played later.
    if (!CanPlay(count))
        return;
    if (!Network::NetworkManager::IsInRoom())
        return;
    Logger::Info("<color=green>[Sound listener]</color> Other player made sound");
    // Raised before the audio source is looked up, so subscribers such as ConnectedActionsInvoker
    // react even when no clip can be played.
    _connectedActions.Invoke();
    Audio::AudioSource* source = _audioSource.Get();
    if (source == nullptr)
        return;
    // _clip is the fallback, used only when _randomClips is empty.
    std::shared_ptr<Audio::AudioClip> clip = _clip;
    if (!_randomClips.empty()) {
        // Both bounds of the distribution are inclusive, hence size - 1: three clips give 0, 1 or
        // 2. The empty check above keeps 0 - 1 from wrapping around.
        std::uniform_int_distribution<std::size_t> pick(0, _randomClips.size() - 1);
        clip = _randomClips[pick(random)];
    }
    if (clip)
        source->PlayOneShot(clip);
}

void PlayersCrossSounds::ChangeFilter(PlayersAudioFilter filter)
{
    // Looked up before anything is changed, so a filter without settings leaves the current type,
    // pan, volume and reverb as they were.
    const auto settings = SettingsOf(filter);
    if (!settings) {
        Logger::Error("Unknown filter type");
        return;
    }
    _audioFilterType = filter;
    if (Audio::AudioSource* source = _audioSource.Get()) {
        source->SetPanStereo(settings->pan);
        source->SetVolume(settings->volume);
    }
    if (Audio::AudioReverbFilter* reverb = _reverb.Get())
        reverb->SetEnabled(settings->reverb);
}

// With 126 as the last value, a count of 2 is a step of 3 over the wrap and is accepted. With 5 as
// the last value, another 5 is a step of 0 and a 3 is a step of 125, so both are refused.
bool PlayersCrossSounds::CanPlay(int serverCount)
{
    // The counter wraps from 127 to 1: "greater than" would go deaf there.
    if (!IsNewerKnockCounter(_localSoundCounter, serverCount))
        return false;
    // Stored only for accepted counts, so a late, older value cannot move it back.
    _localSoundCounter = serverCount;
    return true;
}

} // namespace Brindlecove
