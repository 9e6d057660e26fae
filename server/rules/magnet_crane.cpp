// SPDX-License-Identifier: MIT
#include "server/rules/magnet_crane.hpp"

#include "schema/game_state.hpp"
#include "schema/level1_devices.hpp"
#include "schema/messages/game_messages.hpp"

namespace Brindlecove::Server::Rules {

// Copies the crane's inputs from messages into the shared state and marks the puzzle solved when a
// client says so. Neither the axes nor the switch depend on the solved flag, and the messages are
// applied for either side alike.
void SetCraneDirection(Schema::MagnetCrane& crane, float axisX, float axisY)
{
    crane.SetAxisX(axisX);
    crane.SetAxisY(axisY);
}

// A toggle, not a set: the same message twice brings the crane back to where it was.
void SwitchCraneActivated(Schema::MagnetCrane& crane) { crane.SetActivated(!crane.activated()); }

void SetCraneSolved(Schema::MagnetCrane& crane) { crane.SetSolved(true); }

void IncrementRecycledCans(Schema::MagnetCrane& crane, int maxCans)
{
    // Tested before adding, so the count never passes the limit: with maxCans 10, 9 becomes 10 and
    // a further message changes nothing.
    if (crane.recycledCans() < std::min(maxCans, 127)) crane.SetRecycledCans(ClampInt8(crane.recycledCans() + 1));
}

namespace {

namespace M = Schema::Messages;

void Register(GameHandlers& h)
{
    h.On<M::SetCraneDirection>([](Context& c, const M::SetCraneDirection& m) {
        SetCraneDirection(c.state.level1().magnetCrane(), static_cast<float>(m.axisX), static_cast<float>(m.axisY));
    });
    h.On<M::SwitchCraneActivated>(
        [](Context& c, const M::SwitchCraneActivated&) { SwitchCraneActivated(c.state.level1().magnetCrane()); });
    h.On<M::SetCraneSolved>([](Context& c, const M::SetCraneSolved&) { SetCraneSolved(c.state.level1().magnetCrane()); });
    h.On<M::IncrementRecycledCans>([](Context& c, const M::IncrementRecycledCans&) {
        IncrementRecycledCans(c.state.level1().magnetCrane(), c.data.maxRecycledCans);
    });
}

// Sets the solved flag only; the can count and the switch keep their values.
constexpr PreSolve PreSolves[] = {
    {"magnetCrane", [](Schema::Level1& l, const PuzzleData&) { l.magnetCrane().SetSolved(true); }},
};

} // namespace

const Module& MagnetCraneModule()
{
    static const Module module{.name = "magnetCrane", .registerHandlers = Register, .preSolves = PreSolves};
    return module;
}

} // namespace Brindlecove::Server::Rules
