// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace Brindlecove::Utils {

// Where copied text goes; the default is the system clipboard.
class ClipboardBackend {
public:
    virtual ~ClipboardBackend() = default;
    // False when the system refused the text.
    virtual bool SetText(std::string_view text) = 0;
};

class Clipboard {
public:
    // Puts the text on the clipboard (the lobby's copy button).
    static bool CopyToClipboard(std::string_view text);
    // Replaces the backend (nullptr: the system clipboard again). The caller
    // keeps the backend alive while it is set.
    static void SetBackend(ClipboardBackend* backend) noexcept;
};

} // namespace Brindlecove::Utils
