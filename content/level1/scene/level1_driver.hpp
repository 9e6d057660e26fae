// SPDX-License-Identifier: MIT
#pragma once

namespace Brindlecove::TestDriver {
class TestDriver;
}

namespace Brindlecove::Content::Level1 {

// Level 1 for tests driving the program: the "level1" query (the level
// loaded, active and revealed, the view on screen, the cutscenes played and
// each puzzle's keys, which its game/level1/<puzzle>/driver.hpp writes) and
// the puzzles' own actions and queries.
void RegisterLevel1Driver(TestDriver::TestDriver& driver);

} // namespace Brindlecove::Content::Level1
