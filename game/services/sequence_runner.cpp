// SPDX-License-Identifier: MIT
#include "game/services/sequence_runner.hpp"

#include "engine/core/engine.hpp"

namespace Brindlecove {

// Returns the one runner, creating its object on first use; KeepAlive then carries that object
// across scene loads.
SequenceRunner& SequenceRunner::GetOrCreate() {
    if (SequenceRunner* existing = Instance()) return *existing;
    return Core::Engine::Current().CreateObject("SequenceRunner").AddComponent<SequenceRunner>();
}

void SequenceRunner::OnInstanceAwake() { GetGameObject().KeepAlive(); }

} // namespace Brindlecove
