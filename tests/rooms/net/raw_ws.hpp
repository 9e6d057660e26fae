// SPDX-License-Identifier: MIT
#pragma once

// A bare RFC 6455 client over a blocking POSIX socket, so tests can send what
// no well-behaved client would: garbage, oversized frames, frames out of turn.
#include "rooms/core/sync_root.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Brindlecove::Rooms::Testing {

// Connects to a server on the loopback address, performs the WebSocket upgrade inside the
// constructor, then trades frames with blocking calls on the one socket it owns. Outgoing bytes,
// framed by Send or passed through by SendRaw, end in SendAll; Read takes the wire apart through
// RecvAll, and ReadUntilClose loops over Read. Nothing here throws on a network failure: a failed
// handshake shows as IsOpen() being false, and a lost or silent connection as a frame with opcode
// -1. Check IsOpen() before the first frame.
class RawWebSocket {
public:
    struct Frame {
        int opcode = -1; // -1: the connection ended without a frame
        Bytes payload;
        // Close codes travel high byte first: 0x03 0xea gives 3 * 256 + 234 = 1002. The opcode is
        // not looked at, so this means something only for a close frame.
        [[nodiscard]] int CloseCode() const { return payload.size() >= 2 ? (payload[0] << 8) | payload[1] : -1; }
    };

    explicit RawWebSocket(std::uint16_t port) {
        _fd = ::socket(AF_INET, SOCK_STREAM, 0);
        // Five seconds for each recv, so a server that stays silent ends a Read with opcode -1
        // instead of hanging the test.
        timeval timeout{5, 0};
        ::setsockopt(_fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        int one = 1;
        ::setsockopt(_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(port);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Returning early leaves _open false; the destructor still closes the descriptor.
        if (::connect(_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return;
        const std::string request =
            "GET / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
            "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
            "Sec-WebSocket-Version: 13\r\n\r\n";
        SendAll(reinterpret_cast<const std::uint8_t*>(request.data()), request.size());
        // Read one byte at a time up to the blank line, so a frame that follows the response at
        // once stays in the socket for Read.
        std::string response;
        char c;
        while (response.find("\r\n\r\n") == std::string::npos && ::recv(_fd, &c, 1, 0) == 1) response.push_back(c);
        _open = response.starts_with("HTTP/1.1 101");
    }
    ~RawWebSocket() { if (_fd >= 0) ::close(_fd); }
    RawWebSocket(const RawWebSocket&) = delete;
    RawWebSocket& operator=(const RawWebSocket&) = delete;

    [[nodiscard]] bool IsOpen() const { return _open; }

    // One masked frame (clients must mask, RFC 6455 5.3).
    void Send(const Bytes& payload, int opcode = 2) {
        Bytes frame{static_cast<std::uint8_t>(0x80 | opcode)};
        const auto n = payload.size();
        if (n < 126) {
            frame.push_back(static_cast<std::uint8_t>(0x80 | n));
        } else if (n <= 0xffff) {
            frame.push_back(0x80 | 126);
            frame.push_back(static_cast<std::uint8_t>(n >> 8));
            frame.push_back(static_cast<std::uint8_t>(n));
        } else {
            // 127 announces a 64-bit length, written high byte first: 70000 goes out as 00 00 00
            // 00 00 01 11 70.
            frame.push_back(0x80 | 127);
            for (int i = 7; i >= 0; --i) frame.push_back(static_cast<std::uint8_t>(n >> (8 * i)));
        }
        const std::uint8_t mask[4] = {0x12, 0x34, 0x56, 0x78};
        frame.insert(frame.end(), mask, mask + 4);
        for (std::size_t i = 0; i < n; ++i) frame.push_back(payload[i] ^ mask[i % 4]);
        SendAll(frame.data(), frame.size());
    }

    // Bytes as they are, for frames that break RFC 6455 (unmasked, RSV bits).
    void SendRaw(const Bytes& wire) { SendAll(wire.data(), wire.size()); }

    // The next data or close frame (pings are answered and skipped).
    Frame Read() {
        for (;;) {
            std::uint8_t head[2];
            if (!RecvAll(head, 2)) return {};
            const int opcode = head[0] & 0x0f;
            std::uint64_t n = head[1] & 0x7f;
            if (n == 126 || n == 127) {
                std::uint8_t ext[8];
                const int bytes = n == 126 ? 2 : 8;
                if (!RecvAll(ext, bytes)) return {};
                n = 0;
                // Shifts in one byte at a time, high byte first: 0x01 0x2c becomes 300.
                for (int i = 0; i < bytes; ++i) n = (n << 8) | ext[i];
            }
            Frame frame{opcode, Bytes(n)};
            if (n > 0 && !RecvAll(frame.payload.data(), n)) return {};
            if (opcode == 9) {
                // A pong must carry the ping's payload back.
                Send(frame.payload, 10);
                continue;
            }
            return frame;
        }
    }

    // Reads until a close frame or the end; skips data frames.
    Frame ReadUntilClose() {
        for (;;) {
            auto frame = Read();
            if (frame.opcode == 8 || frame.opcode == -1) return frame;
        }
    }

private:
    void SendAll(const std::uint8_t* data, std::size_t n) {
        while (n > 0) {
            const auto sent = ::send(_fd, data, n, MSG_NOSIGNAL);
            // A failed send is dropped silently; the caller learns of it from the next Read.
            if (sent <= 0) return;
            data += sent;
            n -= static_cast<std::size_t>(sent);
        }
    }
    bool RecvAll(std::uint8_t* data, std::size_t n) {
        while (n > 0) {
            const auto got = ::recv(_fd, data, n, 0);
            if (got <= 0) return false;
            data += got;
            n -= static_cast<std::size_t>(got);
        }
        return true;
    }

    int _fd = -1;
    bool _open = false;
};

} // namespace Brindlecove::Rooms::Testing
