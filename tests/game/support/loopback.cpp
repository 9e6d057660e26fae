// SPDX-License-Identifier: MIT
#include "tests/game/support/loopback.hpp"

#include "rooms/client/client.hpp"
#include "rooms/server/room_logic.hpp"
#include "schema/game_state.hpp"
#include "schema/lobby_state.hpp"

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <map>
#include <set>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace Brindlecove::TestSupport {

namespace {

// Every live test room of one server; touched on its I/O thread only.
struct Registry {
    // Raw pointers without ownership: a room inserts itself when constructed and erases itself
    // when destroyed, so no entry outlives its room.
    std::set<Rooms::RoomLogic*> rooms;
};

class TestRoom : public Rooms::RoomLogic {
public:
    TestRoom(std::shared_ptr<RoomControls> controls, std::shared_ptr<Registry> registry)
        : _controls(std::move(controls)), _registry(std::move(registry))
    {
        _registry->rooms.insert(this);
    }
    ~TestRoom() override { _registry->rooms.erase(this); }

    // Passes over clients that are not connected, so dropping or closing reaches live connections
    // only.
    void ForEachClient(const std::function<void(Rooms::RoomClient&)>& fn)
    {
        for (Rooms::RoomClient* client : Clients())
            if (client->IsConnected())
                fn(*client);
    }

    // A consented leave is recorded and removes the entry. An unconsented one keeps the entry in
    // the state for a possible return when keepSeats is set, and otherwise removes it as well.
    void OnLeave(Rooms::RoomClient& client, bool consented) override
    {
        if (consented) {
            // The lists in the controls are shared with the test thread, so they are written under
            // the mutex.
            std::lock_guard lock(_controls->mutex);
            _controls->consentedLeaves.push_back(client.SessionId());
        }
        if (!consented && _controls->keepSeats.load()) {
            // The player entry stays in place for the 120 seconds in which the client may come
            // back.
            AllowReconnection(client, 120.0);
            return;
        }
        RemoveEntry(client.SessionId());
    }

    void OnMessage(Rooms::RoomClient&, std::string_view name, const Rooms::Payload& payload) override
    {
        std::lock_guard lock(_controls->mutex);
        _controls->messages.push_back({RoomId(), std::string(name), payload});
    }

protected:
    // The players live in a different state type in each room, so OnLeave leaves the removal to
    // the derived class.
    virtual void RemoveEntry(const std::string& sessionId) = 0;

    // Shared ownership, so the controls stay valid for as long as a room uses them.
    std::shared_ptr<RoomControls> _controls;

private:
    std::shared_ptr<Registry> _registry;
};

class TestGameRoom final : public TestRoom {
public:
    using TestRoom::TestRoom;
    Rooms::SyncRoot& State() override { return _state; }

    Rooms::JoinDecision OnJoin(Rooms::RoomClient& client, const Rooms::Options& options) override
    {
        auto& entry = _state.players().Emplace(client.SessionId());
        entry.SetSessionId(client.SessionId());
        // Without a "character" option the field is left unset rather than set to an empty string.
        if (const auto it = options.find("character"); it != options.end())
            entry.SetCharacter(it->second);
        return Rooms::JoinDecision::Accept();
    }

private:
    void RemoveEntry(const std::string& sessionId) override { _state.players().Remove(sessionId); }
    Schema::GameState _state;
};

class TestLobbyRoom final : public TestRoom {
public:
    using TestRoom::TestRoom;
    Rooms::SyncRoot& State() override { return _state; }

    Rooms::JoinDecision OnJoin(Rooms::RoomClient& client, const Rooms::Options& options) override
    {
        // Must be read before Emplace: afterwards the count is at least 1 and no member would
        // become host.
        const bool host = _state.players().Count() == 0;
        auto& member = _state.players().Emplace(client.SessionId());
        member.SetSessionId(client.SessionId());
        member.SetHost(host);
        // A missing option turns into an empty string, so name, version and platform are set on
        // each join.
        auto option = [&](const char* key) {
            const auto it = options.find(key);
            return it != options.end() ? it->second : std::string();
        };
        member.SetName(option("name"));
        member.SetGameVersion(option("version"));
        member.SetGamePlatform(option("platform"));
        return Rooms::JoinDecision::Accept();
    }

    void OnMessage(Rooms::RoomClient& client, std::string_view name, const Rooms::Payload& payload) override
    {
        // Recorded first, so a test also sees messages that change nothing below, such as those
        // from a sender without an entry.
        TestRoom::OnMessage(client, name, payload);
        auto* member = _state.players().Find(client.SessionId());
        if (member == nullptr)
            return;
        // A field that has no text value is read as an empty string.
        auto text = [&](const char* key) { return std::string(payload.GetText(key).value_or("")); };
        if (name == "ChooseCharacterCommand") {
            member->SetCharacter(text("character"));
        } else if (name == "SetReadyCommand") {
            // The payload is ignored and the flag flips, so sending the command twice restores the
            // old value.
            member->SetReady(!member->ready());
        } else if (name == "SetStartingLevelCommand") {
            _state.SetStartingLevel(text("level"));
        } else if (name == "SetConnectionStatusPlayerCommand") {
            member->SetConnectionStatus(text("status"));
        } else if (name == "GetAllocationCommand") {
            // Set for each answer, including the one that reports full capacity.
            _state.SetGameStarted(true);
            auto& allocation = _state.allocation();
            // The last digit of the seconds counts requests: 1 for the first, 9 for the ninth, 0
            // for the tenth. Two answers in a row therefore differ even when status, address and
            // port stay the same.
            allocation.SetUpdatedAt("2026-12-23T07:00:0" + std::to_string(++_allocations % 10) + "Z");
            switch (_controls->allocation.load()) {
            case RoomControls::Allocation::Live:
                allocation.SetStatus(std::string("allocated"));
                allocation.SetIp(std::string("127.0.0.1"));
                allocation.SetPort(_controls->livePort.load());
                break;
            // Looks just like a live allocation to the client, which finds out only when it tries
            // to connect to the port.
            case RoomControls::Allocation::Dead:
                allocation.SetStatus(std::string("allocated"));
                allocation.SetIp(std::string("127.0.0.1"));
                allocation.SetPort(_controls->deadPort.load());
                break;
            // Only the status changes here; an ip and port from an earlier answer stay in the
            // state.
            case RoomControls::Allocation::CapacityFull:
                allocation.SetStatus(std::string("capacity-full"));
                break;
            }
        }
        BroadcastPatch();
    }

private:
    void RemoveEntry(const std::string& sessionId) override { _state.players().Remove(sessionId); }
    Schema::LobbyState _state;
    int _allocations = 0;
};

} // namespace

namespace {
// Finds or creates the registry belonging to one server. The map has no lock, so callers fetch the
// pointer first and capture it in the function they hand to the I/O thread, rather than calling
// this from there.
std::shared_ptr<Registry>& RegistryOf(const LoopbackServer* server)
{
    static std::map<const LoopbackServer*, std::shared_ptr<Registry>> registries;
    auto& slot = registries[server];
    if (!slot)
        slot = std::make_shared<Registry>();
    return slot;
}
} // namespace

LoopbackServer::LoopbackServer() { Start(); }

LoopbackServer::~LoopbackServer() { Stop(); }

void LoopbackServer::Start()
{
    Rooms::ServerSettings settings;
    settings.address = "127.0.0.1";
    settings.port = _port; // the same port again after a Stop
    _server = std::make_unique<Rooms::RoomServer>(settings);
    // Local copies for the room factories to capture by value, so each room gets its own share of
    // both objects.
    auto controls = _controls;
    auto registry = RegistryOf(this);
    _server->Define({"game",
                     [controls, registry] { return std::make_unique<TestGameRoom>(controls, registry); },
                     [](const Rooms::Options& options) {
                         const auto it = options.find("roomId");
                         return it != options.end() ? it->second : std::string();
                     },
                     {}});
    _server->Define({"lobby",
                     [controls, registry] { return std::make_unique<TestLobbyRoom>(controls, registry); },
                     [](const Rooms::Options&) {
                         static std::atomic<int> next{0};
                         // The counter is shared by all servers in the process: 0 gives LOBBYA, 25
                         // gives LOBBYZ, and 26 starts again at LOBBYA.
                         const int n = next++;
                         std::string code = "LOBBY";
                         code += static_cast<char>('A' + n % 26);
                         return code;
                     },
                     {}});
    _server->Start();
    // Read back after the start, because the first time the settings hold port 0 and the real
    // number is known only now.
    _port = _server->Port();
    _endpoint = _server->Endpoint();
    // A live allocation sends clients to the "game" room of this same server.
    _controls->livePort = _port;
    // Chosen once and kept over restarts. The server already holds its own port here, so the two
    // cannot be the same.
    if (_controls->deadPort == 0) {
        const std::string dead = DeadEndpoint();
        // Takes the digits after the last colon, so an endpoint ending in ":40123" gives 40123.
        _controls->deadPort = static_cast<std::uint16_t>(std::stoi(dead.substr(dead.rfind(':') + 1)));
    }
}

// Calling it twice does no harm, since the pointer is empty after the first time. The port is kept
// for the next Start.
void LoopbackServer::Stop()
{
    if (_server) {
        _server->Stop();
        _server.reset();
    }
}

// Needs a started server: after Stop there is no object to pass the function to. The same holds
// for DropAll and CloseAll.
void LoopbackServer::OnIo(std::function<void()> fn) { _server->RunOnIoThread(std::move(fn)); }

void LoopbackServer::DropAll()
{
    auto registry = RegistryOf(this);
    OnIo([registry] {
        for (auto* room : registry->rooms)
            static_cast<TestRoom*>(room)->ForEachClient([](Rooms::RoomClient& client) { client.Drop(); });
    });
}

void LoopbackServer::CloseAll(int code)
{
    auto registry = RegistryOf(this);
    OnIo([registry, code] {
        // The cast is valid because TestRoom's constructor is the one place that inserts into the
        // registry.
        for (auto* room : registry->rooms)
            static_cast<TestRoom*>(room)->ForEachClient([code](Rooms::RoomClient& client) { client.Close(code, "closed by test"); });
    });
}

std::string DeadEndpoint()
{
    // Bind a free port, then let it go: nothing listens there afterwards.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, which getsockname then reports.
    address.sin_port = 0;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    const int port = ntohs(address.sin_port);
    ::close(fd);
    return "ws://127.0.0.1:" + std::to_string(port);
}

ClientHarness::ClientHarness()
{
    _engine = std::make_unique<Core::Engine>(_clock);
    _pump = _engine->OnPumpNetwork().Subscribe([] { Rooms::Pump(); });
    _sink = std::make_unique<Core::PlatformLog::SinkOverride>([this](Core::LogChannel channel, std::string_view line) {
        // While the engine is being destroyed the pointer is already null, so lines written then
        // get time 0.
        _lines.push_back({channel, std::string(line), _engine ? _engine->UnscaledTime() : 0.0});
    });
}

ClientHarness::~ClientHarness()
{
    // The subscription belongs to the engine's event, so it ends before the engine goes.
    _pump.Unsubscribe();
    _engine.reset();
    // Let queued socket closes finish before the next test.
    for (int i = 0; i < 20; ++i) {
        // Called directly, because the engine that pumped each frame no longer exists.
        Rooms::Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Removed last, so lines logged during the teardown above still reach the record.
    _sink.reset();
}

// Tests the predicate before the first tick, so a condition that already holds costs no frame. The
// limit uses the steady clock because engine time stands still here.
bool ClientHarness::PumpUntil(const std::function<bool()>& pred, double realSeconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        _engine->Tick();
        // Gives the server's I/O thread real time to answer between ticks.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

void ClientHarness::PumpFrames(int frames)
{
    for (int i = 0; i < frames; ++i) {
        _engine->Tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// The clock moves before the tick, so that frame sees the whole step at once: Advance(5) is one
// frame of five seconds, not many short ones.
void ClientHarness::Advance(double seconds)
{
    _clock.Advance(seconds);
    _engine->Tick();
}

// Counts lines, not occurrences: a line that holds the text twice adds one.
int ClientHarness::Count(const std::string& text) const
{
    int n = 0;
    for (const auto& line : _lines)
        n += line.text.find(text) != std::string::npos ? 1 : 0;
    return n;
}

std::vector<double> ClientHarness::Times(const std::string& text) const
{
    std::vector<double> times;
    for (const auto& line : _lines)
        if (line.text.find(text) != std::string::npos)
            times.push_back(line.time);
    return times;
}

} // namespace Brindlecove::TestSupport
