// SPDX-License-Identifier: MIT
#pragma once

#include "rooms/client/client.hpp"
#include "rooms/server/room_server.hpp"
#include "tests/rooms/net/test_state.hpp"

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace Brindlecove::Rooms::Testing {

// A room whose rules are the transport's own test cases: every joiner gets an
// entry "p:<session>", and a few messages make the room act on the socket.
class TestRoom final : public RoomLogic {
public:
    struct Shared {
        std::vector<TestRoom*> live;
        std::vector<std::string> leaves;      // "<session>:<consented>"
        std::vector<std::string> reconnects;  // "<session>:<reconnected>"
        int disposed = 0;
        double reconnectSeconds = 0;
        bool refuseRestore = false;
    };

    explicit TestRoom(Shared& shared) : _shared(shared) { _shared.live.push_back(this); }
    ~TestRoom() override { std::erase(_shared.live, this); }

    SyncRoot& State() override { return state; }

    JoinDecision OnJoin(RoomClient& client, const Options& options) override {
        if (auto it = options.find("refuse"); it != options.end()) return JoinDecision::Refuse(it->second);
        state.Set("p:" + client.SessionId(), 1);
        return JoinDecision::Accept();
    }

    void OnLeave(RoomClient& client, bool consented) override {
        const auto id = client.SessionId();
        _shared.leaves.push_back(id + ":" + (consented ? "1" : "0"));
        if (!consented && _shared.reconnectSeconds > 0) {
            AllowReconnection(client, _shared.reconnectSeconds, [this, id](bool reconnected) {
                _shared.reconnects.push_back(id + ":" + (reconnected ? "1" : "0"));
                if (!reconnected) state.Set("p:" + id, 0);
            });
            return;
        }
        state.Set("p:" + id, 0);
    }

    void OnMessage(RoomClient& client, std::string_view name, const Payload& payload) override {
        if (name == "Add") {
            const auto key = std::string(payload.GetText("key").value_or("n"));
            state.Set(key, state.Get(key).value_or(0) + payload.GetInt("by").value_or(1));
        } else if (name == "Bump") {
            // The state change and the message that announces it: the message must never arrive first.
            const auto n = state.Get("n").value_or(0) + 1;
            state.Set("n", n);
            Broadcast("Bumped", Payload{}.Set("n", n));
        } else if (name == "Kick") {
            client.Close(static_cast<int>(payload.GetInt("code").value_or(CloseCode::RoomClosed)), "kicked");
        } else if (name == "DropMe") {
            client.Drop();
        } else if (name == "Echo") {
            client.Send("Echo", payload);
        } else if (name == "PatchNow") {
            state.Set("n", state.Get("n").value_or(0) + 1);
            BroadcastPatch();
        } else if (name == "Move") {
            // "pos" moves on by one at each of the next "ticks" ticks, then rests.
            movesLeft = payload.GetInt("ticks").value_or(1);
            WakeSteps();
        }
    }

    bool OnStep(double seconds) override {
        ++steps;
        stepSeconds.push_back(seconds);
        if (movesLeft > 0) state.Set("pos", state.Get("pos").value_or(0) + 1);
        return --movesLeft > 0;
    }

    void OnDispose() override { ++_shared.disposed; }
    bool OnRestore(const RoomImage& image, std::string& refusal) override {
        refusal = "refused by the test room";
        return !_shared.refuseRestore && state.ApplyFull(image.state);
    }
    std::string SeatRole(const RoomClient& client) const override { return "role-" + client.SessionId(); }

    TimerId Every(std::chrono::milliseconds period, std::function<void()> fn) { return SetInterval(period, std::move(fn)); }

    TestState state;
    int steps = 0;
    std::int64_t movesLeft = 0;
    std::vector<double> stepSeconds;

private:
    Shared& _shared;
};

inline SyncRootFactory TestStateFactory() {
    return [] { return std::make_unique<TestState>(); };
}

// Pumps the client side until pred holds; false after the deadline (a test
// failure, never a timing measurement).
template <class Pred>
bool PumpUntil(Pred pred, std::chrono::milliseconds deadline = std::chrono::seconds(10)) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        if (Pump() == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

// Events of one client room, recorded in order.
struct Recorder {
    explicit Recorder(Room& room) {
        subs.push_back(room.OnLeave([this](int code) { leaves.push_back(code); }));
        subs.push_back(room.OnError([this](int code, const std::string& message) { errors.emplace_back(code, message); }));
        subs.push_back(room.OnStateChange([this](SyncRoot&, bool isFirst) { states.push_back(isFirst); }));
        subs.push_back(room.OnMessage([this](const std::string& name, const Payload& payload) { messages.emplace_back(name, payload); }));
    }
    std::vector<int> leaves;
    std::vector<std::pair<int, std::string>> errors;
    std::vector<bool> states;
    std::vector<std::pair<std::string, Payload>> messages;
    std::vector<Subscription> subs;
};

// A join whose result is kept for the test to look at; the recorder is
// attached inside the callback, before the first state can arrive.
struct Joining {
    std::optional<JoinResult> result;
    std::unique_ptr<Recorder> events;
    JoinCallback Callback() {
        return [this](JoinResult r) {
            if (r.room) events = std::make_unique<Recorder>(*r.room);
            result = std::move(r);
        };
    }
    bool Wait() { return PumpUntil([&] { return result.has_value(); }); }
    [[nodiscard]] std::shared_ptr<Room> RoomOrNull() const { return result ? result->room : nullptr; }
    [[nodiscard]] int ErrorCode() const { return result && !result->room ? result->error.code : 0; }
};

} // namespace Brindlecove::Rooms::Testing
