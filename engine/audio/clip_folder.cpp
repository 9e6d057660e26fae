// SPDX-License-Identifier: MIT
#include "engine/audio/clip_folder.hpp"

#include <algorithm>
#include <cctype>

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_device.hpp"
#include "engine/audio/audio_log.hpp"

namespace Brindlecove::Audio {
namespace {

// Loads the sound files of one folder into a map at construction; later lookups read only that
// map. Files are filtered by extension whatever its case (Theme.OGG counts), sorted and then
// decoded one by one. A failure is both logged and kept in the error list.
bool IsClipFile(const std::filesystem::path& file) {
  std::string ext = file.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext == ".wav" || ext == ".ogg" || ext == ".flac";
}

}  // namespace

ClipFolder::ClipFolder(AudioDevice& device, const std::filesystem::path& folder) {
  std::error_code ec;
  std::vector<std::filesystem::path> files;
  // Opening and advancing report through ec instead of throwing, and an error ends the loop.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_regular_file() && IsClipFile(it->path())) files.push_back(it->path());
  }
  // An error part way through also drops the files found so far: nothing is decoded.
  if (ec) {
    _errors.push_back(folder.string() + ": " + ec.message());
    AudioLog(AudioLogLevel::Warning, _errors.back());
    return;
  }
  // Directory order is unspecified, so sorting makes the winner of a shared name repeatable: a.ogg
  // comes before a.wav and is kept.
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    ClipLoadResult loaded = device.LoadClip(file);
    if (!loaded) {
      _errors.push_back(loaded.error);
      AudioLog(AudioLogLevel::Warning, loaded.error);
      continue;
    }
    // Two files may share a stem (a.wav, a.ogg): the first in sorted order wins.
    _clips.emplace(loaded.clip->Name(), std::move(loaded.clip));
  }
}

std::shared_ptr<AudioClip> ClipFolder::Find(std::string_view name) const {
  const auto it = _clips.find(name);
  return it == _clips.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<AudioClip>> ClipFolder::All() const {
  std::vector<std::shared_ptr<AudioClip>> all;
  all.reserve(_clips.size());
  for (const auto& [name, clip] : _clips) all.push_back(clip);
  return all;
}

}  // namespace Brindlecove::Audio
