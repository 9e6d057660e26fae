// SPDX-License-Identifier: MIT
#include "server/protocol/refusals.hpp"

#include "server/core/log.hpp"
#include "server/core/metrics.hpp"

namespace Brindlecove::Server {

bool RefusalTracker::Refuse(std::string_view roomType, std::string_view roomId, std::string_view sessionId,
                            std::string_view messageName, const Refusal& refusal)
{
    _metrics.Refused(refusal.reason);
    // A session not seen before starts at 0, so its first refusal counts as 1.
    const std::uint32_t count = ++_counts[std::string(sessionId)];
    // The name is outside text: cut it so a refused flood cannot fill the log.
    const std::string_view shownName = messageName.substr(0, 64);
    _log.Warn("message.refused", {{"roomType", roomType},
                                  {"room", roomId},
                                  {"session", sessionId},
                                  {"message", shownName},
                                  {"reason", RefusalReasonName(refusal.reason)},
                                  {"detail", refusal.detail},
                                  {"count", count}});
    // Over the limit, not at it: with a limit of 3 the fourth refusal is the first to return true,
    // and later ones do too until Forget.
    return count > _limit;
}

// Drops the session's entry, which nothing else here removes; the same id would then count from 1
// again.
void RefusalTracker::Forget(std::string_view sessionId) { _counts.erase(std::string(sessionId)); }

} // namespace Brindlecove::Server
