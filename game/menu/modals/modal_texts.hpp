// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace Brindlecove::L10n {
class StringStore;
}

namespace Brindlecove::UI {

// The texts the game passes to the modals are its own English messages (the
// logs and the tests read them as they stand); what the player sees is their
// translation from the "Main" table. Texts the table does not know show as
// they are.
[[nodiscard]] std::string LocalizeModalText(std::string_view text);
// The same from a given store (tests: a store of their own, saving nowhere).
[[nodiscard]] std::string LocalizeModalText(std::string_view text, const L10n::StringStore& store);

// The alert a start after a crashed run shows: where the log to attach to a
// bug report is.
[[nodiscard]] std::string LastRunEndedAlert(std::string_view logFile);

} // namespace Brindlecove::UI
