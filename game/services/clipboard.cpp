// SPDX-License-Identifier: MIT
#include "game/services/clipboard.hpp"

#include "engine/platform/clipboard.hpp"

namespace Brindlecove::Utils {
namespace {

// Sends copied text to a replaceable backend, which is the system clipboard until SetBackend()
// installs another.
class SystemClipboard final : public ClipboardBackend {
public:
    bool SetText(std::string_view text) override { return Platform::SetClipboardText(text); }
};

SystemClipboard& System() {
    static SystemClipboard system;
    return system;
}

// Returns the pointer by reference so that SetBackend() can assign through it. As a function-local
// static it is set to the system backend on first use.
ClipboardBackend*& Current() {
    static ClipboardBackend* current = &System();
    return current;
}

} // namespace

bool Clipboard::CopyToClipboard(std::string_view text) { return Current()->SetText(text); }

void Clipboard::SetBackend(ClipboardBackend* backend) noexcept {
    Current() = backend ? backend : &System();
}

} // namespace Brindlecove::Utils
