// SPDX-License-Identifier: MIT
// The WebSocket side of the room host: accepting, TLS, frames in and out.
// Everything protocol-related happens in RoomHost; this file only moves bytes.
#include "rooms/server/room_server.hpp"

#include "rooms/server/room_host.hpp"

#include <algorithm>
#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <deque>
#include <future>
#include <stdexcept>
#include <thread>
#include <unordered_map>
#include <vector>

namespace Brindlecove::Rooms {
namespace Detail {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
// The concrete executor of our one io_context instead of the type-erased
// default: user time per patch frame fell from about 4-6 us to about 3 us in
// bench_rooms_net (1000 rooms), the kernel's share (about 8 us) unchanged.
using Executor = asio::io_context::executor_type;
using Socket = asio::basic_stream_socket<tcp, Executor>;
using Timer = asio::basic_waitable_timer<std::chrono::steady_clock, asio::wait_traits<std::chrono::steady_clock>, Executor>;

// Room timers on one asio timer: every room's step interval re-arms its own
// timer each period (8,000 rooms at 20 Hz are 160,000 re-arms a second), and
// an asio timer each cost an allocation, a map node and a heap of every
// socket's idle timer besides; with 8,000 pairs that was about a third of the
// game thread. Here a re-arm is a push onto a contiguous heap, a cancel drops
// the callback (its heap entry is skipped when it comes due), and due
// callbacks run in batches that leave the loop between them for reads.
class AsioScheduler final : public Scheduler {
public:
    explicit AsioScheduler(asio::io_context& io) : _io(io), _timer(io.get_executor()) {}

    TimerId After(std::chrono::nanoseconds delay, std::function<void()> fn) override {
        const auto id = ++_nextId;
        const auto due = Now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                     std::max(delay, std::chrono::nanoseconds{0}));
        _callbacks.emplace(id, std::move(fn));
        _heap.push_back(Entry{due, id});
        std::push_heap(_heap.begin(), _heap.end(), Later);
        if (!_draining) Arm();
        return id;
    }

    void Cancel(TimerId id) noexcept override {
        if (id == 0) return;
        _callbacks.erase(id);
    }

    [[nodiscard]] std::chrono::steady_clock::time_point Now() const noexcept override {
        return std::chrono::steady_clock::now();
    }

private:
    struct Entry {
        std::chrono::steady_clock::time_point due;
        TimerId id;
    };
    // A min-heap on (due, id): equal deadlines run in the order they were set.
    static bool Later(const Entry& a, const Entry& b) noexcept {
        return a.due != b.due ? a.due > b.due : a.id > b.id;
    }

    // Wakes the loop for the earliest entry: now (posted) or by the timer.
    void Arm() {
        DropCancelledFront();
        if (_heap.empty()) return;
        const auto due = _heap.front().due;
        if (due <= Now()) {
            if (_posted) return;
            _posted = true;
            asio::post(_io, [this] {
                _posted = false;
                Drain();
            });
            return;
        }
        if (_armed && _armedFor <= due) return;
        _armed = true;
        _armedFor = due;
        _timer.expires_at(due);
        _timer.async_wait([this, generation = ++_generation](const beast::error_code& ec) {
            if (ec || generation != _generation) return; // re-armed earlier meanwhile
            _armed = false;
            Drain();
        });
    }

    void Drain() {
        _draining = true;
        try {
            const auto now = Now();
            for (int ran = 0; !_heap.empty() && _heap.front().due <= now;) {
                // A batch this size is well under a millisecond of room steps;
                // the rest runs after the reads that arrived meanwhile.
                if (ran == maxPerTurn) break;
                std::pop_heap(_heap.begin(), _heap.end(), Later);
                const TimerId id = _heap.back().id;
                _heap.pop_back();
                auto it = _callbacks.find(id);
                if (it == _callbacks.end()) continue;
                auto fn = std::move(it->second);
                _callbacks.erase(it);
                ++ran;
                fn();
            }
        } catch (...) {
            Resume();
            throw; // the I/O loop reports it and runs on
        }
        Resume();
    }

    void Resume() {
        _draining = false;
        // Cancelled entries wait in the heap until they come due; join
        // timeouts cancelled on every join would otherwise pile up.
        if (_heap.size() > 1024 && _heap.size() > 2 * _callbacks.size()) {
            std::erase_if(_heap, [this](const Entry& e) { return !_callbacks.contains(e.id); });
            std::make_heap(_heap.begin(), _heap.end(), Later);
        }
        Arm();
    }

    void DropCancelledFront() {
        while (!_heap.empty() && !_callbacks.contains(_heap.front().id)) {
            std::pop_heap(_heap.begin(), _heap.end(), Later);
            _heap.pop_back();
        }
    }

    static constexpr int maxPerTurn = 256;

    asio::io_context& _io;
    Timer _timer;
    std::vector<Entry> _heap;
    std::unordered_map<TimerId, std::function<void()>> _callbacks;
    TimerId _nextId = 0;
    std::uint64_t _generation = 0;
    std::chrono::steady_clock::time_point _armedFor{};
    bool _armed = false, _posted = false, _draining = false;
};

// The address failed joins are counted by: the IPv4 address, or the /64 of an
// IPv6 one (a single host is handed a whole /64 and may pick any of it).
// An IPv4 peer on a dual-stack socket arrives as ::ffff:a.b.c.d.
asio::ip::address Unmapped(const tcp::endpoint& endpoint) {
    const auto address = endpoint.address();
    if (address.is_v6() && address.to_v6().is_v4_mapped())
        return asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6());
    return address;
}

std::string SourceAddress(const tcp::endpoint& endpoint) {
    const auto address = Unmapped(endpoint);
    if (address.is_v4()) return address.to_string();
    auto bytes = address.to_v6().to_bytes();
    std::fill(bytes.begin() + 8, bytes.end(), 0);
    return asio::ip::address_v6(bytes).to_string() + "/64";
}

std::string PeerText(const tcp::endpoint& endpoint) {
    const auto address = Unmapped(endpoint);
    const std::string port = std::to_string(endpoint.port());
    return address.is_v6() ? "[" + address.to_string() + "]:" + port : address.to_string() + ":" + port;
}

struct Transport {
    RoomHost& host;
    const ServerSettings& settings;
};

template <class Stream>
class WsConnection final : public ServerConnection, public std::enable_shared_from_this<WsConnection<Stream>> {
public:
    template <class... Args>
    WsConnection(Transport transport, Args&&... args) : _t(transport), _ws(std::forward<Args>(args)...) {}

    void Run() {
        if constexpr (std::is_same_v<Stream, Socket>) {
            Accept();
        } else {
            beast::get_lowest_layer(_ws).expires_after(_t.settings.joinTimeout);
            _ws.next_layer().async_handshake(asio::ssl::stream_base::server,
                [self = this->shared_from_this()](const beast::error_code& ec) {
                    if (ec) return self->Finish();
                    self->Accept();
                });
        }
    }

    void SendFrame(std::shared_ptr<const Bytes> frame) override {
        if (_finished || _closeRequested) return;
        _queuedBytes += frame->size();
        _queue.push_back(std::move(frame));
        if (!_writing) Write();
    }

    void Close(int code, std::string_view reason) override {
        if (_finished || _closeRequested) return;
        _closeRequested = true;
        _closeReason.code = static_cast<std::uint16_t>(code);
        _closeReason.reason.assign(reason.data(), reason.size());
        if (!_writing) SendClose();
    }

    void Drop() override {
        if (_finished) return;
        beast::error_code ec;
        auto& socket = RawSocket();
        socket.shutdown(tcp::socket::shutdown_both, ec);
        socket.close(ec);
    }

    [[nodiscard]] std::size_t QueuedBytes() const noexcept override { return _queuedBytes; }

private:
    // Plain connections sit on the bare socket: the WebSocket layer's own
    // timers cover the handshake and idle time, so tcp_stream's timer per
    // operation would be one more timer update per frame for nothing.
    auto& RawSocket() {
        if constexpr (std::is_same_v<Stream, Socket>) return _ws.next_layer();
        else return beast::get_lowest_layer(_ws).socket();
    }

    void Accept() {
        if constexpr (!std::is_same_v<Stream, Socket>) beast::get_lowest_layer(_ws).expires_never();
        websocket::stream_base::timeout timeout{};
        timeout.handshake_timeout = _t.settings.joinTimeout;
        if (_t.settings.idleTimeout.count() > 0) {
            timeout.idle_timeout = _t.settings.idleTimeout;
            timeout.keep_alive_pings = true;
        } else {
            timeout.idle_timeout = websocket::stream_base::none();
        }
        _ws.set_option(timeout);
        _ws.read_message_max(_t.settings.maxInboundFrameBytes);
        _ws.binary(true);
        _ws.async_accept([self = this->shared_from_this()](const beast::error_code& ec) {
            if (ec) return self->Finish();
            self->_opened = true;
            beast::error_code peerError;
            const auto peer = self->RawSocket().remote_endpoint(peerError);
            if (!peerError) {
                self->remoteAddress = SourceAddress(peer);
                self->remotePeer = PeerText(peer);
            }
            self->_t.host.OnOpen(*self);
            self->Read();
        });
    }

    void Read() {
        _ws.async_read(_buffer, [self = this->shared_from_this()](const beast::error_code& ec, std::size_t) {
            self->OnRead(ec);
        });
    }

    void OnRead(const beast::error_code& ec) {
        if (ec) {
            // A peer's close, a reset or a timeout is no frame; these were frames.
            if (ec == websocket::error::message_too_big || ec == websocket::condition::protocol_violation) {
                _t.host.OnFrameRefusedByTransport(*this);
            }
            return Finish();
        }
        if (!_finished) {
            const auto data = _buffer.cdata();
            _t.host.OnFrame(*this, std::span(static_cast<const std::uint8_t*>(data.data()), data.size()));
        }
        _buffer.consume(_buffer.size());
        Read();
    }

    void Write() {
        _writing = true;
        // The frame in flight leaves the queue now and rides in the handler:
        // Finish() may clear the queue while the write is still running, and
        // the buffer must stay alive until the write completes.
        std::shared_ptr<const Bytes> frame = std::move(_queue.front());
        _queue.pop_front();
        const auto buffer = asio::buffer(*frame);
        _ws.async_write(buffer, [self = this->shared_from_this(), frame = std::move(frame)](const beast::error_code& ec,
                                                                                       std::size_t) {
            self->_writing = false;
            self->_queuedBytes -= std::min(self->_queuedBytes, frame->size());
            if (self->_finished) return;
            if (ec) {
                self->_queue.clear();
                self->_queuedBytes = 0;
                return self->Drop();
            }
            if (!self->_queue.empty()) self->Write();
            else if (self->_closeRequested) self->SendClose();
        });
    }

    void SendClose() {
        if (_closeSent || _finished) return;
        _closeSent = true;
        _ws.async_close(_closeReason, [self = this->shared_from_this()](const beast::error_code& ec) {
            // The pending read reports the end once the peer answers (or the
            // close handshake times out); a failed close ends it now.
            if (ec) self->Drop();
        });
    }

    void Finish() {
        if (_finished) return;
        _finished = true;
        _queue.clear();
        _queuedBytes = 0;
        if (_opened) _t.host.OnClosed(*this);
        Drop();
    }

    Transport _t;
    websocket::stream<Stream> _ws;
    beast::flat_buffer _buffer;
    std::deque<std::shared_ptr<const Bytes>> _queue;
    std::size_t _queuedBytes = 0;
    websocket::close_reason _closeReason;
    bool _writing = false, _opened = false, _finished = false, _closeRequested = false, _closeSent = false;
};

} // namespace

class ServerImpl {
public:
    explicit ServerImpl(ServerSettings s) : settings(std::move(s)), scheduler(io), host(settings, scheduler) {}

    ~ServerImpl() { Stop(); }

    void Start() {
        if (started) throw std::logic_error("RoomServer::Start: a server starts once");
        if (settings.tlsCertificateFile.empty() != settings.tlsPrivateKeyFile.empty()) {
            throw std::invalid_argument("RoomServer: wss needs both tlsCertificateFile and tlsPrivateKeyFile");
        }
        if (!settings.tlsCertificateFile.empty()) {
            tls.emplace(asio::ssl::context::tls_server);
            tls->set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                             asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 |
                             asio::ssl::context::no_tlsv1_1 | asio::ssl::context::single_dh_use);
            try {
                tls->use_certificate_chain_file(settings.tlsCertificateFile);
                tls->use_private_key_file(settings.tlsPrivateKeyFile, asio::ssl::context::pem);
            } catch (const std::exception& e) {
                throw std::runtime_error("RoomServer: cannot load the TLS certificate '" + settings.tlsCertificateFile +
                                         "' or key '" + settings.tlsPrivateKeyFile + "': " + e.what());
            }
        }
        beast::error_code ec;
        const auto address = asio::ip::make_address(settings.address, ec);
        if (ec) throw std::runtime_error("RoomServer: '" + settings.address + "' is not an IP address");
        const tcp::endpoint endpoint(address, settings.port);
        acceptor.open(endpoint.protocol(), ec);
        if (!ec) acceptor.set_option(asio::socket_base::reuse_address(true), ec);
        if (!ec) acceptor.bind(endpoint, ec);
        if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
        // The drain in Accept() must find an empty backlog as would_block.
        if (!ec) acceptor.non_blocking(true, ec);
        if (ec) {
            throw std::runtime_error("RoomServer: cannot listen on " + settings.address + ":" +
                                     std::to_string(settings.port) + ": " + ec.message());
        }
        port = acceptor.local_endpoint().port();
        started = true;
        host.Start();
        Accept();
        thread = std::thread([this] {
            for (;;) {
                try {
                    io.run();
                    return;
                } catch (const std::exception& e) {
                    if (settings.onFault) settings.onFault(std::string{"I/O loop: "} + e.what());
                }
            }
        });
        threadId = thread.get_id();
    }

    void Stop() {
        if (!thread.joinable()) return;
        asio::post(io, [this] {
            beast::error_code ec;
            acceptor.close(ec);
            host.Shutdown(CloseCode::ServerStopping);
            WaitForConnections(std::chrono::steady_clock::now() + std::chrono::milliseconds(500));
        });
        thread.join();
    }

    void RunOnIoThread(std::function<void()> fn) {
        if (!thread.joinable() || std::this_thread::get_id() == threadId) return fn();
        std::promise<void> done;
        asio::post(io, [&] {
            try {
                fn();
                done.set_value();
            } catch (...) {
                done.set_exception(std::current_exception());
            }
        });
        done.get_future().get();
    }

    asio::io_context io{1};
    ServerSettings settings;
    AsioScheduler scheduler;
    RoomHost host;
    std::optional<asio::ssl::context> tls;
    asio::basic_socket_acceptor<tcp, Executor> acceptor{io.get_executor()};
    std::thread thread;
    std::thread::id threadId;
    std::uint16_t port = 0;
    bool started = false;

private:
    // Gives peers a moment to answer the 4001 close frames; then shuts the
    // sockets of those that did not (a client that reads the close frame
    // then sees the end it waits for) and lets those handlers run.
    void WaitForConnections(std::chrono::steady_clock::time_point deadline, bool dropped = false) {
        const bool late = std::chrono::steady_clock::now() >= deadline;
        if (host.ConnectionCount() == 0 || (late && dropped)) return io.stop();
        if (late) {
            host.DropAll();
            dropped = true;
            deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
        }
        auto timer = std::make_shared<Timer>(io.get_executor(), std::chrono::milliseconds(2));
        timer->async_wait([this, timer, deadline, dropped](const beast::error_code&) { WaitForConnections(deadline, dropped); });
    }

    void Accept() {
        acceptor.async_accept([this](const beast::error_code& ec, Socket socket) {
            if (ec == asio::error::operation_aborted || !acceptor.is_open()) return;
            if (ec) {
                // Out of descriptors or similar: try again shortly instead of spinning.
                auto timer = std::make_shared<Timer>(io.get_executor(), std::chrono::milliseconds(50));
                timer->async_wait([this, timer](const beast::error_code& waitError) {
                    if (!waitError) Accept();
                });
                return;
            }
            StartConnection(std::move(socket));
            // One accept per turn of a busy loop (thousands of reads and
            // writes each) let the backlog overflow under a few hundred
            // connects per second: SYNs were dropped and clients waited 1 s,
            // 3 s, 7 s for the retransmit. Take some of what is already
            // waiting: with 256 a game thread took 16,000 clients' handshakes
            // and joins in 3 s ahead of the rooms' messages (p99 message to
            // patch 160-230 ms in that ramp); with 16 the accept pace follows
            // the loop's spare time, ~7-18 ms, the clients in just as soon.
            for (int i = 0; i < settings.acceptBatch && acceptor.is_open(); ++i) {
                beast::error_code more;
                Socket next = acceptor.accept(more);
                if (more) break; // would_block: the backlog is empty
                StartConnection(std::move(next));
            }
            Accept();
        });
    }

    void StartConnection(Socket socket) {
        beast::error_code ignored;
        socket.set_option(tcp::no_delay(true), ignored);
        const Transport transport{host, settings};
        if (tls) {
            std::make_shared<WsConnection<beast::ssl_stream<beast::tcp_stream>>>(transport, tcp::socket(std::move(socket)), *tls)->Run();
        } else {
            std::make_shared<WsConnection<Socket>>(transport, std::move(socket))->Run();
        }
    }

};

} // namespace Detail

RoomServer::RoomServer(ServerSettings settings) : _impl(std::make_unique<Detail::ServerImpl>(std::move(settings))) {}
RoomServer::~RoomServer() { Stop(); }

void RoomServer::Define(RoomTypeDefinition definition) {
    if (_impl->started) throw std::logic_error("RoomServer::Define: define room types before Start");
    _impl->host.Define(std::move(definition));
}

void RoomServer::Start() { _impl->Start(); }
void RoomServer::Stop() { _impl->Stop(); }
std::uint16_t RoomServer::Port() const noexcept { return _impl->port; }
bool RoomServer::IsTls() const noexcept { return _impl->tls.has_value(); }

std::string RoomServer::Endpoint() const {
    const auto& address = _impl->settings.address;
    const bool v6 = address.find(':') != std::string::npos;
    return std::string(IsTls() ? "wss://" : "ws://") + (v6 ? "[" + address + "]" : address) + ":" + std::to_string(Port());
}

ServerMetrics RoomServer::Metrics() const noexcept { return _impl->host.Metrics(); }
void RoomServer::RunOnIoThread(std::function<void()> fn) { _impl->RunOnIoThread(std::move(fn)); }

bool RoomServer::Restore(const RoomImage& image, std::string* why) {
    bool restored = false;
    _impl->RunOnIoThread([&] { restored = _impl->host.Restore(image, why); });
    return restored;
}

} // namespace Brindlecove::Rooms
