// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "engine/core/event.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/single_instance.hpp"

namespace Brindlecove::Audio {
class AudioClip;
class AudioSource;
class AudioReverbFilter;
} // namespace Brindlecove::Audio

namespace Brindlecove {

// Plays the noises the other player makes (knocks, bangs), placed by the
// view this player is looking at. Nothing is transmitted but a counter:
// each rise of the other player's counter plays one local clip.
class PlayersCrossSounds final : public Core::SingleInstance<PlayersCrossSounds> {
public:
    enum class PlayersAudioFilter : int { Left = 0, Right = 1, Back = 2, Front = 3, OtherRoom = 4, Skip = 5 };

    struct FilterSettings {
        float pan;
        float volume;
        bool reverb;
    };
    // The table of pan, volume and reverb per filter; nullopt for Skip and
    // values outside it.
    [[nodiscard]] static std::optional<FilterSettings> SettingsOf(PlayersAudioFilter filter) noexcept;

    PlayersAudioFilter _audioFilterType = PlayersAudioFilter::Left;
    Core::Handle<Audio::AudioSource> _audioSource;
    Core::Handle<Audio::AudioReverbFilter> _reverb;
    std::shared_ptr<Audio::AudioClip> _clip;
    std::vector<std::shared_ptr<Audio::AudioClip>> _randomClips;
    // Raised for each sound of the other player.
    Core::Event<> _connectedActions;

    void ChangeFilter(PlayersAudioFilter filter);
    // Whether serverCount is news (IsNewerKnockCounter: the counter wraps
    // from 127 to 1); when it is, it becomes the last value seen.
    bool CanPlay(int serverCount);
    [[nodiscard]] int LocalSoundCounter() const noexcept { return _localSoundCounter; }

protected:
    void OnInstanceAwake() override;
    void Start() override;
    void OnInstanceDestroy() override;

private:
    void ConnectStep();
    void OnCounterChange(int count);

    std::function<void()> _soundAction;
    Core::Subscription _detectiveChange;
    int _localSoundCounter = 0;
    std::mt19937 random;
};

} // namespace Brindlecove
