// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "tests/e2e/process.hpp"

// A player at the main menu of a real client program (on real time), as the
// end-to-end tests use it: clicks on the menu's objects and key presses only.
namespace Brindlecove::E2E::MenuPlayer {

// A click on a menu object, by its path under "Canvas/".
void Click(DriverClient& client, const std::string& path);
void Key(DriverClient& client, const std::string& key);
[[nodiscard]] bool Shown(DriverClient& client, const std::string& path);
// Polls until the object is shown (or hidden); a test failure after 5 s.
void WaitShown(DriverClient& client, const std::string& path, bool shown = true);
[[nodiscard]] std::string Text(DriverClient& client, const std::string& path);
// Past the first-run welcome, into the co-op pages and on to the last one.
void ToCoopLastPage(DriverClient& client);
// The host creates a game and the guest types its code; the invitation code.
std::string CreateAndJoin(DriverClient& host, DriverClient& guest);
// On the character screen: the host takes OldDog and the guest Ally by the
// arrow keys; returns once the lobby shows both choices.
void ChooseOpposite(DriverClient& host, DriverClient& guest);
// Both press ready; returns once the lobby shows both ready.
void BothReady(DriverClient& host, DriverClient& guest);

} // namespace Brindlecove::E2E::MenuPlayer
