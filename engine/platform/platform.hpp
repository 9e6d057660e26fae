// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Brindlecove::Platform {

// Name of the running platform as the game compares it: "LinuxPlayer",
// "WindowsPlayer" or "OSXPlayer".
[[nodiscard]] std::string_view RunningPlatform() noexcept;

// Version of this build (the project version CMake was configured with).
[[nodiscard]] std::string_view ApplicationVersion() noexcept;

// Asks the application to quit: runs the handler the frame loop installed
// (at most once per request) and raises the flag it polls.
void Quit();
[[nodiscard]] bool IsQuitRequested() noexcept;
// The frame loop installs this; an empty handler leaves only the flag.
void SetQuitHandler(std::function<void()> handler);
// Clears a request, for a loop that decided to keep running (and for tests).
void ClearQuitRequest() noexcept;

// The process's command-line arguments without the program name. The app's
// main() should hand them over; otherwise they are read from the process.
[[nodiscard]] std::vector<std::string> CommandLineArguments();
void SetCommandLineArguments(int argc, const char* const* argv);

}  // namespace Brindlecove::Platform
