// SPDX-License-Identifier: MIT
#include "server/host/server_host.hpp"

#include "rooms/server/room_server.hpp"
#include "schema/game_state.hpp"
#include "server/cluster/in_memory.hpp"
#include "server/core/close_codes.hpp"
#include "server/core/live_rooms.hpp"
#include "server/core/log.hpp"
#include "server/core/metrics.hpp"
#include "server/game/expected_rooms.hpp"
#include "server/game/game_room.hpp"
#include "server/host/remote_fleet.hpp"
#include "server/http/http_endpoint.hpp"
#include "server/lobby/lobby_room.hpp"
#include "server/persist/file_snapshot_store.hpp"
#include "server/protocol/tables.hpp"
#include "server/rules/puzzle_data.hpp"

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <thread>

namespace Brindlecove::Server {

// Runs the lobby and game room hosts of one server, as its role selects, on top of a shared bus,
// code directory and allocator. Start() builds the hosts, defines their room types, restores saved
// game rooms and opens the ports before it registers the game server and starts its heartbeat; the
// HTTP endpoint and the link to a remote matchmaker come last. Allocated room ids reach the
// expected rooms by bus or HTTP, and slots go back to the allocator through release callbacks.
// Stop() takes this down in an order that keeps each part alive while others use it. Room lists
// are read on their host's I/O thread.
struct ClusterServices {
    InMemoryMessageBus bus;
    InMemoryInvitationCodeDirectory codes;
    // Declared after bus, because members are constructed in this order and the allocator is
    // handed the bus.
    InMemoryAllocator allocator{bus};
};

// A shared pointer lets several hosts in one process work on the same cluster; a host given none
// makes its own through this call.
std::shared_ptr<ClusterServices> MakeInMemoryCluster() { return std::make_shared<ClusterServices>(); }
MessageBus& Bus(ClusterServices& cluster) noexcept { return cluster.bus; }
InvitationCodeDirectory& Codes(ClusterServices& cluster) noexcept { return cluster.codes; }
GameServerAllocator& Allocator(ClusterServices& cluster) noexcept { return cluster.allocator; }

namespace {

// UTC time to the second. gmtime_r fills the local tm instead of a shared one, and a four-digit
// year gives 20 characters, well within the buffer.
std::string IsoNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return buffer;
}

// Each test excludes the one role that lacks the part, so Role::All passes both this and
// HasGames().
bool HasLobbies(Role role) { return role != Role::Game; }
bool HasGames(Role role) { return role != Role::Matchmaker; }

// Heartbeats well inside the allocator's 15 s timeout.
constexpr auto HeartbeatPeriod = std::chrono::seconds(5);
// An allocated id that no host opens within 5 minutes frees its slot
// (the clients give up on a game start after 30 s).
constexpr auto ExpectationLifetime = std::chrono::minutes(5);

// A null result means game rooms are not saved. gamePort must be the port the game host will
// really use, because it names the folder that the next start looks in.
std::shared_ptr<FileSnapshotStore> OpenSnapshots(const ServerSettings& s, std::uint16_t gamePort, Logger& log)
{
    if (!s.snapshots) return nullptr;
    if (gamePort == 0) {
        // A free port picked at start is another one after a restart: no client could come back.
        log.Warn("snapshot.off", {{"reason", "the game port is picked at start"}});
        return nullptr;
    }
    const std::filesystem::path root = s.dataDirectory.empty() ? DefaultDataDirectory() : std::filesystem::path(s.dataDirectory);
    // The writer applies the game rooms' patches to trees of its own.
    auto trees = [](std::string_view roomType) -> std::unique_ptr<Rooms::SyncRoot> {
        // The name has to match the type defined in Start(). Other room types get no tree, as only
        // game rooms are persisted.
        if (roomType == "game") return std::make_unique<Schema::GameState>();
        return nullptr;
    };
    // One folder per game port: two game servers of one machine never take each other's rooms.
    return std::make_shared<FileSnapshotStore>(root / ("game-rooms-" + std::to_string(gamePort)), log, trees);
}

// Returns the ids that came back, so Start() can hand them to the allocator once the server is
// registered. The seat time is rounded up to whole seconds, 90.5 becoming 91, so that the window
// is not shorter than the reservation.
std::vector<std::string> RestoreRooms(FileSnapshotStore& store, Rooms::RoomServer& server, const ServerSettings& s,
                                      Logger& log)
{
    // A room whose seat window passed while the server was down has no seat to come back to.
    const auto window = std::chrono::seconds(static_cast<long>(std::ceil(s.seatReservationSeconds)));
    std::vector<std::string> restored;
    for (const Rooms::RoomImage& image : store.LoadAll(std::chrono::system_clock::now(), window)) {
        std::string why;
        // A refused image is logged with its reason and skipped; the remaining rooms are still
        // restored.
        if (server.Restore(image, &why)) restored.push_back(image.roomId);
        else log.Warn("snapshot.refused", {{"room", image.roomId}, {"reason", why}});
    }
    log.Info("snapshot.loaded", {{"folder", store.Folder().string()}, {"rooms", static_cast<std::uint64_t>(restored.size())}});
    return restored;
}

} // namespace

// Declaration order matters here, since members are destroyed in reverse: the room servers come
// after the services, room lists and metrics that their rooms refer to, and so go first. The
// cluster and logger stand near the top because nearly everything below uses them.
struct ServerHost::Impl {
    ServerSettings settings;
    std::shared_ptr<ClusterServices> cluster;
    std::shared_ptr<Logger> log;
    // Mutable because RenderMetrics() is const but refreshes some values just before printing
    // them.
    mutable ServerMetrics metrics;
    LiveRooms lobbyRooms; // each touched only on its own host's I/O thread
    LiveRooms gameRooms;
    ExpectedRooms expected;
    std::unique_ptr<LobbyServices> lobbies;
    std::unique_ptr<GameServices> games;
    std::unique_ptr<Rooms::RoomServer> lobbyServer;
    std::unique_ptr<Rooms::RoomServer> gameServer;
    std::shared_ptr<FileSnapshotStore> snapshots; // null: game rooms live in memory only
    std::vector<std::string> restoredRooms;       // ids brought back at start, for the allocator

    [[nodiscard]] Rooms::RoomServer* Front() const noexcept
    {
        // With both hosts present the lobby host wins, so Port() and Endpoint() then describe the
        // lobby side and GamePort() the other.
        return lobbyServer ? lobbyServer.get() : gameServer.get();
    }
    std::unique_ptr<HttpEndpoint> http;
    std::unique_ptr<RemoteFleet> fleet;
    std::unique_ptr<FleetMember> member;
    BusSubscription expectSubscription;
    // Empty until the game host has a port; Stop() reads that as nothing to deregister.
    std::string gameServerId;
    std::thread heartbeat;
    std::mutex heartbeatMutex;
    std::condition_variable heartbeatWake;
    // Guarded by heartbeatMutex while the heartbeat thread runs.
    bool stopHeartbeat = false;
    // Atomic because the health callback reads it while Start() or Stop() may be changing it.
    std::atomic<bool> running{false};

    // A null cluster or logger is replaced by a new one; settings is declared first, so its log
    // level is ready for that. The expiry callback captures this, which holds because Impl stays
    // in one place behind the unique_ptr.
    Impl(ServerSettings s, std::shared_ptr<ClusterServices> c, std::shared_ptr<Logger> l)
        : settings(std::move(s)), cluster(c ? std::move(c) : MakeInMemoryCluster()),
          log(l ? std::move(l) : std::make_shared<Logger>(settings.logLevel)),
          expected(ExpectationLifetime, [this](const std::string& roomId) { cluster->allocator.Release(roomId); })
    {
    }
};

ServerHost::ServerHost(ServerSettings settings, std::shared_ptr<ClusterServices> cluster, std::shared_ptr<Logger> log)
    : _impl(std::make_unique<Impl>(std::move(settings), std::move(cluster), std::move(log)))
{
}

ServerHost::~ServerHost() { Stop(); }

// Does nothing when already running. The later steps that can fail call Stop() before the
// exception leaves, so what was already opened is closed again.
void ServerHost::Start()
{
    Impl& m = *_impl;
    if (m.running) return;
    const ServerSettings& s = m.settings;

    Rooms::ServerSettings hostSettings;
    hostSettings.address = s.listenAddress;
    hostSettings.port = s.port;
    hostSettings.tlsCertificateFile = s.tlsCertificateFile;
    hostSettings.tlsPrivateKeyFile = s.tlsKeyFile;
    hostSettings.patchRate = s.patchRateHz;
    hostSettings.messagesPerSecond = s.rateLimitMessagesPerSecond;
    hostSettings.messageBurst = s.rateLimitBurst;
    hostSettings.failedJoinBurst = s.failedJoinBurst;
    // The setting counts per minute and the room host per second: 30 becomes 0.5.
    hostSettings.failedJoinsPerSecond = s.failedJoinsPerMinute / 60.0;
    // The transport refuses floods before any room sees them; they count with
    // the rooms' own refusals. A frame that does not decode is no message (it
    // may be a join request): it counts once, in brindlecove_host_frames_malformed_total.
    hostSettings.onMetric = [&metrics = m.metrics](std::string_view counter, std::int64_t delta) {
        // Refused() counts one at a time, so a delta of 3 becomes three calls; other counters are
        // read from the host in RenderMetrics().
        if (delta <= 0 || counter != "messagesRefused") return;
        for (std::int64_t i = 0; i < delta; ++i) metrics.Refused(RefusalReason::Flooding);
    };
    // The callbacks hold the logger by shared pointer, so it lives as long as they do.
    hostSettings.onFault = [log = m.log](std::string_view what) { log->Error("room.fault", {{"what", what}}); };
    // Once per address: a guesser's thousands of tries must not fill the log.
    hostSettings.onJoinThrottled = [log = m.log](std::string_view address, std::chrono::seconds block) {
        log->Warn("join.throttled", {{"address", address}, {"blockSeconds", static_cast<std::int64_t>(block.count())}});
    };
    // A replayed token is documented behaviour, but whoever held the seat
    // before should be traceable: both sockets, once per takeover.
    hostSettings.onSeatTakenOver = [log = m.log](const Rooms::ServerSettings::SeatTakeover& t) {
        log->Warn("seat.taken_over", {{"roomType", t.roomType},
                                      {"room", t.roomId},
                                      {"session", t.sessionId},
                                      {"oldPeer", t.oldPeer},
                                      {"newPeer", t.newPeer}});
    };
    // Lobbies are short-lived and their thread has no per-room step: it takes
    // a connect flood in big gulps (with 16, lobby-join p99 rose from ~0.7 s
    // to ~1.5 s of SYN retries under 8,000 pairs at once); the game thread
    // keeps the small default so its rooms' messages stay ahead of joins.
    hostSettings.acceptBatch = 256;
    // Built while acceptBatch is still large; the next line puts the default back before the game
    // host is made from the same settings.
    if (HasLobbies(s.role)) m.lobbyServer = std::make_unique<Rooms::RoomServer>(hostSettings);
    hostSettings.acceptBatch = Rooms::ServerSettings{}.acceptBatch;
    if (HasGames(s.role)) {
        // With both roles in one process the two hosts need separate ports. A server with the game
        // role alone listens on the main port.
        if (s.role == Role::All) hostSettings.port = s.gamePort;
        // Comes after the port choice, since the snapshot folder is named after that port.
        m.snapshots = OpenSnapshots(s, hostSettings.port, *m.log);
        hostSettings.images = m.snapshots;
        m.gameServer = std::make_unique<Rooms::RoomServer>(hostSettings);
    }

    if (HasLobbies(s.role)) {
        // Holds references into Impl, and the lobby rooms in turn borrow this object through the
        // raw pointer captured in the factory.
        m.lobbies.reset(new LobbyServices{*m.log, m.metrics, m.lobbyRooms, m.cluster->codes, m.cluster->allocator,
                                          "matchmaker-" + NewInvitationCode(), LobbyMessageTable(),
                                          s.seatReservationSeconds, s.maxRefusedBeforeClose, &IsoNow});
        Rooms::RoomTypeDefinition lobby;
        lobby.name = "lobby";
        lobby.factory = [services = m.lobbies.get()] { return std::make_unique<LobbyRoom>(*services); };
        // The join options are ignored: a lobby's id is a newly claimed code, not something the
        // client picks.
        lobby.roomId = [services = m.lobbies.get()](const Rooms::Options&) {
            return LobbyRoom::ClaimNewCode(*services);
        };
        m.lobbyServer->Define(std::move(lobby));
    }
    if (HasGames(s.role)) {
        // The last member, handlers, is left at its default, which selects the first level's
        // rules. The release callback holds the cluster itself rather than Impl, so a room that
        // ends can still free its slot.
        m.games.reset(new GameServices{*m.log, m.metrics, m.gameRooms, m.expected, Rules::DefaultPuzzleData(),
                                       GameMessageTable(Rules::DefaultPuzzleData(), s.allowAnyRoomId),
                                       s.allowAnyRoomId, s.seatReservationSeconds,
                                       s.maxRefusedBeforeClose,
                                       [cluster = m.cluster](const std::string& roomId) {
                                           cluster->allocator.Release(roomId);
                                       }});
        Rooms::RoomTypeDefinition game;
        game.name = "game";
        game.factory = [services = m.games.get()] { return std::make_unique<GameRoom>(*services); };
        // Unlike a lobby, a game room takes the id the client names, normally one the allocator
        // gave out; without the option the id is empty.
        game.roomId = [](const Rooms::Options& options) {
            const auto it = options.find("roomId");
            return it == options.end() ? std::string() : it->second;
        };
        // Finds the room with the requested id while it has a free place. With MaxGamePlayers at
        // 2, a room holding one client matches and a room holding two is passed over, which gives
        // an empty result.
        game.matcher = [](std::span<const Rooms::RoomSummary> candidates, const Rooms::Options& options) {
            const auto it = options.find("roomId");
            if (it == options.end()) return std::string();
            for (const auto& room : candidates) {
                if (room.roomId == it->second && room.clients < MaxGamePlayers) return room.roomId;
            }
            return std::string();
        };
        game.persisted = m.snapshots != nullptr;
        // The type is defined before RestoreRooms() asks the host to rebuild rooms of it.
        m.gameServer->Define(std::move(game));
        // Before the port opens: a client that reconnects in the first
        // moment must find its room, not 4212 (after which it gives up).
        if (m.snapshots) m.restoredRooms = RestoreRooms(*m.snapshots, *m.gameServer, s, *m.log);
    }

    if (m.lobbyServer) m.lobbyServer->Start();
    // Set before the game host starts: if that throws, Stop() must see a running server, or it
    // would return at once and leave the lobby host open.
    m.running = true;
    if (m.gameServer) {
        try {
            m.gameServer->Start();
        } catch (...) {
            Stop();
            throw;
        }
    }

    if (HasGames(s.role)) {
        // Built after Start() because Port() then gives the port in use, even when the setting was
        // 0 and the system picked one.
        m.gameServerId = "game-" + s.AdvertisedAddress() + ":" + std::to_string(m.gameServer->Port());
        // Subscribed before Register() below, so that no room allocated to this server goes
        // unheard.
        m.expectSubscription = m.cluster->bus.Subscribe(GameServerChannel(m.gameServerId), [&m](std::string_view payload) {
            constexpr std::string_view Prefix = "expect ";
            if (payload.starts_with(Prefix)) {
                m.expected.Expect(payload.substr(Prefix.size()), std::chrono::steady_clock::now());
            }
        });
        const GameServerInfo info{m.gameServerId, s.AdvertisedAddress(), m.gameServer->Port(), s.gameCapacity,
                                  s.UsesTls()};
        m.cluster->allocator.Register(info, std::chrono::steady_clock::now());
        // Adopt() names this server, so it follows the registration. The exchange empties the
        // list, and a later start cannot adopt the same ids again.
        for (const std::string& roomId : std::exchange(m.restoredRooms, {})) m.cluster->allocator.Adopt(m.gameServerId, roomId);
        m.stopHeartbeat = false;
        m.heartbeat = std::thread([&m] {
            std::unique_lock lock(m.heartbeatMutex);
            // wait_for returns false when the period runs out, which sends a heartbeat, and true
            // once stopHeartbeat is set, which ends the thread without waiting out the period.
            while (!m.heartbeatWake.wait_for(lock, HeartbeatPeriod, [&m] { return m.stopHeartbeat; })) {
                m.cluster->allocator.Heartbeat(m.gameServerId, std::chrono::steady_clock::now());
            }
        });
    }
    if (HasLobbies(s.role)) {
        m.metrics.registeredGameServers.store(static_cast<std::int64_t>(m.cluster->allocator.ServerCount()));
    }

    // Only a pure game server with a matchmaker URL joins over HTTP; with Role::All the lobbies
    // reach the game host through the cluster they share.
    const bool remoteMember = s.role == Role::Game && !s.matchmakerUrl.empty();
    if (s.metricsPort) {
        m.http = std::make_unique<HttpEndpoint>(s.listenAddress, *s.metricsPort, *m.log);
        m.http->SetMetrics([this] { return RenderMetrics(); });
        m.http->SetHealth([&m] { return m.running.load(); });
        // Without a secret the registration routes do not exist at all, so remote game servers
        // cannot join.
        if (HasLobbies(s.role) && !s.registrationSecret.empty()) {
            m.fleet = std::make_unique<RemoteFleet>(m.cluster->allocator, m.cluster->bus, *m.log, s.registrationSecret);
            m.fleet->AddRoutes(*m.http);
        }
        // Routes are added before the endpoint starts, so the first request already finds them.
        if (remoteMember) AddExpectRoute(*m.http, m.expected, s.registrationSecret);
        try {
            m.http->Start();
        } catch (...) {
            Stop();
            throw;
        }
    }
    if (remoteMember) {
        const auto matchmaker = ParseHttpUrl(s.matchmakerUrl);
        // Both conditions are needed: the URL says where to register, and the local endpoint is
        // where the matchmaker posts the room ids. Stop() runs first because the hosts are already
        // open.
        if (!matchmaker || !m.http) {
            Stop();
            throw std::runtime_error(!matchmaker ? "BRINDLECOVE_MATCHMAKER_URL must read http://host:port"
                                                 : "role game with a matchmaker needs --metrics-port: the "
                                                   "matchmaker names allocated rooms over HTTP");
        }
        const GameServerInfo info{m.gameServerId, s.AdvertisedAddress(), m.gameServer->Port(), s.gameCapacity,
                                  s.UsesTls()};
        // Created after the endpoint has started, because its actual port is part of the
        // registration. Start() only launches the thread; RegisteredWithMatchmaker() tells when
        // the registration has succeeded.
        m.member = std::make_unique<FleetMember>(*matchmaker, s.registrationSecret, info, m.http->Port(), *m.log);
        m.member->Start();
    }
    m.log->Info("server.started", {{"role", RoleName(s.role)},
                                   {"endpoint", m.Front()->Endpoint()},
                                   {"gameEndpoint", m.gameServer ? m.gameServer->Endpoint() : std::string()},
                                   {"metricsPort", s.metricsPort ? static_cast<int>(MetricsPort().value_or(0)) : -1}});
}

void ServerHost::Stop()
{
    Impl& m = *_impl;
    // Makes a second call harmless, such as the one from the destructor after an explicit Stop().
    if (!m.running) return;
    m.log->Info("server.stopping", {});
    // Rooms first, with a code the clients do not read as a transport loss;
    // the room host's own stop would close what is left with 1001.
    auto closeRooms = [](Rooms::RoomServer* server, LiveRooms& rooms) {
        if (server == nullptr) return;
        // The room list belongs to the I/O thread, so both the walk and the closing happen there.
        server->RunOnIoThread([&rooms] {
            for (ClosableRoom* room : rooms.Snapshot()) room->CloseAll(Code(CloseCode::Shutdown), "server shutting down");
        });
    };
    closeRooms(m.lobbyServer.get(), m.lobbyRooms);
    // Kept game rooms stay: the room host closes their clients with 1012,
    // which they retry, and the next start brings the rooms back.
    if (!m.snapshots) closeRooms(m.gameServer.get(), m.gameRooms);
    // Not joinable when there is no game role or when Start() failed before the thread was made.
    if (m.heartbeat.joinable()) {
        {
            const std::lock_guard lock(m.heartbeatMutex);
            m.stopHeartbeat = true;
        }
        m.heartbeatWake.notify_all();
        m.heartbeat.join();
    }
    // The heartbeat thread has ended by now, so no heartbeat follows the deregistration.
    if (!m.gameServerId.empty()) m.cluster->allocator.Deregister(m.gameServerId);
    // Tells the remote matchmaker while the HTTP endpoint and game host are still up.
    if (m.member) m.member->Stop();
    m.expectSubscription.Reset();
    // From here the health callback reports false and RoomState() no longer goes to the I/O
    // threads.
    m.running = false;
    // Stopped before the fleet is destroyed, because the fleet's routes point into that object.
    if (m.http) m.http->Stop();
    m.fleet.reset();
    if (m.lobbyServer) m.lobbyServer->Stop();
    if (m.gameServer) m.gameServer->Stop();
    // Closed after the game host has stopped, so images from its last moments are still accepted.
    if (m.snapshots) {
        m.snapshots->Close(); // the last images are on disk before the process ends
        m.snapshots.reset();
    }
    m.log->Info("server.stopped", {});
}

bool ServerHost::IsRunning() const noexcept { return _impl->running; }
// Zero when no host has been built, as before the first Start().
std::uint16_t ServerHost::Port() const noexcept { return _impl->Front() ? _impl->Front()->Port() : 0; }
std::string ServerHost::Endpoint() const { return _impl->Front() ? _impl->Front()->Endpoint() : std::string(); }
std::uint16_t ServerHost::GamePort() const noexcept { return _impl->gameServer ? _impl->gameServer->Port() : 0; }
// Nullopt means there is no HTTP endpoint; otherwise this is the endpoint's own port, which can
// differ from a setting of 0.
std::optional<std::uint16_t> ServerHost::MetricsPort() const noexcept
{
    if (!_impl->http) return std::nullopt;
    return _impl->http->Port();
}
const std::string& ServerHost::GameServerId() const noexcept { return _impl->gameServerId; }
// False also for a server that has no remote matchmaker.
bool ServerHost::RegisteredWithMatchmaker() const noexcept { return _impl->member && _impl->member->Registered(); }
const ServerSettings& ServerHost::Settings() const noexcept { return _impl->settings; }
ServerMetrics& ServerHost::Metrics() noexcept { return _impl->metrics; }
ClusterServices& ServerHost::Cluster() noexcept { return *_impl->cluster; }
Logger& ServerHost::Log() noexcept { return *_impl->log; }

// Looks through the lobbies and then the game rooms; nullopt means that the server is not running
// or that no live room has the id.
std::optional<std::vector<std::uint8_t>> ServerHost::RoomState(std::string_view roomId)
{
    std::optional<std::vector<std::uint8_t>> state;
    if (!_impl->running) return state;
    auto search = [&](Rooms::RoomServer* server, LiveRooms& rooms) {
        if (server == nullptr) return;
        // The lambda writes the local state by reference, so this relies on RunOnIoThread()
        // returning only after the lambda has run.
        server->RunOnIoThread([&] {
            for (ClosableRoom* room : rooms.Snapshot()) {
                if (room->Id() == roomId) state = room->EncodeState();
            }
        });
    };
    search(_impl->lobbyServer.get(), _impl->lobbyRooms);
    search(_impl->gameServer.get(), _impl->gameRooms);
    return state;
}

std::string ServerHost::RenderMetrics() const
{
    const Impl& m = *_impl;
    std::string host;
    if (m.Front()) {
        Rooms::ServerMetrics h{};
        // One or two hosts exist depending on the role. Their counters are added, so a metric has
        // one value for the whole process.
        for (Rooms::RoomServer* server : {m.lobbyServer.get(), m.gameServer.get()}) {
            if (server == nullptr) continue;
            const Rooms::ServerMetrics one = server->Metrics();
            h.roomsCreated += one.roomsCreated;
            h.roomsDisposed += one.roomsDisposed;
            h.roomsLive += one.roomsLive;
            h.connectionsLive += one.connectionsLive;
            h.clientsJoined += one.clientsJoined;
            h.reconnections += one.reconnections;
            h.messagesIn += one.messagesIn;
            h.messagesRefused += one.messagesRefused;
            h.framesMalformed += one.framesMalformed;
            h.connectionsDropped += one.connectionsDropped;
            h.patchesOut += one.patchesOut;
            h.fullStatesOut += one.fullStatesOut;
            h.messagesOut += one.messagesOut;
            h.errorsOut += one.errorsOut;
            h.bytesOut += one.bytesOut;
            h.joinsFailed += one.joinsFailed;
            h.joinsThrottled += one.joinsThrottled;
        }
        // Stored, not added: the host's counts are running totals, and adding them on each call
        // would count them again. 40 patches and 2 full states give 42.
        m.metrics.patchesOut.store(h.patchesOut + h.fullStatesOut, std::memory_order_relaxed);
        m.metrics.bytesOut.store(h.bytesOut, std::memory_order_relaxed);
        struct Line {
            const char* name;
            const char* type;
            const char* help;
            std::uint64_t value;
        };
        // Every counter of the room host (docs/protocol.md), both roles summed.
        const Line lines[] = {
            {"rooms_created_total", "counter", "Rooms created.", h.roomsCreated},
            {"rooms_disposed_total", "counter", "Rooms disposed.", h.roomsDisposed},
            {"rooms", "gauge", "Rooms alive.", h.roomsLive},
            {"connections", "gauge", "Open WebSocket connections.", h.connectionsLive},
            {"clients_joined_total", "counter", "Seats taken by a create or a join.", h.clientsJoined},
            {"reconnections_total", "counter", "Seats taken back with a token.", h.reconnections},
            {"messages_in_total", "counter", "Named messages accepted by the rate limit.", h.messagesIn},
            {"messages_refused_total", "counter", "Messages and full-state requests refused by the rate limit.",
             h.messagesRefused},
            {"frames_malformed_total", "counter",
             "Frames that did not decode, above the size bound or against the WebSocket rules.", h.framesMalformed},
            {"connections_dropped_total", "counter", "Connections dropped for slow reading.", h.connectionsDropped},
            {"patches_out_total", "counter", "Patch frames sent, one per receiving connection.", h.patchesOut},
            {"full_states_out_total", "counter", "Full-state frames sent.", h.fullStatesOut},
            {"messages_out_total", "counter", "Named messages sent to clients.", h.messagesOut},
            {"errors_out_total", "counter", "Error frames sent to clients.", h.errorsOut},
            {"bytes_out_total", "counter", "Frame bytes sent, without WebSocket headers.", h.bytesOut},
            {"joins_failed_total", "counter", "Join and reconnection requests refused (no such room or seat, refused).",
             h.joinsFailed},
            {"joins_throttled_total", "counter", "Join requests refused unread: their address failed too often.",
             h.joinsThrottled},
        };
        for (const Line& line : lines) {
            AppendMetric(host, std::string("brindlecove_host_") + line.name, line.type, line.help,
                         static_cast<std::int64_t>(line.value));
        }
    }
    // Read again here because servers come and go after Start(). Only a server with lobbies
    // reports the count.
    if (m.lobbies) m.metrics.registeredGameServers.store(static_cast<std::int64_t>(m.cluster->allocator.ServerCount()));
    return m.metrics.RenderPrometheus() + host;
}

} // namespace Brindlecove::Server
