// SPDX-License-Identifier: MIT
#pragma once

namespace Brindlecove::Core {
class SceneManager;
}

namespace Brindlecove::Content {

// Registers the five cutscene scenes of the story and the cutscene loader's
// settings asset. Each scene plays on its own (the first scene of a game:
// at its end the next scene replaces it) or on top of the running level
// (at its end the players are reported back to the level and it unloads).
void RegisterCutscenes(Core::SceneManager& scenes);

} // namespace Brindlecove::Content
