// SPDX-License-Identifier: MIT
#include "engine/platform/platform.hpp"

#include <fstream>
#include <iterator>
#include <utility>

namespace Brindlecove::Platform {
namespace {

// Holds the process-wide quit request and command line, and names the platform and version. State
// lives in function-local statics, built on first use, so it is ready even during static
// initialisation.
struct QuitState {
  bool requested = false;
  std::function<void()> handler;
};

QuitState& Quitting() {
  static QuitState state;
  return state;
}

// Empty means no arguments were handed over, which differs from a list that was given but has no
// entries.
std::optional<std::vector<std::string>>& GivenArguments() {
  static std::optional<std::vector<std::string>> arguments;
  return arguments;
}

// /proc/self/cmdline holds the arguments NUL-separated, program name first.
std::vector<std::string> ReadProcessArguments() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  const std::string raw{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::vector<std::string> all;
  std::string current;
  for (char c : raw) {
    // A NUL ends an argument even when it is empty: "game", "-x" and "" yield "-x" and "" once the
    // program name is dropped. If the file cannot be opened, the result is an empty list.
    if (c == '\0') {
      all.push_back(std::move(current));
      current.clear();
    } else {
      current.push_back(c);
    }
  }
  if (!current.empty()) all.push_back(std::move(current));
  if (!all.empty()) all.erase(all.begin());
  return all;
}

}  // namespace

std::string_view RunningPlatform() noexcept {
#if defined(_WIN32)
  return "WindowsPlayer";
#elif defined(__APPLE__)
  return "OSXPlayer";
#else
  return "LinuxPlayer";
#endif
}

std::string_view ApplicationVersion() noexcept { return BC_APPLICATION_VERSION; }

void Quit() {
  QuitState& state = Quitting();
  const bool first = !state.requested;
  // Raised before the handler runs, so a handler that calls Quit itself does not start again.
  state.requested = true;
  if (first && state.handler) state.handler();
}

bool IsQuitRequested() noexcept { return Quitting().requested; }

void SetQuitHandler(std::function<void()> handler) { Quitting().handler = std::move(handler); }

void ClearQuitRequest() noexcept { Quitting().requested = false; }

std::vector<std::string> CommandLineArguments() {
  if (GivenArguments()) return *GivenArguments();
  return ReadProcessArguments();
}

void SetCommandLineArguments(int argc, const char* const* argv) {
  std::vector<std::string> arguments;
  // Starts at 1 to drop the program name; a null entry becomes an empty string so later ones keep
  // their positions.
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i] ? argv[i] : "");
  GivenArguments() = std::move(arguments);
}

}  // namespace Brindlecove::Platform
