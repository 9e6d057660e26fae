// SPDX-License-Identifier: MIT
#pragma once

namespace Brindlecove::TestDriver {
class TestDriver;
}

namespace Brindlecove::Content::Level1 {

// Level 1 for tests driving the program: the "level1" query (the level
// loaded, active and revealed, the view on screen, the cutscenes played and
// the keys of each TestDriver::QueryFields component in the level's scene:
// each puzzle's manager, as game/level1/<puzzle>/driver.cpp writes them).
void RegisterLevel1Driver(TestDriver::TestDriver& driver);

} // namespace Brindlecove::Content::Level1
