// SPDX-License-Identifier: MIT
// The WebSocket side of the room client: resolve, connect, TLS, frames in and
// out, all on one I/O context that Pump() polls on the caller's thread.
#include "rooms/client/client_io.hpp"
#include "rooms/client/room_session.hpp"
#include "rooms/protocol/close_codes.hpp"

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <deque>
#include <optional>
#include <stdexcept>

namespace Brindlecove::Rooms::Detail {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace {

// Carries a room connection over a WebSocket, plain or TLS, as a chain of asynchronous steps on
// one shared I/O context. Connect() attaches a transport to its session and queues Start(); the
// chain then goes through address lookup, TCP connect, TLS where used and the WebSocket handshake,
// after which one read stays armed and queued frames leave one at a time. Pending handlers share
// ownership of the transport, so it lives while an operation is outstanding. Failures, timeouts
// and closes end in Finish(), which tells the session once. Handlers run only while PollClientIo()
// is being called.
asio::io_context& Io() {
    // Never destroyed: handlers still queued at exit would otherwise run
    // destructors after the objects they point at are gone.
    static auto* io = new asio::io_context(1);
    // Keeps the context from running out of work. Without it, a poll() that finds nothing pending
    // would stop the context, and later polls would run no handlers until restart() was called.
    static auto* work = new asio::executor_work_guard<asio::io_context::executor_type>(io->get_executor());
    (void)work;
    return *io;
}

} // namespace

class ClientImpl {
public:
    // Prepares TLS once per client, so an unreadable certificate file throws here and not during a
    // later connect. A plain endpoint returns early and leaves tls empty, which is what Connect()
    // tests to pick the stream type.
    ClientImpl(std::string endpointText, ParsedEndpoint parsedEndpoint, ClientSettings clientSettings)
        : endpoint(std::move(endpointText)), parsed(std::move(parsedEndpoint)), settings(std::move(clientSettings)) {
        if (!parsed.tls) return;
        tls.emplace(asio::ssl::context::tls_client);
        // With these versions off, TLS 1.2 is the lowest that can be negotiated.
        tls->set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                         asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 | asio::ssl::context::no_tlsv1_1);
        tls->set_default_verify_paths();
        // The file adds to the default verify paths loaded above; it does not replace them.
        if (!settings.trustedCertificatesFile.empty()) {
            beast::error_code ec;
            tls->load_verify_file(settings.trustedCertificatesFile, ec);
            if (ec) {
                throw std::invalid_argument("Rooms::Client: cannot read trusted certificates '" +
                                            settings.trustedCertificatesFile + "': " + ec.message());
            }
        }
        tls->set_verify_mode(settings.verifyPeer ? asio::ssl::verify_peer : asio::ssl::verify_none);
    }

    std::string endpoint;
    ParsedEndpoint parsed;
    ClientSettings settings;
    std::optional<asio::ssl::context> tls;
};

namespace {

// One connection attempt and, if it succeeds, the connection itself. Stream is the layer below the
// WebSocket: a bare tcp_stream, or an ssl_stream around one. A shared_ptr must own the object
// before Start(), which calls shared_from_this().
template <class Stream>
class WsClientTransport final : public ClientTransport, public std::enable_shared_from_this<WsClientTransport<Stream>> {
public:
    template <class... Args>
    WsClientTransport(std::shared_ptr<ClientImpl> client, std::shared_ptr<RoomSession> session, Args&&... args)
        : _client(std::move(client)), _session(std::move(session)), _ws(Io().get_executor(), std::forward<Args>(args)...),
          _deadline(Io()), _resolver(Io()) {}

    void Start() {
        auto self = this->shared_from_this();
        // One deadline spans lookup, connect, both handshakes and the wait for the join answer; it
        // is not restarted between steps. JoinAnswered() or Finish() ends it.
        _deadline.expires_after(_client->settings.connectTimeout);
        _deadline.async_wait([self](const beast::error_code& ec) {
            // A cancelled timer arrives with ec set. The _finished test covers a timer that had
            // already expired, with its handler queued, when Finish() ran.
            if (ec || self->_finished) return;
            // Set before Shut(), so that the operations Shut() aborts report "timed out" through
            // Why() and not the abort error.
            self->_timedOut = true;
            self->Shut();
        });
        const auto& endpoint = _client->parsed;
        beast::error_code ec;
        const auto address = asio::ip::make_address(endpoint.host, ec);
        if (!ec) {
            // A literal address needs no resolver (whose lookups run on a thread of Asio's own).
            return ConnectTo(std::vector<tcp::endpoint>{tcp::endpoint(address, endpoint.port)});
        }
        _resolver.async_resolve(endpoint.host, std::to_string(endpoint.port),
            [self](const beast::error_code& error, tcp::resolver::results_type results) {
                if (error) return self->Finish(CloseCode::Abnormal, "cannot resolve " + self->_client->parsed.host + ": " + error.message());
                std::vector<tcp::endpoint> endpoints;
                for (const auto& entry : results) endpoints.push_back(entry.endpoint());
                self->ConnectTo(std::move(endpoints));
            });
    }

    // Frames written before the connection opens wait in the queue and go out after the handshake.
    // Once a close was requested or the connection has ended, a frame is dropped without notice.
    void Write(Bytes frame) override {
        if (_finished || _closeRequested) return;
        _queue.push_back(std::move(frame));
        if (_opened && !_writing) WriteNext();
    }

    // Only the first call counts. Before opening there is no peer to send a close frame to, so the
    // socket is shut and the session sees Abnormal, not the code given here. If a write is
    // running, its completion sends the close after the queue has drained.
    void Close(int code, std::string_view reason) override {
        if (_finished || _closeRequested) return;
        _closeRequested = true;
        _closeReason.code = static_cast<std::uint16_t>(code);
        // A control frame holds at most 125 bytes, 2 of them the code, which leaves 123 for the
        // reason; 120 stays inside that.
        _closeReason.reason.assign(reason.data(), std::min<std::size_t>(reason.size(), 120));
        if (!_opened) return Shut();
        if (!_writing) SendClose();
    }

    void JoinAnswered() override { _deadline.cancel(); }

private:
    void ConnectTo(std::vector<tcp::endpoint> endpoints) {
        // The lookup's handler can still arrive after Finish() has run; it must not open a new
        // connection.
        if (_finished) return;
        auto self = this->shared_from_this();
        beast::get_lowest_layer(_ws).async_connect(endpoints,
            [self](const beast::error_code& ec, const tcp::endpoint&) {
                if (ec) return self->Finish(CloseCode::Abnormal, "cannot connect to " + self->HostPort() + ": " + self->Why(ec));
                beast::error_code ignored;
                beast::get_lowest_layer(self->_ws).socket().set_option(tcp::no_delay(true), ignored);
                self->Secure();
            });
    }

    void Secure() {
        if constexpr (std::is_same_v<Stream, beast::tcp_stream>) {
            Handshake();
        } else {
            const auto& host = _client->parsed.host;
            beast::error_code ec;
            asio::ip::make_address(host, ec);
            auto* ssl = _ws.next_layer().native_handle();
            // SNI names hosts only (RFC 6066 3); an address is checked against the certificate's IP entries.
            if (ec && !SSL_set_tlsext_host_name(ssl, host.c_str())) {
                return Finish(CloseCode::Abnormal, "TLS: cannot set the server name " + host);
            }
            if (_client->settings.verifyPeer) _ws.next_layer().set_verify_callback(asio::ssl::host_name_verification(host));
            _ws.next_layer().async_handshake(asio::ssl::stream_base::client,
                [self = this->shared_from_this()](const beast::error_code& error) {
                    if (error) return self->Finish(CloseCode::Abnormal, "TLS handshake with " + self->HostPort() + " failed: " + self->Why(error));
                    self->Handshake();
                });
        }
    }

    void Handshake() {
        const auto& settings = _client->settings;
        websocket::stream_base::timeout timeout{};
        timeout.handshake_timeout = settings.connectTimeout;
        timeout.idle_timeout = settings.idleTimeout;
        // Pings keep a quiet but responsive connection from reaching idleTimeout, so the timeout
        // hits peers that have stopped answering.
        timeout.keep_alive_pings = true;
        _ws.set_option(timeout);
        _ws.read_message_max(settings.maxInboundFrameBytes);
        _ws.binary(true);
        _ws.async_handshake(HostPort(), _client->parsed.target, [self = this->shared_from_this()](const beast::error_code& ec) {
            if (ec) return self->Finish(CloseCode::Abnormal, "WebSocket handshake with " + self->HostPort() + " failed: " + self->Why(ec));
            // From here on Shut() relies on the armed read to report the end, so Read() must
            // follow. The queue is started before OnOpen(), so frames queued earlier stay ahead of
            // those the session writes from there.
            self->_opened = true;
            self->Read();
            if (!self->_queue.empty()) self->WriteNext();
            if (auto session = self->_session) session->OnOpen();
        });
    }

    void Read() {
        _ws.async_read(_buffer, [self = this->shared_from_this()](const beast::error_code& ec, std::size_t) {
            if (ec) {
                const auto& reason = self->_ws.reason();
                // A close frame that arrived counts even when the TCP teardown
                // after it fails (a server that shut its socket first, then
                // answers our close reply with a reset).
                if (ec == websocket::error::closed || reason.code != websocket::close_code::none) {
                    // 1005: a close frame without a code (RFC 6455 7.1.5).
                    const int code = reason.code == websocket::close_code::none ? 1005 : static_cast<int>(reason.code);
                    // A server that closes with 4000 and then resets the socket is reported as
                    // 4000. Taken as 1006, it would pass IsTransportCloseCode() and look worth a
                    // reconnection.
                    return self->Finish(code, std::string(reason.reason.data(), reason.reason.size()));
                }
                // Every other end (EOF, reset, TLS truncation, timeout) is a transport loss.
                return self->Finish(CloseCode::Abnormal, self->Why(ec));
            }
            const auto data = self->_buffer.cdata();
            const auto* begin = static_cast<const std::uint8_t*>(data.data());
            // The frame is copied out and the buffer emptied before the next Read(), which fills
            // the same buffer.
            Bytes frame(begin, begin + data.size());
            self->_buffer.consume(self->_buffer.size());
            // Armed before the frame is handled, so a handler that throws out
            // of Pump() leaves the connection reading.
            self->Read();
            // The local copy keeps the session alive through the call, even if Finish() lets go of
            // _session meanwhile.
            if (auto session = self->_session) session->OnFrame(frame);
        });
    }

    void WriteNext() {
        _writing = true;
        // The stream allows one write at a time, which _writing enforces. The frame stays at the
        // front of the queue until completion because the operation only borrows its bytes; a
        // deque's push_back() does not move existing elements.
        _ws.async_write(asio::buffer(_queue.front()), [self = this->shared_from_this()](const beast::error_code& ec, std::size_t) {
            self->_writing = false;
            // Finish() may have emptied the queue while this write was pending.
            if (!self->_queue.empty()) self->_queue.pop_front();
            // Finish() is not called here: closing the socket makes the armed read fail, and that
            // path can still report a close frame that has arrived.
            if (ec) return self->Shut();
            if (!self->_queue.empty()) self->WriteNext();
            else if (self->_closeRequested) self->SendClose();
        });
    }

    void SendClose() {
        if (_closeSent || _finished) return;
        _closeSent = true;
        // Success needs no action, since the armed read sees the end of the connection and calls
        // Finish().
        _ws.async_close(_closeReason, [self = this->shared_from_this()](const beast::error_code& ec) {
            if (ec) self->Shut();
        });
    }

    void Shut() {
        beast::error_code ec;
        _resolver.cancel();
        auto& socket = beast::get_lowest_layer(_ws).socket();
        socket.shutdown(tcp::socket::shutdown_both, ec);
        socket.close(ec);
        if (!_opened) {
            // Nothing is reading yet to report the end.
            auto self = this->shared_from_this();
            // Posted, not called, so that OnClosed() never runs inside the caller's Close(). An
            // aborted connect or handshake may reach Finish() first; the later call then does
            // nothing.
            asio::post(Io(), [self] { self->Finish(CloseCode::Abnormal, self->_timedOut ? "timed out" : "closed before opening"); });
        }
    }

    // The single exit. The first caller decides the code and reason, and later calls return at
    // once.
    void Finish(int code, std::string reason) {
        if (_finished) return;
        _finished = true;
        _deadline.cancel();
        _queue.clear();
        // With a connectTimeout of 5000, a lost connect reads "timed out after 5000 ms (cannot
        // connect to host:443: timed out)". A real close code keeps its own reason.
        if (_timedOut && code == CloseCode::Abnormal) reason = "timed out after " + std::to_string(_client->settings.connectTimeout.count()) + " ms (" + reason + ")";
        beast::error_code ec;
        beast::get_lowest_layer(_ws).socket().close(ec);
        // Taking _session out first drops the transport's reference to the session and makes a
        // second OnClosed() impossible.
        if (auto session = std::exchange(_session, nullptr)) session->OnClosed(code, std::move(reason));
    }

    // An IPv6 literal needs brackets to keep its colons apart from the port: "::1" with port 443
    // gives "[::1]:443". The result also serves as the host in the WebSocket handshake.
    [[nodiscard]] std::string HostPort() const {
        const auto& p = _client->parsed;
        const bool v6 = p.host.find(':') != std::string::npos;
        return (v6 ? "[" + p.host + "]" : p.host) + ":" + std::to_string(p.port);
    }

    [[nodiscard]] std::string Why(const beast::error_code& ec) const { return _timedOut ? "timed out" : ec.message(); }

    std::shared_ptr<ClientImpl> _client;
    std::shared_ptr<RoomSession> _session;
    websocket::stream<Stream> _ws;
    asio::steady_timer _deadline;
    tcp::resolver _resolver;
    beast::flat_buffer _buffer;
    std::deque<Bytes> _queue;
    websocket::close_reason _closeReason;
    // Apart from _writing, these flags go from false to true once and are never reset, so a
    // transport cannot be reused.
    bool _opened = false, _writing = false, _finished = false, _closeRequested = false, _closeSent = false, _timedOut = false;
};

} // namespace

std::shared_ptr<ClientImpl> MakeClientImpl(std::string endpoint, ParsedEndpoint parsed, ClientSettings settings) {
    return std::make_shared<ClientImpl>(std::move(endpoint), std::move(parsed), std::move(settings));
}

const std::string& EndpointOf(const ClientImpl& client) noexcept { return client.endpoint; }

// The transport is attached before Start() is queued, so the session already has it when the first
// event arrives.
void Connect(const std::shared_ptr<ClientImpl>& client, const std::shared_ptr<RoomSession>& session) {
    if (client->tls) {
        auto transport = std::make_shared<WsClientTransport<beast::ssl_stream<beast::tcp_stream>>>(client, session, *client->tls);
        session->Attach(transport);
        // Started from the loop so that no outcome can reach the caller inside this call.
        asio::post(Io(), [transport] { transport->Start(); });
    } else {
        auto transport = std::make_shared<WsClientTransport<beast::tcp_stream>>(client, session);
        session->Attach(transport);
        asio::post(Io(), [transport] { transport->Start(); });
    }
}

// Runs the handlers that are ready, without waiting, and returns how many ran. An exception thrown
// by a handler passes through to the caller.
std::size_t PollClientIo() { return Io().poll(); }

} // namespace Brindlecove::Rooms::Detail
