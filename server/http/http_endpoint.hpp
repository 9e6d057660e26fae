// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace Brindlecove::Server {

class Logger;

struct HttpReply {
    int status = 200;
    std::string contentType = "text/plain; charset=utf-8";
    std::string body;
};

struct HttpRequestView {
    std::string_view method; // "GET", "POST"
    std::string_view path;   // without the query
    std::string_view body;
    std::function<std::string_view(std::string_view header)> header;
};

// A small HTTP/1.1 server on its own thread: GET /healthz and GET /metrics,
// plus any routes added before Start. Requests are bounded (8 KiB body, 5 s
// per request) so a slow or hostile peer cannot hold it.
class HttpEndpoint {
public:
    using Handler = std::function<HttpReply(const HttpRequestView& request)>;

    HttpEndpoint(std::string address, std::uint16_t port, Logger& log);
    ~HttpEndpoint(); // Stop()
    HttpEndpoint(const HttpEndpoint&) = delete;
    HttpEndpoint& operator=(const HttpEndpoint&) = delete;

    // Called on the endpoint's thread; must be thread-safe.
    void SetMetrics(std::function<std::string()> render);
    void SetHealth(std::function<bool()> healthy);
    void AddRoute(std::string method, std::string path, Handler handler);

    // Throws std::runtime_error when the address cannot be bound.
    void Start();
    void Stop();
    [[nodiscard]] std::uint16_t Port() const noexcept;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

// A blocking request to a loopback or LAN HTTP server; nullopt-like status 0
// on any failure. For tests and for game servers registering with a
// matchmaker in another process.
struct HttpClientReply {
    int status = 0;
    std::string body;
};
[[nodiscard]] HttpClientReply HttpRequest(std::string_view host, std::uint16_t port, std::string_view method,
                                          std::string_view target, std::string_view body = {},
                                          std::string_view extraHeaderName = {},
                                          std::string_view extraHeaderValue = {});

} // namespace Brindlecove::Server
