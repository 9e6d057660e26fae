// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace Brindlecove::Platform {

enum class OpenUrlResult { Opened, Refused, LaunchFailed };

// Only absolute http and https addresses without spaces or control
// characters, at most 2048 bytes: anything else could make the launcher open
// a local file or run a handler for another scheme.
[[nodiscard]] bool IsOpenableUrl(std::string_view url) noexcept;

// Opens addresses in the system browser by starting the launcher program with
// the address as its only argument (an argv array, never a shell command line).
class UrlOpener {
 public:
  explicit UrlOpener(std::string launcher = "xdg-open");

  // Refused for addresses IsOpenableUrl rejects; LaunchFailed when the
  // launcher cannot be started. Does not wait for the browser.
  OpenUrlResult Open(std::string_view url) const;

  [[nodiscard]] const std::string& Launcher() const noexcept { return _launcher; }

 private:
  std::string _launcher;
};

// Opens with the default launcher.
OpenUrlResult OpenUrl(std::string_view url);

}  // namespace Brindlecove::Platform
