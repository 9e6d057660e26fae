// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <memory>

#include "engine/core/component.hpp"

namespace Brindlecove::Audio {

class SoundManager;

// The sound manager as scenes hold it, so the options screen can find it:
// a SoundManager on the shared device, created when the component wakes, so
// the saved volumes hold from the scene's first note (not only once the
// options screen has been opened).
class SoundManagerComponent final : public Core::Component {
 public:
  SoundManagerComponent();
  ~SoundManagerComponent() override;

  // Setting: where the volumes are kept (before the component wakes: add it
  // to an inactive object to set it).
  std::filesystem::path storage;

  [[nodiscard]] SoundManager& Manager();

 protected:
  void Awake() override;

 private:
  std::unique_ptr<SoundManager> _manager;
};

}  // namespace Brindlecove::Audio
