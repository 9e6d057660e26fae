// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

#include "engine/testdriver/test_driver.hpp"

namespace Brindlecove::Core {
class Scene;
}

namespace Brindlecove::Level1::WalkieTalkie {

// The radio's keys in the level's test-driver query: "powerOn" and
// "radioSolved" of the manager at managerPath in `scene` (when it is there),
// "numbers" [number1, number2] of the room's state (when there is one).
void AddLevelFields(const Core::Scene& scene, std::string_view managerPath, TestDriver::Json& level);

} // namespace Brindlecove::Level1::WalkieTalkie
