// SPDX-License-Identifier: MIT
#include "engine/audio/sound_manager_component.hpp"

#include "engine/audio/audio_device.hpp"
#include "engine/audio/sound_manager.hpp"

namespace Brindlecove::Audio {

// Gives a scene one SoundManager on the shared device, created on waking or by an earlier
// Manager() call.
SoundManagerComponent::SoundManagerComponent() : storage(SoundManager::DefaultStorage()) {}

SoundManagerComponent::~SoundManagerComponent() = default;

void SoundManagerComponent::Awake() { (void)Manager(); }

SoundManager& SoundManagerComponent::Manager() {
  // The path is read only here, so changing storage afterwards does not affect an existing
  // manager.
  if (!_manager) _manager = std::make_unique<SoundManager>(AudioDevice::Shared(), storage);
  return *_manager;
}

}  // namespace Brindlecove::Audio
