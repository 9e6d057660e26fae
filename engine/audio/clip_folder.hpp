// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Brindlecove::Audio {

class AudioClip;
class AudioDevice;

// Every clip of one resource folder (.wav, .ogg, .flac, not recursive),
// reachable by its name: the file name without extension.
class ClipFolder {
 public:
  // Files that fail to decode are skipped and named in Errors(). A missing
  // folder gives an empty set with one error.
  ClipFolder(AudioDevice& device, const std::filesystem::path& folder);

  [[nodiscard]] std::shared_ptr<AudioClip> Find(std::string_view name) const;
  // All clips ordered by name.
  [[nodiscard]] std::vector<std::shared_ptr<AudioClip>> All() const;
  [[nodiscard]] std::size_t Size() const noexcept { return _clips.size(); }
  [[nodiscard]] const std::vector<std::string>& Errors() const noexcept { return _errors; }

 private:
  std::map<std::string, std::shared_ptr<AudioClip>, std::less<>> _clips;
  std::vector<std::string> _errors;
};

}  // namespace Brindlecove::Audio
