// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace Brindlecove::Core {
class SceneManager;
}

namespace Brindlecove::Flow {

// Registers the loading screen shown while Player::MoveToLevel loads a
// scene: a dark screen with a translated "loading" line and a slow pulse.
void RegisterLoadingScene(Core::SceneManager& scenes, const std::string& name = "Loading");

} // namespace Brindlecove::Flow
