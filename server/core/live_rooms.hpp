// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace Brindlecove::Server {

// A room that the process can close on purpose (shutdown).
class ClosableRoom {
public:
    virtual void CloseAll(std::uint16_t code, std::string_view reason) = 0;
    [[nodiscard]] virtual const std::string& Id() const noexcept = 0;
    // The whole state as a joiner would get it (diagnostics and tests).
    [[nodiscard]] virtual std::vector<std::uint8_t> EncodeState() const = 0;

protected:
    ~ClosableRoom() = default;
};

// The rooms alive in one room host. Touched only on that host's I/O thread.
class LiveRooms {
public:
    void Add(ClosableRoom& room) { _rooms.insert(&room); }
    void Remove(ClosableRoom& room) noexcept { _rooms.erase(&room); }
    [[nodiscard]] std::vector<ClosableRoom*> Snapshot() const { return {_rooms.begin(), _rooms.end()}; }
    [[nodiscard]] std::size_t Count() const noexcept { return _rooms.size(); }

private:
    std::unordered_set<ClosableRoom*> _rooms;
};

} // namespace Brindlecove::Server
