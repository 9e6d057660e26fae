// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

namespace Brindlecove::Server {

// Why a message was refused; one counter each so /metrics shows the cause.
enum class RefusalReason : std::uint8_t {
    UnknownName,
    BadPayload,    // missing member, wrong type, NaN/infinite, out of range, oversized
    ForeignSide,   // a side flag that names the other player's side
    NotAllowed,    // no detective in the room, or a guest sending a host-only message
    Flooding,
    Count_
};

[[nodiscard]] std::string_view RefusalReasonName(RefusalReason reason) noexcept;

// One unlabelled metric in Prometheus text format: HELP, TYPE and the value.
void AppendMetric(std::string& out, std::string_view name, std::string_view type, std::string_view help,
                  std::int64_t value);

enum class AllocationOutcome : std::uint8_t { Allocated, CapacityFull, Count_ };

// Counters of one server process, shared by its roles and read by /metrics.
// Plain relaxed atomics: every writer is a room on the host's thread, the
// reader is the HTTP thread, and a scrape needs no consistent snapshot.
struct ServerMetrics {
    std::atomic<std::int64_t> lobbyRooms{0};
    std::atomic<std::int64_t> gameRooms{0};
    std::atomic<std::int64_t> lobbyClients{0};
    std::atomic<std::int64_t> gameClients{0};
    std::atomic<std::uint64_t> messagesIn{0};
    std::array<std::atomic<std::uint64_t>, static_cast<std::size_t>(RefusalReason::Count_)> messagesRefused{};
    std::atomic<std::uint64_t> patchesOut{0};
    std::atomic<std::uint64_t> bytesOut{0};
    std::atomic<std::uint64_t> reconnections{0};
    std::array<std::atomic<std::uint64_t>, static_cast<std::size_t>(AllocationOutcome::Count_)> allocations{};
    std::atomic<std::int64_t> registeredGameServers{0};

    void Refused(RefusalReason reason) noexcept
    {
        messagesRefused[static_cast<std::size_t>(reason)].fetch_add(1, std::memory_order_relaxed);
    }
    [[nodiscard]] std::uint64_t RefusedCount(RefusalReason reason) const noexcept
    {
        return messagesRefused[static_cast<std::size_t>(reason)].load(std::memory_order_relaxed);
    }
    [[nodiscard]] std::uint64_t RefusedTotal() const noexcept;
    void Allocation(AllocationOutcome outcome) noexcept
    {
        allocations[static_cast<std::size_t>(outcome)].fetch_add(1, std::memory_order_relaxed);
    }

    // Prometheus text exposition format 0.0.4.
    [[nodiscard]] std::string RenderPrometheus() const;
};

} // namespace Brindlecove::Server
