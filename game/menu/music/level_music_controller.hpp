// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <vector>

#include "engine/core/single_instance.hpp"
#include "game/menu/music/level_music.hpp"

namespace Brindlecove::Music {

class AudioSourceFader;

// The level's background music: named tracks, one selected, started and
// stopped through the fader on the same object (which fades its sound
// source). One controller at a time; a second one destroys its own object.
class LevelMusicController final : public Core::SingleInstance<LevelMusicController> {
 public:
  [[nodiscard]] static LevelMusicController* instance() noexcept { return Instance(); }

  // Settings (scene data). Without a fader the one on the same object is used.
  void SetTracks(std::vector<LevelMusic> tracks) { _tracks = std::move(tracks); }
  void SetAudioSourceFader(AudioSourceFader* fader) noexcept;

  // The clip of the first track with that title, or null.
  [[nodiscard]] std::shared_ptr<Audio::AudioClip> GetTrackByTitle(LevelMusicTitle title) const;
  // Selects the track to play next; None keeps the current selection.
  void SetTrack(LevelMusicTitle title) noexcept;
  // Hands the selected track's clip to the fader.
  void LoadTrack();
  void FadeOutTrack();
  // Loads the selected track and fades it in after waitTime seconds.
  void FadeInTrack(float waitTime);

  [[nodiscard]] LevelMusicTitle CurrentTrack() const noexcept { return _currentTrack; }

 private:
  AudioSourceFader& Fader();

  std::vector<LevelMusic> _tracks;
  Core::Handle<AudioSourceFader> _audioSourceFader;
  LevelMusicTitle _currentTrack = LevelMusicTitle::None;
};

}  // namespace Brindlecove::Music
