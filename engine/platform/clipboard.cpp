// SPDX-License-Identifier: MIT
#include "engine/platform/clipboard.hpp"

#include <SDL.h>

namespace Brindlecove::Platform {
namespace {

// Sends clipboard text to SDL while its video subsystem is up and to a process-wide string
// otherwise. The choice is made on each call, so text stored earlier is not carried over when
// video starts.
std::string& ProcessClipboard() {
  static std::string text;
  return text;
}

bool VideoUp() noexcept { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

}  // namespace

bool SetClipboardText(std::string_view text) {
  if (!VideoUp()) {
    ProcessClipboard().assign(text);
    return true;
  }
  // SDL needs a terminating NUL, which a string_view does not promise.
  const std::string copy(text);
  return SDL_SetClipboardText(copy.c_str()) == 0;
}

std::string GetClipboardText() {
  if (!VideoUp()) return ProcessClipboard();
  char* raw = SDL_GetClipboardText();
  std::string text = raw ? raw : "";
  SDL_free(raw);
  return text;
}

}  // namespace Brindlecove::Platform
