// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "game/menu/music/level_music.hpp"

namespace Brindlecove::Audio {
class AudioDevice;
}

namespace Brindlecove::Content {

// The folder the build renders the music into (<build>/content/Music).
[[nodiscard]] std::filesystem::path MusicFolder();

// The clip name (file name without extension) of a level track, "TheCell"
// for TheCell; empty for None.
[[nodiscard]] std::string_view MusicTrackName(Music::LevelMusicTitle title) noexcept;
inline constexpr std::string_view kMenuMusicName = "Menu";

// The rendered file of a level track; empty for None.
[[nodiscard]] std::filesystem::path MusicTrackFile(Music::LevelMusicTitle title,
                                                   const std::filesystem::path& folder = MusicFolder());
[[nodiscard]] std::filesystem::path MenuMusicFile(const std::filesystem::path& folder = MusicFolder());

// The level's tracks as LevelMusicController::SetTracks takes them, in title
// order. A file that cannot be loaded is left out and named in errors.
[[nodiscard]] std::vector<Music::LevelMusic> LoadLevelMusic(Audio::AudioDevice& device,
                                                            std::vector<std::string>* errors = nullptr,
                                                            const std::filesystem::path& folder = MusicFolder());

}  // namespace Brindlecove::Content
