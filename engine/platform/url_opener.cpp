// SPDX-License-Identifier: MIT
#include "engine/platform/url_opener.hpp"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <thread>
#include <utility>

extern char** environ;

namespace Brindlecove::Platform {
namespace {

constexpr std::size_t kMaxUrlLength = 2048;

bool StartsWithNoCase(std::string_view text, std::string_view prefix) noexcept {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

}  // namespace

bool IsOpenableUrl(std::string_view url) noexcept {
  if (url.empty() || url.size() > kMaxUrlLength) return false;
  for (char c : url) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte == 0x7f) return false;
  }
  std::string_view rest;
  if (StartsWithNoCase(url, "https://")) {
    rest = url.substr(8);
  } else if (StartsWithNoCase(url, "http://")) {
    rest = url.substr(7);
  } else {
    return false;
  }
  // A host must follow: "https:///etc/passwd" and "http://" are not web pages.
  return !rest.empty() && rest.front() != '/' && rest.front() != '?' && rest.front() != '#';
}

UrlOpener::UrlOpener(std::string launcher) : _launcher(std::move(launcher)) {}

OpenUrlResult UrlOpener::Open(std::string_view url) const {
  if (!IsOpenableUrl(url)) return OpenUrlResult::Refused;
  std::string program = _launcher;
  std::string address(url);
  char* argv[] = {program.data(), address.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) {
    return OpenUrlResult::LaunchFailed;
  }
  // The launcher may keep running as long as the browser does; reap it on the
  // side so the game neither blocks nor collects zombies.
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return OpenUrlResult::Opened;
}

OpenUrlResult OpenUrl(std::string_view url) { return UrlOpener().Open(url); }

}  // namespace Brindlecove::Platform
