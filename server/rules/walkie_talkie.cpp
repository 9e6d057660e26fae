// SPDX-License-Identifier: MIT
#include "server/rules/walkie_talkie.hpp"

#include "schema/messages/game_messages.hpp"
#include "schema/game_state.hpp"

#include "schema/level1_devices.hpp"
#include "server/rules/puzzle_data.hpp"

namespace Brindlecove::Server::Rules {

// Keeps one number per player, wrapped within a range, and marks the radios solved when both
// numbers match their targets. The starting numbers and each change go through WrapNumber before
// they are stored. ForceSolveWalkieTalkie writes the targets directly and serves both its message
// and the pre-solve entry. Once solved, changes are ignored until InitWalkieTalkie clears the
// flag.
int WrapNumber(int value, int min, int max) noexcept
{
    // Both ends count, so 1 to 9 spans 9 values. max must not be below min, or the span could be
    // zero and the remainder undefined.
    const int span = max - min + 1;
    int offset = (value - min) % span;
    // A remainder in C++ takes the sign of the dividend. In the range 1 to 9, value 0 gives offset
    // -1, which becomes 8 and so the number 9.
    if (offset < 0) offset += span;
    return min + offset;
}

void InitWalkieTalkie(Schema::WalkieTalkie& radios, const WalkieTalkieData& data)
{
    radios.SetNumber1(ClampInt8(WrapNumber(data.start1, data.min, data.max)));
    radios.SetNumber2(ClampInt8(WrapNumber(data.start2, data.min, data.max)));
    radios.SetSolved(false);
}

void ChangeWalkieTalkieNumber(Schema::WalkieTalkie& radios, const WalkieTalkieData& data, Side side, int change)
{
    if (radios.solved()) return;
    if (IsAlly(side)) {
        radios.SetNumber1(ClampInt8(WrapNumber(radios.number1() + change, data.min, data.max)));
    } else {
        radios.SetNumber2(ClampInt8(WrapNumber(radios.number2() + change, data.min, data.max)));
    }
    // Checked after either player's turn, since either one can complete the pair.
    if (radios.number1() == data.target1 && radios.number2() == data.target2) radios.SetSolved(true);
}

void ForceSolveWalkieTalkie(Schema::WalkieTalkie& radios, const WalkieTalkieData& data)
{
    radios.SetNumber1(ClampInt8(data.target1));
    radios.SetNumber2(ClampInt8(data.target2));
    radios.SetSolved(true);
}


namespace {

namespace M = Schema::Messages;

void Register(GameHandlers& h)
{
    h.On<M::ChangeWalkieTalkieNumber>([](Context& c, const M::ChangeWalkieTalkieNumber& m) {
        ChangeWalkieTalkieNumber(c.state.level1().walkieTalkie(), c.data.walkieTalkie, c.side, m.change);
    });
    h.On<M::ForceSolveWalkieTalkie>([](Context& c, const M::ForceSolveWalkieTalkie&) {
        ForceSolveWalkieTalkie(c.state.level1().walkieTalkie(), c.data.walkieTalkie);
    });
}

constexpr PreSolve PreSolves[] = {
    {"walkieTalkie", [](Schema::Level1& l, const PuzzleData& d) { ForceSolveWalkieTalkie(l.walkieTalkie(), d.walkieTalkie); }},
};

} // namespace

const Module& WalkieTalkieModule()
{
    static const Module module{.name = "walkieTalkie",
                               .registerHandlers = Register,
                               .init = [](Schema::Level1& l, const PuzzleData& d) { InitWalkieTalkie(l.walkieTalkie(), d.walkieTalkie); },
                               .preSolves = PreSolves};
    return module;
}

} // namespace Brindlecove::Server::Rules
