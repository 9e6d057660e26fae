// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

#include "engine/audio/reverb.hpp"
#include "engine/core/component.hpp"

namespace Brindlecove::Audio {

// Reverb for the AudioSource on the same object, while this component is
// enabled. Edit `settings` and call NotifySettingsChanged() to apply.
class AudioReverbFilter final : public Core::Component {
 public:
  AudioReverbFilter();
  ~AudioReverbFilter() override;

  ReverbSettings settings;

  // The effect the sibling source sends to (created on first use).
  [[nodiscard]] const std::shared_ptr<ReverbEffect>& Effect();

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnValidate() override;

 private:
  std::shared_ptr<ReverbEffect> _effect;
};

}  // namespace Brindlecove::Audio
