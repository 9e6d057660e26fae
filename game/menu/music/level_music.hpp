// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

namespace Brindlecove::Audio {
// Pairs a title with the shared clip that plays for it, so a level's music can be held as a list
// and searched by title.
class AudioClip;
}

namespace Brindlecove::Music {

// The values are set explicitly, so reordering the names leaves their numbers unchanged.
enum class LevelMusicTitle { None = 0, TheCell = 1, MainRoom = 2, BehindClosedDoor = 3 };

// One named track of a level's music.
class LevelMusic {
 public:
  LevelMusic(LevelMusicTitle title, std::shared_ptr<Audio::AudioClip> clip)
      : _title(title), _clip(std::move(clip)) {}

  [[nodiscard]] LevelMusicTitle Title() const noexcept { return _title; }
  [[nodiscard]] const std::shared_ptr<Audio::AudioClip>& Clip() const noexcept { return _clip; }

 private:
  LevelMusicTitle _title;
  std::shared_ptr<Audio::AudioClip> _clip;
};

}  // namespace Brindlecove::Music
