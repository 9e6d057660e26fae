// SPDX-License-Identifier: MIT
#include "content/music/music_tracks.hpp"

#include "engine/audio/audio_device.hpp"

namespace Brindlecove::Content {

// Maps level titles to WAV files in one folder and loads them through an audio device. A title
// becomes a name and the name a path; the loader hands each path to the device, keeps the clips
// that load and collects the errors of the rest.
std::filesystem::path MusicFolder() { return BC_MUSIC_DIR; }

std::string_view MusicTrackName(Music::LevelMusicTitle title) noexcept {
  switch (title) {
    case Music::LevelMusicTitle::TheCell: return "TheCell";
    case Music::LevelMusicTitle::MainRoom: return "MainRoom";
    case Music::LevelMusicTitle::BehindClosedDoor: return "BehindClosedDoor";
    case Music::LevelMusicTitle::None: break;
  }
  // The empty view stands for no track; MusicTrackFile turns it into an empty path instead of a
  // file called ".wav".
  return {};
}

std::filesystem::path MusicTrackFile(Music::LevelMusicTitle title, const std::filesystem::path& folder) {
  const std::string_view name = MusicTrackName(title);
  if (name.empty()) return {};
  return folder / (std::string(name) + ".wav");
}

std::filesystem::path MenuMusicFile(const std::filesystem::path& folder) {
  return folder / (std::string(kMenuMusicName) + ".wav");
}

std::vector<Music::LevelMusic> LoadLevelMusic(Audio::AudioDevice& device, std::vector<std::string>* errors,
                                              const std::filesystem::path& folder) {
  std::vector<Music::LevelMusic> tracks;
  for (const auto title : {Music::LevelMusicTitle::TheCell, Music::LevelMusicTitle::MainRoom,
                           Music::LevelMusicTitle::BehindClosedDoor}) {
    Audio::ClipLoadResult loaded = device.LoadClip(MusicTrackFile(title, folder));
    if (loaded) {
      tracks.emplace_back(title, std::move(loaded.clip));
    } else if (errors) {
      // With errors null a failed load shows only as a shorter vector.
      errors->push_back(std::move(loaded.error));
    }
  }
  return tracks;
}

}  // namespace Brindlecove::Content
