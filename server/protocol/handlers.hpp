// SPDX-License-Identifier: MIT
#pragma once

#include "rooms/protocol/payload.hpp"
#include "schema/messages/message.hpp"

#include <cassert>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>

namespace Brindlecove::Server {

// A room type's handlers by message type: each rules module registers the
// messages it applies, and the room dispatches an accepted message by its
// name. The payload reaches a handler decoded into the message's struct.
template <class Context>
class Handlers {
public:
    enum class Result : std::uint8_t {
        Handled,
        Ignored, // registered as known but with no effect here
        Unknown, // no module registered it
    };

    template <class M, class F>
    void On(F handler)
    {
        Add(M::Name, [handler = std::move(handler)](Context& context, const Rooms::Payload& payload) {
            const auto message = Schema::Messages::Decode<M>(payload);
            // The table checked every member before dispatch; a miss is ours.
            assert(message && "a payload the table accepted decodes");
            if (message) handler(context, *message);
        });
    }

    // Accepted and applied nowhere: the message is part of the protocol but
    // changes nothing in this room.
    template <class M>
    void Ignore()
    {
        Add(M::Name, Handler{});
    }

    Result Dispatch(Context& context, std::string_view name, const Rooms::Payload& payload) const
    {
        const auto it = _handlers.find(name);
        if (it == _handlers.end()) return Result::Unknown;
        if (!it->second) return Result::Ignored;
        it->second(context, payload);
        return Result::Handled;
    }

    [[nodiscard]] bool Knows(std::string_view name) const noexcept { return _handlers.contains(name); }

private:
    using Handler = std::function<void(Context&, const Rooms::Payload&)>;

    void Add(std::string_view name, Handler handler)
    {
        if (!_handlers.emplace(name, std::move(handler)).second) {
            throw std::logic_error("message " + std::string(name) +
                                   " has two handlers: register it in one rules module only");
        }
    }

    // The keys view the messages' own static names.
    std::unordered_map<std::string_view, Handler> _handlers;
};

} // namespace Brindlecove::Server
