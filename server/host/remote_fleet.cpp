// SPDX-License-Identifier: MIT
#include "server/host/remote_fleet.hpp"

#include "server/cluster/message_bus.hpp"
#include "server/core/log.hpp"
#include "server/game/expected_rooms.hpp"
#include "server/http/http_endpoint.hpp"

#include <nlohmann/json.hpp>

#include <charconv>

namespace Brindlecove::Server {

namespace {

using nlohmann::json;

// Heartbeats well inside the allocator's 15 s; a failed registration is
// tried again at the same pace.
constexpr auto FleetPeriod = std::chrono::seconds(5);
// Counts bytes. Register, heartbeat and deregister share the bound, so an id that registers can
// also be named later.
constexpr std::size_t MaxIdLength = 128;

HttpReply Json(int status, std::string_view message)
{
    return {status, "application/json", json{{"status", message}}.dump()};
}

// Nullopt covers text that does not parse, which the non-throwing parse reports as discarded, and
// valid JSON of another kind, such as an array.
std::optional<json> Body(const HttpRequestView& request)
{
    json body = json::parse(request.body, nullptr, false);
    if (body.is_discarded() || !body.is_object()) return std::nullopt;
    return body;
}

// Missing, not a string, empty and too long all give nullopt; the limit counts bytes.
std::optional<std::string> TextMember(const json& body, const char* key, std::size_t maxLength)
{
    const auto it = body.find(key);
    if (it == body.end() || !it->is_string()) return std::nullopt;
    auto text = it->get<std::string>();
    if (text.empty() || text.size() > maxLength) return std::nullopt;
    return text;
}

std::optional<std::uint32_t> NumberMember(const json& body, const char* key, std::uint32_t max)
{
    const auto it = body.find(key);
    // A negative number, a fraction and a quoted "80" all fail the unsigned test.
    if (it == body.end() || !it->is_number_unsigned()) return std::nullopt;
    // Read at 64 bits so the range check sees the real value: 4294967297 narrowed first would
    // become 1 and pass.
    const auto value = it->get<std::uint64_t>();
    if (value == 0 || value > max) return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

// Absent: false, as game servers from before the member register. Anything
// but a JSON boolean is refused.
std::optional<bool> FlagMember(const json& body, const char* key)
{
    const auto it = body.find(key);
    if (it == body.end()) return false;
    if (!it->is_boolean()) return std::nullopt;
    return it->get<bool>();
}

} // namespace

bool SameSecret(std::string_view a, std::string_view b) noexcept
{
    // A length mismatch marks the result at the start, since the zero padding below could hide it:
    // "a" and "a" followed by a zero byte differ in no position.
    unsigned char difference = a.size() == b.size() ? 0 : 1;
    const std::size_t n = std::max(a.size(), b.size());
    // Runs to the longer length with no early exit: "ab" against "ac" leaves 1 after the last
    // byte.
    for (std::size_t i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(i < a.size() ? a[i] : 0);
        const auto y = static_cast<unsigned char>(i < b.size() ? b[i] : 0);
        difference |= static_cast<unsigned char>(x ^ y);
    }
    return difference == 0;
}

// After the scheme, "host:8080/x" loses its path and splits into "host" and 8080; "host" without a
// port gives nullopt.
std::optional<HttpAddress> ParseHttpUrl(std::string_view url) noexcept
{
    constexpr std::string_view Scheme = "http://";
    if (!url.starts_with(Scheme)) return std::nullopt;
    url.remove_prefix(Scheme.size());
    if (const auto slash = url.find('/'); slash != std::string_view::npos) url = url.substr(0, slash);
    const auto colon = url.rfind(':');
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    unsigned port = 0;
    const auto digits = url.substr(colon + 1);
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
    // The whole tail must be digits: "80a" stops at the a, an empty tail sets ec, and 65536 fails
    // the range, which keeps the cast below lossless.
    if (ec != std::errc{} || end != digits.data() + digits.size() || port == 0 || port > 65535) return std::nullopt;
    return HttpAddress{std::string(url.substr(0, colon)), static_cast<std::uint16_t>(port)};
}

// One registered server. The subscription lives as long as this entry, so dropping the entry stops
// new calls being queued for it.
struct RemoteFleet::Member {
    HttpAddress endpoint;
    BusSubscription subscription;
};

// _worker is declared last in the class, so the mutex, queue and flag it uses are constructed
// before the thread starts.
RemoteFleet::RemoteFleet(GameServerAllocator& allocator, MessageBus& bus, Logger& log, std::string secret)
    : _allocator(allocator), _bus(bus), _log(log), _secret(std::move(secret)), _worker([this] { Worker(); })
{
}

RemoteFleet::~RemoteFleet()
{
    {
        const std::lock_guard lock(_mutex);
        _stopping = true;
        // Taken out of the allocator before the worker ends, so no more rooms go to servers that
        // will no longer be told of them.
        for (auto& [id, member] : _members) _allocator.Deregister(id);
    }
    _wake.notify_all();
    _worker.join();
    // Subscriptions end here, after the worker, with the bus still alive.
    _members.clear();
}

void RemoteFleet::AddRoutes(HttpEndpoint& http)
{
    // Puts the secret check, then the body check, in front of each handler. The routes capture
    // this, so the endpoint must stop before this object is destroyed.
    auto guarded = [this](auto handler) {
        return [this, handler](const HttpRequestView& request) -> HttpReply {
            // Empty secret: remote registration is switched off.
            if (_secret.empty() || !SameSecret(request.header(SecretHeader), _secret)) {
                _log.Warn("fleet.refused", {{"path", request.path}, {"reason", "secret"}});
                return Json(403, "forbidden");
            }
            const auto body = Body(request);
            if (!body) return Json(400, "body is not a JSON object");
            return handler(*body);
        };
    };
    http.AddRoute("POST", "/gameservers/register", guarded([this](const json& body) {
        const auto id = TextMember(body, "id", MaxIdLength);
        const auto address = TextMember(body, "address", 253);
        const auto port = NumberMember(body, "port", 65535);
        const auto httpPort = NumberMember(body, "httpPort", 65535);
        const auto capacity = NumberMember(body, "capacity", 1'000'000);
        const auto secure = FlagMember(body, "secure");
        // These test whether each member was readable, not its value: secure holding false passes.
        if (!id || !address || !port || !httpPort || !capacity || !secure)
            return Json(400, "id, address, port, httpPort, capacity, secure");
        const GameServerInfo info{*id, *address, static_cast<std::uint16_t>(*port), *capacity, *secure};
        {
            const std::lock_guard lock(_mutex);
            auto member = std::make_unique<Member>();
            member->endpoint = {*address, static_cast<std::uint16_t>(*httpPort)};
            const HttpAddress to = member->endpoint;
            member->subscription = _bus.Subscribe(GameServerChannel(*id), [this, to](std::string_view payload) {
                // "expect ABC" queues a call for room ABC and other messages are ignored. The
                // worker makes the request, so the publisher does not wait for HTTP.
                constexpr std::string_view Prefix = "expect ";
                if (!payload.starts_with(Prefix)) return;
                {
                    const std::lock_guard lock(_mutex);
                    _calls.push_back({to, std::string(payload.substr(Prefix.size()))});
                }
                _wake.notify_all();
            });
            // A server that registers again under the same id replaces its entry, and the old
            // subscription goes with it.
            _members[*id] = std::move(member);
        }
        // The subscription stands before the allocator knows the server, so the first room
        // allocated to it is already heard.
        _allocator.Register(info, std::chrono::steady_clock::now());
        _log.Info("fleet.registered", {{"server", *id}, {"address", *address}, {"port", *port}, {"capacity", *capacity},
                                       {"secure", *secure}});
        return Json(200, "registered");
    }));
    http.AddRoute("POST", "/gameservers/heartbeat", guarded([this](const json& body) {
        const auto id = TextMember(body, "id", MaxIdLength);
        if (!id) return Json(400, "id");
        {
            const std::lock_guard lock(_mutex);
            // The 404 makes FleetMember::Loop() register again in the same pass.
            if (!_members.contains(*id)) return Json(404, "not registered");
        }
        _allocator.Heartbeat(*id, std::chrono::steady_clock::now());
        return Json(200, "ok");
    }));
    http.AddRoute("POST", "/gameservers/deregister", guarded([this](const json& body) {
        const auto id = TextMember(body, "id", MaxIdLength);
        if (!id) return Json(400, "id");
        // Declared outside the locked block so the subscription ends after the mutex is released;
        // the bus handler takes that same mutex.
        std::unique_ptr<Member> gone;
        {
            const std::lock_guard lock(_mutex);
            if (auto it = _members.find(*id); it != _members.end()) {
                gone = std::move(it->second);
                _members.erase(it);
            }
        }
        _allocator.Deregister(*id);
        _log.Info("fleet.deregistered", {{"server", *id}});
        return Json(200, "deregistered");
    }));
}

// Sends the queued calls one at a time, oldest first, with the mutex released during each request
// so routes and bus handlers can go on. Stopping drops what is still queued.
void RemoteFleet::Worker()
{
    std::unique_lock lock(_mutex);
    for (;;) {
        _wake.wait(lock, [this] { return _stopping || !_calls.empty(); });
        if (_stopping) return;
        const Call call = std::move(_calls.front());
        _calls.pop_front();
        lock.unlock();
        const auto reply = HttpRequest(call.to.host, call.to.port, "POST", "/gameservers/expect",
                                       json{{"roomId", call.roomId}}.dump(), SecretHeader, _secret);
        // A failed call is logged and not queued again.
        if (reply.status != 200) {
            _log.Warn("fleet.expect_failed", {{"room", call.roomId}, {"host", call.to.host}, {"status", reply.status}});
        }
        lock.lock();
    }
}

FleetMember::FleetMember(HttpAddress matchmaker, std::string secret, GameServerInfo self, std::uint16_t httpPort,
                         Logger& log)
    : _matchmaker(std::move(matchmaker)), _secret(std::move(secret)), _self(std::move(self)), _httpPort(httpPort),
      _log(log)
{
}

FleetMember::~FleetMember() { Stop(); }

// The secret is copied into the handler, but expected is held by reference and must outlive the
// endpoint's use of it.
void AddExpectRoute(HttpEndpoint& http, ExpectedRooms& expected, std::string secret)
{
    http.AddRoute("POST", "/gameservers/expect", [secret, &expected](const HttpRequestView& request) -> HttpReply {
        if (secret.empty() || !SameSecret(request.header(SecretHeader), secret)) return Json(403, "forbidden");
        const auto body = Body(request);
        const auto roomId = body ? TextMember(*body, "roomId", 64) : std::nullopt;
        if (!roomId) return Json(400, "roomId");
        expected.Expect(*roomId, std::chrono::steady_clock::now());
        return Json(200, "expected");
    });
}

// True for status 200 alone, so the 404 for an unknown id and the 403 for a wrong secret both
// count as failure.
bool FleetMember::Post(std::string_view path, const std::string& body)
{
    return HttpRequest(_matchmaker.host, _matchmaker.port, "POST", path, body, SecretHeader, _secret).status == 200;
}

void FleetMember::Start()
{
    if (_thread.joinable()) return;
    _stopping = false;
    _thread = std::thread([this] { Loop(); });
}

void FleetMember::Loop()
{
    const std::string registration = json{{"id", _self.id},
                                          {"address", _self.address},
                                          {"port", _self.port},
                                          {"httpPort", _httpPort},
                                          {"capacity", _self.capacity},
                                          {"secure", _self.secure}}
                                         .dump();
    const std::string heartbeat = json{{"id", _self.id}}.dump();
    std::unique_lock lock(_mutex);
    while (!_stopping) {
        // Copied so the lock can be released for the requests below; Registered() then does not
        // wait for the network.
        const bool wasRegistered = _registered;
        lock.unlock();
        // A matchmaker that restarted forgets us: a failed heartbeat registers again.
        bool ok = wasRegistered && Post("/gameservers/heartbeat", heartbeat);
        if (!ok) ok = Post("/gameservers/register", registration);
        // Compares with the state before the pass, so a refused heartbeat followed by a successful
        // registration logs nothing.
        if (ok != wasRegistered) {
            _log.Info(ok ? "fleet.joined" : "fleet.lost", {{"server", _self.id}, {"matchmaker", _matchmaker.host}});
        }
        lock.lock();
        _registered = ok;
        // The predicate lets Stop() end the pause at once instead of after the full period.
        _wake.wait_for(lock, FleetPeriod, [this] { return _stopping; });
    }
}

// Waits for a request under way to return. Once the thread is joined nothing else writes
// _registered, so it is read here without the lock, and only a registered server says goodbye.
void FleetMember::Stop()
{
    if (!_thread.joinable()) return;
    {
        const std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _wake.notify_all();
    _thread.join();
    if (_registered) (void)Post("/gameservers/deregister", json{{"id", _self.id}}.dump());
    _registered = false;
}

bool FleetMember::Registered() const noexcept
{
    const std::lock_guard lock(_mutex);
    return _registered;
}

} // namespace Brindlecove::Server
