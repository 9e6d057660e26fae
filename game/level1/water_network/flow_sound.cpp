// SPDX-License-Identifier: MIT
#include "game/level1/water_network/flow_sound.hpp"

#include "engine/audio/audio_source.hpp"
#include "game/level1/water_network/manager.hpp"

namespace Brindlecove::Level1::WaterNetwork {

// Matches the background source to the local side's water every late frame, then lets the single
// flow voice follow the pipe of the latest restart until that pipe is full or empty.
void FlowSound::LateUpdate(float)
{
    const RoomWater* water = manager != nullptr ? manager->Water() : nullptr;
    if (water == nullptr) return;
    if (background != nullptr) {
        const bool running = manager->LocalWater();
        if (running && !background->IsPlaying()) background->Play();
        if (!running && background->IsPlaying()) background->Stop();
    }
    // A newer restart replaces the pipe followed so far, and the voice starts over at the low
    // pitch.
    const int restarted = manager->TakeSoundRestart();
    if (restarted >= 0) {
        _pipe = restarted;
        if (flow != nullptr) {
            flow->SetPitch(0.3f);
            flow->Play();
        }
    }
    if (_pipe < 0 || flow == nullptr) return;
    const Pipe& pipe = water->Pipes()[static_cast<std::size_t>(_pipe)];
    if (pipe.IsEmpty() || pipe.IsFilled()) {
        if (flow->IsPlaying()) flow->Stop();
        // Forgetting the pipe leaves the voice alone until the next restart.
        _pipe = -1;
        return;
    }
    flow->SetPitch(pipe.Pitch());
}

} // namespace Brindlecove::Level1::WaterNetwork
