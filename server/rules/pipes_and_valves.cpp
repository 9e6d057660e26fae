// SPDX-License-Identifier: MIT
#include "server/rules/pipes_and_valves.hpp"

#include "schema/messages/game_messages.hpp"
#include "schema/game_state.hpp"

#include "schema/level1_devices.hpp"
#include "server/rules/puzzle_data.hpp"

#include <string>

namespace Brindlecove::Server::Rules {

// Keeps the valves' rotations, the two portal colour lists and the goal flags from which the
// puzzle is judged solved. InitPipesAndValves has to run first, because the other functions only
// change entries that exist. Goal reports, right and wrong, both end in UpdatePipesSolved, which
// combines the four flags.
void InitPipesAndValves(Schema::PipesAndValves& pipes, const PipesAndValvesData& data)
{
    auto& valves = pipes.valves();
    valves.Clear();
    for (int i = 0; i < data.valveCount; ++i) valves.Push().SetRotation(0);
    // Filled to full length with empty strings, since SetPortal replaces entries and never adds
    // one. Clearing first keeps a repeated init from doubling the lists.
    for (auto* list : {&pipes.portalsA(), &pipes.portalsB()}) {
        list->Clear();
        for (int i = 0; i < data.portalCount; ++i) list->Push(std::string());
    }
}

void RotateValve(Schema::PipesAndValves& pipes, const PipesAndValvesData& data, int valveIndex)
{
    auto* valve = pipes.valves().At(static_cast<std::size_t>(valveIndex));
    if (valve == nullptr) return;
    // Wraps around: with 4 rotationSteps a valve goes 0, 1, 2, 3 and back to 0. rotationSteps must
    // not be 0, and its highest step has to fit an int8.
    valve->SetRotation(static_cast<std::int8_t>((valve->rotation() + 1) % data.rotationSteps));
}

void SetPortal(Schema::PipesAndValves& pipes, const PipesAndValvesData& data, Side side, int portalIndex,
               std::string_view color)
{
    // Equality works as a switch: when allyWritesPortalsA is true, Ally writes list A and OldDog
    // list B; when it is false, the two swap.
    const bool listA = IsAlly(side) == data.allyWritesPortalsA;
    auto& list = listA ? pipes.portalsA() : pipes.portalsB();
    const auto index = static_cast<std::size_t>(portalIndex);
    // A negative index turns into a huge one in the cast and fails the range test as well. Setting
    // the same colour again writes nothing.
    if (index >= list.Count() || list[index] == color) return;
    list.Set(index, std::string(color));
}

void SetGoalReached(Schema::PipesAndValves& pipes, bool isGoalA, bool reached)
{
    if (isGoalA) {
        pipes.SetReachedGoalA(reached);
    } else {
        pipes.SetReachedGoalB(reached);
    }
    UpdatePipesSolved(pipes);
}

void SetWrongGoalReached(Schema::PipesAndValves& pipes, bool isGoalA, bool reached)
{
    if (isGoalA) {
        pipes.SetWrongReachedGoalA(reached);
    } else {
        pipes.SetWrongReachedGoalB(reached);
    }
    // Clearing a wrong goal can be the last thing missing, so this report has to check for the
    // solution too.
    UpdatePipesSolved(pipes);
}

void UpdatePipesSolved(Schema::PipesAndValves& pipes)
{
    // Once solved, the puzzle stays solved, even if a goal is lost afterwards.
    if (pipes.solved()) return;
    // Both right goals are needed and neither wrong one: A and B reached with wrongReachedGoalB
    // still set is not a solution.
    if (pipes.reachedGoalA() && pipes.reachedGoalB() && !pipes.wrongReachedGoalA() && !pipes.wrongReachedGoalB()) {
        pipes.SetSolved(true);
    }
}


namespace {

namespace M = Schema::Messages;

void Register(GameHandlers& h)
{
    h.On<M::RotateValve>([](Context& c, const M::RotateValve& m) {
        RotateValve(c.state.level1().pipesAndValves(), c.data.pipesAndValves, m.valveIndex);
    });
    h.On<M::SetPortal>([](Context& c, const M::SetPortal& m) {
        SetPortal(c.state.level1().pipesAndValves(), c.data.pipesAndValves, c.side, m.portalIndex, m.color);
    });
    h.On<M::SetGoalReached>([](Context& c, const M::SetGoalReached& m) {
        SetGoalReached(c.state.level1().pipesAndValves(), m.isGoalA, m.reached);
    });
    h.On<M::SetWrongGoalReached>([](Context& c, const M::SetWrongGoalReached& m) {
        SetWrongGoalReached(c.state.level1().pipesAndValves(), m.isGoalA, m.reached);
    });
}

// Sets the result directly without touching the goal flags; the early return in UpdatePipesSolved
// keeps later reports from undoing it.
constexpr PreSolve PreSolves[] = {
    {"pipesAndValves", [](Schema::Level1& l, const PuzzleData&) { l.pipesAndValves().SetSolved(true); }},
};

} // namespace

const Module& PipesAndValvesModule()
{
    static const Module module{
        .name = "pipesAndValves",
        .registerHandlers = Register,
        .init = [](Schema::Level1& l, const PuzzleData& d) { InitPipesAndValves(l.pipesAndValves(), d.pipesAndValves); },
        .preSolves = PreSolves};
    return module;
}

} // namespace Brindlecove::Server::Rules
