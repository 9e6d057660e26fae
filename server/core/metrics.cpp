// SPDX-License-Identifier: MIT
#include "server/core/metrics.hpp"

namespace Brindlecove::Server {

namespace {

// Renders a server process's counters as Prometheus text by appending to one string.
// RenderPrometheus writes a HELP and TYPE pair with Header and then the samples: Labelled adds one
// line per label value, while Metric loads an atomic and leaves both steps to AppendMetric. Header
// must run once per metric name, before its samples, because the format allows a single HELP and
// TYPE for a name. The loads are separate, so the numbers in one scrape may come from slightly
// different moments.
void Header(std::string& out, std::string_view name, std::string_view type, std::string_view help)
{
    out += "# HELP ";
    out += name;
    out += ' ';
    out += help;
    out += "\n# TYPE ";
    out += name;
    out += ' ';
    out += type;
    out += '\n';
}

// Nothing is escaped, so value must hold no quote, backslash or line break. Label type, value game
// and count 3 end the line with {type="game"} 3.
void Labelled(std::string& out, std::string_view name, std::string_view label, std::string_view value,
              std::uint64_t count)
{
    out += name;
    out += '{';
    out += label;
    out += "=\"";
    out += value;
    out += "\"} ";
    out += std::to_string(count);
    out += '\n';
}

// The cast lets signed gauges and unsigned counters share AppendMetric's one value type.
template <typename T>
void Metric(std::string& out, std::string_view name, std::string_view type, std::string_view help,
            const std::atomic<T>& value)
{
    AppendMetric(out, name, type, help, static_cast<std::int64_t>(value.load(std::memory_order_relaxed)));
}

} // namespace

void AppendMetric(std::string& out, std::string_view name, std::string_view type, std::string_view help,
                  std::int64_t value)
{
    Header(out, name, type, help);
    out += name;
    out += ' ';
    out += std::to_string(value);
    out += '\n';
}

// RenderPrometheus uses these strings as label values, so renaming one starts a new time series. A
// reason added to the enum needs a case here, or it shows up as "unknown".
std::string_view RefusalReasonName(RefusalReason reason) noexcept
{
    switch (reason) {
    case RefusalReason::UnknownName: return "unknown_name";
    case RefusalReason::BadPayload: return "bad_payload";
    case RefusalReason::ForeignSide: return "foreign_side";
    case RefusalReason::NotAllowed: return "not_allowed";
    case RefusalReason::Flooding: return "flooding";
    case RefusalReason::Count_: break;
    }
    return "unknown";
}

std::uint64_t ServerMetrics::RefusedTotal() const noexcept
{
    std::uint64_t total = 0;
    for (const auto& counter : messagesRefused) {
        total += counter.load(std::memory_order_relaxed);
    }
    return total;
}

std::string ServerMetrics::RenderPrometheus() const
{
    std::string out;
    out.reserve(2048);
    Header(out, "brindlecove_rooms", "gauge", "Rooms alive, by type.");
    Labelled(out, "brindlecove_rooms", "type", "lobby", static_cast<std::uint64_t>(lobbyRooms.load()));
    Labelled(out, "brindlecove_rooms", "type", "game", static_cast<std::uint64_t>(gameRooms.load()));
    Header(out, "brindlecove_clients", "gauge", "Clients connected, by room type.");
    Labelled(out, "brindlecove_clients", "type", "lobby", static_cast<std::uint64_t>(lobbyClients.load()));
    Labelled(out, "brindlecove_clients", "type", "game", static_cast<std::uint64_t>(gameClients.load()));
    Metric(out, "brindlecove_messages_in_total", "counter", "Messages received from clients.", messagesIn);
    Header(out, "brindlecove_messages_refused_total", "counter", "Messages refused and not applied, by reason.");
    // The index is the enum value, so slot 2 is written as foreign_side. Zero counts are written
    // too, which gives each reason its series from the first scrape.
    for (std::size_t i = 0; i < messagesRefused.size(); ++i) {
        Labelled(out, "brindlecove_messages_refused_total", "reason",
                 RefusalReasonName(static_cast<RefusalReason>(i)), messagesRefused[i].load());
    }
    Metric(out, "brindlecove_patches_out_total", "counter", "State patches sent to clients.", patchesOut);
    Metric(out, "brindlecove_bytes_out_total", "counter", "Bytes sent to clients.", bytesOut);
    Metric(out, "brindlecove_reconnections_total", "counter", "Clients that came back into a kept seat.",
           reconnections);
    Header(out, "brindlecove_allocations_total", "counter", "Game server allocations, by outcome.");
    // Slots follow AllocationOutcome's order: 0 is Allocated, 1 is CapacityFull.
    Labelled(out, "brindlecove_allocations_total", "status", "allocated", allocations[0].load());
    Labelled(out, "brindlecove_allocations_total", "status", "capacity-full", allocations[1].load());
    Metric(out, "brindlecove_game_servers", "gauge", "Game servers registered with this matchmaker.",
           registeredGameServers);
    return out;
}

} // namespace Brindlecove::Server
