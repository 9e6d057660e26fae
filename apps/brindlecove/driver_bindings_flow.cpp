// SPDX-License-Identifier: MIT
// The driver's view of the level flow that outlives one run of the program:
// save points and what the next lobby offers.
#include "apps/brindlecove/driver_bindings.hpp"

#include "engine/testdriver/test_driver.hpp"

namespace Brindlecove::App {

void RegisterFlowDriver(TestDriver::TestDriver& driver) { (void)driver; }

} // namespace Brindlecove::App
