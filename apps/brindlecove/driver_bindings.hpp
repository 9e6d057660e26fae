// SPDX-License-Identifier: MIT
#pragma once

namespace Brindlecove::TestDriver {
class TestDriver;
}

namespace Brindlecove::App {

// The game's actions (create lobby, join by code, choose, ready, start...)
// and queries (lobby, game room, overlays, requested levels) for tests.
void RegisterGameDriver(TestDriver::TestDriver& driver);
// Save points and the levels a lobby offers (driver_bindings_flow.cpp).
void RegisterFlowDriver(TestDriver::TestDriver& driver);

// Counts log lines containing a text, for the "logCount" query.
void CountLogLine(const char* line);

} // namespace Brindlecove::App
