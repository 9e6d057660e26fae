// SPDX-License-Identifier: MIT
#include "game/level1/water_network/manager.hpp"

#include "game/network/send.hpp"
#include "schema/game_state.hpp"
#include "schema/messages/game_messages.hpp"

namespace Brindlecove::Level1::WaterNetwork {

namespace {

// At most this many steps in one frame (a quarter second at 60 steps a
// second): a long stall catches up over a few frames instead of one.
constexpr int MaxStepsPerFrame = 15;

// Takes a snapshot of the shared values the simulation depends on, so that a later frame can be
// compared with it as a whole.
SharedInputs Inputs(const Schema::GameState& state)
{
    SharedInputs in;
    const auto& pipes = state.level1().pipesAndValves();
    for (std::size_t i = 0; i < pipes.valves().Count(); ++i) in.rotations.push_back(pipes.valves()[i].rotation());
    for (std::size_t i = 0; i < pipes.portalsA().Count(); ++i) in.portalsA.push_back(pipes.portalsA()[i]);
    for (std::size_t i = 0; i < pipes.portalsB().Count(); ++i) in.portalsB.push_back(pipes.portalsB()[i]);
    in.solvedA = state.level1().waterValve().solvedA();
    in.solvedB = state.level1().waterValve().solvedB();
    return in;
}

// A field left out here would not reach the simulation when it changes alone, because ReadInputs
// passes inputs on only when this finds a difference.
bool operator==(const SharedInputs& a, const SharedInputs& b)
{
    return a.rotations == b.rotations && a.portalsA == b.portalsA && a.portalsB == b.portalsB && a.solvedA == b.solvedA &&
           a.solvedB == b.solvedB;
}

} // namespace

// Reads the last snapshot, not the live state, so it changes only when ReadInputs or a connection
// replaces _inputs.
bool Manager::LocalWater() const noexcept { return Network::Detail::LocalIsAlly() ? _inputs.solvedA : _inputs.solvedB; }

int Manager::Rotation(int valve) const noexcept
{
    // The cast turns a negative index into a huge one, so the one bound check rejects it too: -1
    // gives 0.
    const auto i = static_cast<std::size_t>(valve);
    return i < _inputs.rotations.size() ? _inputs.rotations[i] : 0;
}

void Manager::OnEnableOrConnect(Schema::GameState& state)
{
    if (_network == nullptr) return;
    // Replaces the simulation of an earlier connection, so a pointer taken from Water() before
    // this must not be kept. The clock is reset with it.
    _water = std::make_unique<RoomWater>(*_network, _allyRoom);
    _clock = {};
    _inputs = Inputs(state);
    _water->SetInputs(_inputs);
    Keep(state.level1().pipesAndValves().OnSolvedChange([this](bool solved, bool) {
        // _solved is not cleared on a reconnect, so a room reported solved again does not replay
        // the feedback.
        if (solved && !_solved && _solvedFeedback) _solvedFeedback();
        _solved = solved;
    }));
}

void Manager::ReadInputs(const Schema::GameState& state)
{
    SharedInputs now = Inputs(state);
    if (!(now == _inputs)) {
        _inputs = std::move(now);
        _water->SetInputs(_inputs);
    }
    const bool flowing = LocalWater();
    // The last reported value starts as false: water already flowing at the first update is
    // announced, a dry start is not.
    if (flowing != _flowing) {
        _flowing = flowing;
        if (_sourceFlowing) _sourceFlowing(flowing);
    }
}

void Manager::Update(float deltaTime)
{
    const Schema::GameState* state = SubscribedState();
    if (state == nullptr || _water == nullptr || !Network::NetworkManager::IsInRoom()) return;
    ReadInputs(*state);
    // The order matters: inputs are read first so these steps use the newest valves, and sending
    // comes last so it carries what these steps produced.
    for (int n = _clock.Advance(deltaTime, _water->Steps(), MaxStepsPerFrame); n > 0; --n) _water->Advance();
    SendOutgoing();
}

void Manager::SendOutgoing()
{
    namespace M = Schema::Messages;
    for (const PortalSend& p : _water->TakePortalSends())
        Network::Send(M::SetPortal{.portalIndex = p.portalIndex, .color = p.color});
    // One goal report goes out as two messages, as reached and wrong are separate shared flags.
    for (const GoalSend& g : _water->TakeGoalSends()) {
        Network::Send(M::SetGoalReached{.isGoalA = g.isGoalA, .reached = g.reached});
        Network::Send(M::SetWrongGoalReached{.isGoalA = g.isGoalA, .reached = g.wrong});
    }
}

void Manager::TurnValve(int valveIndex)
{
    // Only asks for the turn; Rotation() changes once the shared state does and ReadInputs has
    // seen it.
    Network::Send(Schema::Messages::RotateValve{.valveIndex = valveIndex});
    if (!LocalWater() && _noWaterLine) _noWaterLine();
}

} // namespace Brindlecove::Level1::WaterNetwork
