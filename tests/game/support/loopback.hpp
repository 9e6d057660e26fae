// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/platform_log.hpp"
#include "engine/core/task.hpp"
#include "rooms/protocol/payload.hpp"
#include "rooms/server/room_server.hpp"

// What the client tests share: an engine on a manual clock that pumps the
// room client every frame, a real room host on loopback with small room
// types whose behaviour a test can steer, and a record of log lines with the
// engine time they were written at.
namespace Brindlecove::TestSupport {

struct ReceivedMessage {
    std::string room;
    std::string name;
    Rooms::Payload payload;
};

// Steering shared by every room of one server; set from the test thread.
struct RoomControls {
    // How a lobby answers "GetAllocationCommand".
    enum class Allocation : int { Live, CapacityFull, Dead };

    std::atomic<bool> keepSeats{true};
    std::atomic<Allocation> allocation{Allocation::Live};
    std::atomic<std::uint16_t> livePort{0};
    std::atomic<std::uint16_t> deadPort{0};
    std::mutex mutex;
    std::vector<ReceivedMessage> messages;
    std::vector<std::string> consentedLeaves;

    [[nodiscard]] std::vector<ReceivedMessage> Messages()
    {
        std::lock_guard lock(mutex);
        return messages;
    }
};

// Room types "game" (a players entry per client with its "character" option,
// room id from "roomId") and "lobby" (a member per client, "host" for the
// first, room id a six-letter code; the lobby messages change the members,
// and "GetAllocationCommand" answers as RoomControls::allocation says).
class LoopbackServer {
public:
    LoopbackServer();
    ~LoopbackServer();

    void Start();
    void Stop();
    [[nodiscard]] std::string Endpoint() const { return _endpoint; }
    [[nodiscard]] std::uint16_t Port() const { return _port; }
    RoomControls& Controls() { return *_controls; }

    // Drops every client's socket without a close frame (they see 1006).
    void DropAll();
    // Closes every client with a close frame carrying code.
    void CloseAll(int code);
    // Runs fn on the server's I/O thread.
    void OnIo(std::function<void()> fn);

private:
    std::shared_ptr<RoomControls> _controls = std::make_shared<RoomControls>();
    std::unique_ptr<Rooms::RoomServer> _server;
    std::string _endpoint;
    std::uint16_t _port = 0;
};

// An endpoint on loopback where nothing listens.
[[nodiscard]] std::string DeadEndpoint();

struct LogLine {
    Core::LogChannel channel;
    std::string text;
    double time;
};

class ClientHarness {
public:
    ClientHarness();
    ~ClientHarness();

    Core::Engine& GetEngine() { return *_engine; }
    Core::ManualClock& GetClock() { return _clock; }

    // Ticks without moving time until pred holds; false after 10 s of real time.
    bool PumpUntil(const std::function<bool()>& pred, double realSeconds = 10.0);
    // Ticks a few frames without moving time (lets in-flight work land).
    void PumpFrames(int frames);
    // Moves the manual clock by seconds, then ticks once.
    void Advance(double seconds);

    template <class T>
    T Await(Core::Task<T>& task, double realSeconds = 10.0)
    {
        PumpUntil([&] { return task.IsDone(); }, realSeconds);
        return task.TakeResult();
    }

    [[nodiscard]] std::vector<LogLine> Lines() const { return _lines; }
    // How many lines contain `text`.
    [[nodiscard]] int Count(const std::string& text) const;
    // Engine times of the lines containing `text`.
    [[nodiscard]] std::vector<double> Times(const std::string& text) const;

private:
    Core::ManualClock _clock;
    std::unique_ptr<Core::Engine> _engine;
    Core::Subscription _pump;
    std::vector<LogLine> _lines;
    std::unique_ptr<Core::PlatformLog::SinkOverride> _sink;
};

} // namespace Brindlecove::TestSupport
