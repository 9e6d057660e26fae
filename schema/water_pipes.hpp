// SPDX-License-Identifier: MIT
#pragma once

#include "rooms/records/record_of.hpp"

#include <cstdint>
#include <memory>
#include <tuple>
#include <utility>

namespace Brindlecove::Schema {

// A water sender of the unused pipes record.
class WaterPipesSender final : public Rooms::RecordOf<WaterPipesSender> {
private:
    // The base gets this class as its template argument and needs friendship to reach the private
    // Fields().
    friend Rooms::RecordOf<WaterPipesSender>;
    // Ties each field's name to its storage and its change event. A new field needs an entry here
    // besides its member and accessors. Take care with the pairs: index and owner are both Text,
    // so swapping their events would still compile.
    static constexpr auto Fields() {
        return std::tuple{
            Rooms::Field{"index", &WaterPipesSender::_index, &WaterPipesSender::indexChange},
            Rooms::Field{"sending", &WaterPipesSender::_sending, &WaterPipesSender::sendingChange},
            Rooms::Field{"owner", &WaterPipesSender::_owner, &WaterPipesSender::ownerChange},
        };
    }

    // The accessors name these by member pointer and go through the base's Get and Set rather than
    // touching them directly.
    Rooms::Text _index;
    bool _sending = false;
    Rooms::Text _owner;

public:
    [[nodiscard]] const Rooms::Text& index() const noexcept { return Get<&WaterPipesSender::_index>(); }
    [[nodiscard]] bool sending() const noexcept { return Get<&WaterPipesSender::_sending>(); }
    [[nodiscard]] const Rooms::Text& owner() const noexcept { return Get<&WaterPipesSender::_owner>(); }

    // The handler is moved on to the base, and immediate is passed through unchanged; it is true
    // unless the caller says otherwise.
    Rooms::UnsubscribeAction OnIndexChange(Rooms::ChangeHandler<Rooms::Text> handler, bool immediate = true) {
        return Subscribe<&WaterPipesSender::_index>(std::move(handler), immediate);
    }
    Rooms::UnsubscribeAction OnSendingChange(Rooms::ChangeHandler<bool> handler, bool immediate = true) {
        return Subscribe<&WaterPipesSender::_sending>(std::move(handler), immediate);
    }
    Rooms::UnsubscribeAction OnOwnerChange(Rooms::ChangeHandler<Rooms::Text> handler, bool immediate = true) {
        return Subscribe<&WaterPipesSender::_owner>(std::move(handler), immediate);
    }

    // Public, unlike the values. Each event's type must match the value it is paired with in
    // Fields().
    Rooms::FieldEvent<Rooms::Text> indexChange;
    Rooms::FieldEvent<bool> sendingChange;
    Rooms::FieldEvent<Rooms::Text> ownerChange;

    // Server side only: a client's tree changes through patches alone.
    void SetIndex(Rooms::Text value) { Set<&WaterPipesSender::_index>(std::move(value)); }
    void SetSending(bool value) { Set<&WaterPipesSender::_sending>(value); }
    void SetOwner(Rooms::Text value) { Set<&WaterPipesSender::_owner>(std::move(value)); }
};

// Reachable from no field of GameState; kept for the two messages it goes with.
class WaterPipes final : public Rooms::RecordOf<WaterPipes> {
private:
    friend Rooms::RecordOf<WaterPipes>;
    // Both fields are listed alike but read differently: solved through Get, senders through
    // Child.
    static constexpr auto Fields() {
        return std::tuple{
            Rooms::Field{"solved", &WaterPipes::_solved, &WaterPipes::solvedChange},
            Rooms::Field{"senders", &WaterPipes::_senders, &WaterPipes::sendersChange},
        };
    }

    bool _solved = false;
    // Held by value, so the map lives as long as this record. It has no setter here; its entries
    // are reached through senders().
    Rooms::MapOf<WaterPipesSender> _senders;

public:
    [[nodiscard]] bool solved() const noexcept { return Get<&WaterPipes::_solved>(); }
    // The method is const but the reference is not, so a caller holding a const WaterPipes can
    // still change the map.
    [[nodiscard]] Rooms::MapOf<WaterPipesSender>& senders() const noexcept { return Child<&WaterPipes::_senders>(); }

    Rooms::UnsubscribeAction OnSolvedChange(Rooms::ChangeHandler<bool> handler, bool immediate = true) {
        return Subscribe<&WaterPipes::_solved>(std::move(handler), immediate);
    }
    // The handler receives a pointer to the map, not a copy of it. Each sender in the map has
    // change events of its own.
    Rooms::UnsubscribeAction OnSendersChange(Rooms::ChangeHandler<Rooms::MapOf<WaterPipesSender>*> handler, bool immediate = true) {
        return Subscribe<&WaterPipes::_senders>(std::move(handler), immediate);
    }

    Rooms::FieldEvent<bool> solvedChange;
    Rooms::FieldEvent<Rooms::MapOf<WaterPipesSender>*> sendersChange;

    // Server side only: a client's tree changes through patches alone.
    void SetSolved(bool value) { Set<&WaterPipes::_solved>(value); }
};

} // namespace Brindlecove::Schema

extern template class Brindlecove::Rooms::RecordOf<Brindlecove::Schema::WaterPipesSender>;
extern template class Brindlecove::Rooms::RecordOf<Brindlecove::Schema::WaterPipes>;
