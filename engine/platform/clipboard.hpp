// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace Brindlecove::Platform {

// The system clipboard through SDL's video subsystem. Before the video
// subsystem is up (headless tools) a clipboard private to the process stands in.
// Returns false when the system refused the text.
bool SetClipboardText(std::string_view text);
[[nodiscard]] std::string GetClipboardText();

}  // namespace Brindlecove::Platform
