// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <memory>

#include "engine/core/component.hpp"

namespace Brindlecove::Audio {

class SoundManager;

// The sound manager as scenes hold it, so the options screen can find it:
// a SoundManager on the shared device, created on first use.
class SoundManagerComponent final : public Core::Component {
 public:
  SoundManagerComponent();
  ~SoundManagerComponent() override;

  // Setting: where the volumes are kept (before first use).
  std::filesystem::path storage;

  [[nodiscard]] SoundManager& Manager();

 private:
  std::unique_ptr<SoundManager> _manager;
};

}  // namespace Brindlecove::Audio
