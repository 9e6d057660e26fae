// SPDX-License-Identifier: MIT
#include "game/menu/music/level_music_controller.hpp"

#include <stdexcept>

#include "engine/core/game_object.hpp"
#include "game/menu/music/audio_source_fader.hpp"

namespace Brindlecove::Music {

// Turns the selected title into a clip and passes it to the fader, which does the playing and
// fading. The selection stays until SetTrack changes it, so SetTrack has to come before LoadTrack
// or FadeInTrack.
std::shared_ptr<Audio::AudioClip> LevelMusicController::GetTrackByTitle(LevelMusicTitle title) const {
  for (const LevelMusic& track : _tracks) {
    if (track.Title() == title) return track.Clip();
  }
  return nullptr;
}

void LevelMusicController::SetTrack(LevelMusicTitle title) noexcept {
  if (title != LevelMusicTitle::None) _currentTrack = title;
}

void LevelMusicController::SetAudioSourceFader(AudioSourceFader* fader) noexcept { _audioSourceFader.Reset(fader); }

AudioSourceFader& LevelMusicController::Fader() {
  // An empty handle is looked up again here, so a fader added later to the same object is still
  // found.
  if (!_audioSourceFader) _audioSourceFader.Reset(GetComponent<AudioSourceFader>());
  if (!_audioSourceFader) {
    throw std::logic_error("LevelMusicController on \"" + GetGameObject().Name() +
                           "\" needs an AudioSourceFader: add one (and an AudioSource) to the same object");
  }
  return *_audioSourceFader;
}

void LevelMusicController::LoadTrack() { Fader().LoadClip(GetTrackByTitle(_currentTrack)); }

void LevelMusicController::FadeOutTrack() { Fader().FadeOut(); }

void LevelMusicController::FadeInTrack(float waitTime) {
  // The clip goes in first because the fade-in plays whatever the source then holds.
  LoadTrack();
  Fader().FadeIn(waitTime);
}

}  // namespace Brindlecove::Music
