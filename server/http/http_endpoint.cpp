// SPDX-License-Identifier: MIT
#include "server/http/http_endpoint.hpp"

#include "server/core/log.hpp"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <chrono>
#include <map>
#include <mutex>
#include <thread>

namespace Brindlecove::Server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

// Serves plain HTTP/1.1 on one background thread and offers a small blocking client for the same
// kind of server. Start binds, queues the first accept and only then launches the thread; from
// there each accepted socket gets a Session that reads one request, passes it to Route, writes one
// reply and shuts down. Sessions reach the callbacks and the route table through a plain reference
// to Impl, so these are filled in before Start and stay put until Stop has joined the thread.
// HttpRequest uses none of this state and runs entirely on the caller's thread.
constexpr std::size_t MaxBodyBytes = 8 * 1024;
// Set once per Session in Read and not renewed for the reply, so reading the request and writing
// the answer share the same five seconds.
constexpr auto RequestTimeout = std::chrono::seconds(5);

} // namespace

// Sessions and the thread hold raw pointers or references to this object, which therefore lives on
// the heap at a fixed address. io is declared before acceptor so that it is destroyed after it; an
// acceptor must not outlive its io_context.
struct HttpEndpoint::Impl {
    std::string address;
    std::uint16_t port;
    Logger& log;
    asio::io_context io{1};
    std::unique_ptr<tcp::acceptor> acceptor;
    std::thread thread;
    std::mutex mutex;
    std::function<std::string()> metrics;
    std::function<bool()> healthy;
    std::map<std::pair<std::string, std::string>, Handler> routes;
    bool running = false;

    Impl(std::string a, std::uint16_t p, Logger& l) : address(std::move(a)), port(p), log(l) {}

    // The two built-in paths are tested first, so a route added for GET /healthz or GET /metrics
    // is not reached. A known path with another method is answered 404 like an unknown one.
    HttpReply Route(const http::request<http::string_body>& request)
    {
        const std::string_view target(request.target().data(), request.target().size());
        // Without a '?' find returns npos and substr keeps the whole target; "/metrics?x=1"
        // becomes "/metrics".
        const std::string_view path = target.substr(0, target.find('?'));
        const std::string method(request.method_string());
        if (method == "GET" && path == "/healthz") {
            // With no health callback set, the endpoint reports healthy as long as it can answer
            // at all.
            const bool ok = !healthy || healthy();
            return ok ? HttpReply{200, "text/plain; charset=utf-8", "ok\n"}
                      : HttpReply{503, "text/plain; charset=utf-8", "unhealthy\n"};
        }
        if (method == "GET" && path == "/metrics") {
            return {200, "text/plain; version=0.0.4; charset=utf-8", metrics ? metrics() : std::string()};
        }
        const auto it = routes.find({method, std::string(path)});
        if (it == routes.end()) return {404, "text/plain; charset=utf-8", "not found\n"};
        // The view points into this call's locals and the parsed request, so a handler must copy
        // whatever it keeps. Header names match without regard to case, and an absent header gives
        // an empty view, the same as a header with no value.
        HttpRequestView view{method, path, request.body(), [&request](std::string_view name) {
                                 const auto field = request.find(beast::string_view(name.data(), name.size()));
                                 if (field == request.end()) return std::string_view();
                                 return std::string_view(field->value().data(), field->value().size());
                             }};
        return it->second(view);
    }

    // Each pending read or write holds a shared_ptr to the Session, which keeps the stream, buffer
    // and response alive until the operation completes. When the last handler is gone the Session
    // is destroyed and its socket closes.
    struct Session : std::enable_shared_from_this<Session> {
        Impl& owner;
        beast::tcp_stream stream;
        beast::flat_buffer buffer;
        std::optional<http::request_parser<http::string_body>> parser;
        http::response<http::string_body> response;

        Session(Impl& o, tcp::socket socket) : owner(o), stream(std::move(socket)) {}

        void Read()
        {
            // A Beast parser handles a single message and cannot be reused, hence the optional
            // that is filled anew. The limits have to be set before the read begins.
            parser.emplace();
            parser->body_limit(MaxBodyBytes);
            parser->header_limit(8 * 1024);
            stream.expires_after(RequestTimeout);
            http::async_read(stream, buffer, *parser,
                             [self = shared_from_this()](beast::error_code ec, std::size_t) { self->OnRead(ec); });
        }

        void OnRead(beast::error_code ec)
        {
            // A timeout, a malformed request and a body over the limit all end here: the
            // connection is shut down without a reply. The shutdown's own result overwrites ec,
            // which is no longer needed.
            if (ec) {
                stream.socket().shutdown(tcp::socket::shutdown_both, ec);
                return;
            }
            const auto& request = parser->get();
            const HttpReply reply = owner.Route(request);
            response = {};
            response.version(request.version());
            response.result(static_cast<http::status>(reply.status));
            response.set(http::field::content_type, reply.contentType);
            response.set(http::field::cache_control, "no-store");
            // One request per connection: the reply announces the close, and the write handler
            // then shuts the socket down.
            response.keep_alive(false);
            response.body() = reply.body;
            // Sets Content-Length from the body, so it must follow the body assignment.
            response.prepare_payload();
            // async_write only refers to the response, which is why it is a member and not a local
            // of OnRead.
            http::async_write(stream, response, [self = shared_from_this()](beast::error_code, std::size_t) {
                beast::error_code ignored;
                self->stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
            });
        }
    };

    void Accept()
    {
        // Each socket gets its own strand, so a stream's timer and its I/O handlers do not run at
        // the same time.
        acceptor->async_accept(asio::make_strand(io), [this](beast::error_code ec, tcp::socket socket) {
            if (ec) {
                // Closing the acceptor aborts the pending accept; that is the one error that ends
                // the loop.
                if (ec != asio::error::operation_aborted) Accept();
                return;
            }
            std::make_shared<Session>(*this, std::move(socket))->Read();
            Accept();
        });
    }
};

HttpEndpoint::HttpEndpoint(std::string address, std::uint16_t port, Logger& log)
    : _impl(std::make_unique<Impl>(std::move(address), port, log))
{
}

HttpEndpoint::~HttpEndpoint() { Stop(); }

// These setters take no lock while the endpoint's thread reads the same members, so call them
// before Start.
void HttpEndpoint::SetMetrics(std::function<std::string()> render) { _impl->metrics = std::move(render); }
void HttpEndpoint::SetHealth(std::function<bool()> healthy) { _impl->healthy = std::move(healthy); }
void HttpEndpoint::AddRoute(std::string method, std::string path, Handler handler)
{
    // The same method and path added twice keeps the later handler. The path must be given without
    // a query, because Route strips it before the lookup, and the method must match exactly, as in
    // "GET".
    _impl->routes[{std::move(method), std::move(path)}] = std::move(handler);
}

void HttpEndpoint::Start()
{
    if (_impl->running) return;
    beast::error_code ec;
    const auto address = asio::ip::make_address(_impl->address, ec);
    if (ec) throw std::runtime_error("HTTP endpoint: \"" + _impl->address + "\" is not an IP address");
    _impl->acceptor = std::make_unique<tcp::acceptor>(_impl->io);
    const tcp::endpoint endpoint(address, _impl->port);
    _impl->acceptor->open(endpoint.protocol(), ec);
    // Each step runs only if the previous ones succeeded, so ec still holds the first failure when
    // the message is built. reuse_address has to be set before bind to have an effect.
    if (!ec) _impl->acceptor->set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) _impl->acceptor->bind(endpoint, ec);
    if (!ec) _impl->acceptor->listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
        throw std::runtime_error("HTTP endpoint: cannot listen on " + _impl->address + ":" +
                                 std::to_string(_impl->port) + ": " + ec.message() +
                                 " (choose another --metrics-port)");
    }
    // With port 0 the system picks a free port; reading it back lets Port() and the log show the
    // real one.
    _impl->port = _impl->acceptor->local_endpoint().port();
    _impl->running = true;
    // io.run() returns at once when there is no work, so the first accept must be queued before
    // the thread starts.
    _impl->Accept();
    _impl->thread = std::thread([impl = _impl.get()] { impl->io.run(); });
    _impl->log.Info("http.listening", {{"address", _impl->address}, {"port", static_cast<unsigned>(_impl->port)}});
}

void HttpEndpoint::Stop()
{
    if (!_impl || !_impl->running) return;
    // Posted so that the acceptor is closed on the thread that uses it. Stopping io drops
    // unfinished sessions instead of waiting for them, and the join means no callback runs after
    // Stop returns. Stop must therefore not be called from a handler, which would join its own
    // thread.
    asio::post(_impl->io, [impl = _impl.get()] {
        beast::error_code ignored;
        impl->acceptor->close(ignored);
        impl->io.stop();
    });
    if (_impl->thread.joinable()) _impl->thread.join();
    _impl->running = false;
}

std::uint16_t HttpEndpoint::Port() const noexcept { return _impl->port; }

// Any HTTP answer, a 404 or 503 included, is returned with its status and body; only an exception,
// such as a failed resolve, connect or read, leads to status 0.
HttpClientReply HttpRequest(std::string_view host, std::uint16_t port, std::string_view method,
                            std::string_view target, std::string_view body, std::string_view extraHeaderName,
                            std::string_view extraHeaderValue)
{
    HttpClientReply reply;
    try {
        asio::io_context io;
        tcp::resolver resolver(io);
        beast::tcp_stream stream(io);
        stream.expires_after(RequestTimeout);
        stream.connect(resolver.resolve(std::string(host), std::to_string(port)));
        http::request<http::string_body> request(http::string_to_verb(beast::string_view(method.data(), method.size())),
                                                 beast::string_view(target.data(), target.size()), 11);
        request.set(http::field::host, std::string(host));
        if (!extraHeaderName.empty()) {
            request.set(beast::string_view(extraHeaderName.data(), extraHeaderName.size()),
                        beast::string_view(extraHeaderValue.data(), extraHeaderValue.size()));
        }
        request.body() = std::string(body);
        // Works out the length headers from the body, so the body must be set first.
        request.prepare_payload();
        http::write(stream, request);
        beast::flat_buffer buffer;
        http::response<http::string_body> response;
        http::read(stream, buffer, response);
        reply.status = static_cast<int>(response.result_int());
        reply.body = std::move(response.body());
        // The reply is complete by now, so a failing shutdown must not turn it into status 0.
        beast::error_code ignored;
        stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
    } catch (const std::exception&) {
        reply.status = 0;
    }
    return reply;
}

} // namespace Brindlecove::Server
