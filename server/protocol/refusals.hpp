// SPDX-License-Identifier: MIT
#pragma once

#include "server/protocol/message_table.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace Brindlecove::Server {

class Logger;
struct ServerMetrics;

// Logs and counts refused messages per client; a client that keeps sending
// them is closed, since an honest client never does.
class RefusalTracker {
public:
    RefusalTracker(Logger& log, ServerMetrics& metrics, std::uint32_t limit) : _log(log), _metrics(metrics), _limit(limit) {}

    // True when this refusal takes the client over the limit.
    [[nodiscard]] bool Refuse(std::string_view roomType, std::string_view roomId, std::string_view sessionId,
                              std::string_view messageName, const Refusal& refusal);
    void Forget(std::string_view sessionId);

private:
    Logger& _log;
    ServerMetrics& _metrics;
    std::uint32_t _limit;
    std::unordered_map<std::string, std::uint32_t> _counts;
};

} // namespace Brindlecove::Server
