// SPDX-License-Identifier: MIT
// Game-room messages built from fuzz bytes along the message table (right
// and wrong types, values in and out of range, missing members, either
// side): whatever the table accepts is applied to one long-lived state,
// which must never throw, crash or break the level's invariants.
#include "rooms/protocol/payload.hpp"
#include "schema/game_state.hpp"
#include "server/game/game_messages.hpp"
#include "server/protocol/tables.hpp"
#include "server/rules/level1.hpp"
#include "server/rules/puzzle_data.hpp"

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

using namespace Brindlecove;
using namespace Brindlecove::Server;

// Turns each fuzz input into a run of game messages against one level. A pass may first step the
// level, then picks a message name, fills a payload through Value and asks the table about it. A
// refused payload ends the pass; an accepted one is applied and Invariants inspects the resulting
// state. Check aborts on a false condition, which the fuzzer reports as a crash, with or without
// NDEBUG.
void Check(bool condition)
{
    if (!condition) std::abort();
}

// Draws 0 to 3 ignore the member's kind and so often give a wrong type; 4 and 5 fall through to a
// value shaped by the member's definition.
Rooms::PayloadValue Value(FuzzedDataProvider& in, const MemberDefinition& m)
{
    switch (in.ConsumeIntegralInRange<int>(0, 5)) {
    case 0: return Rooms::PayloadValue{in.ConsumeIntegral<std::int64_t>()};
    case 1: return Rooms::PayloadValue{in.ConsumeFloatingPoint<double>()};
    case 2: return Rooms::PayloadValue{in.ConsumeBool()};
    case 3: return Rooms::PayloadValue{in.ConsumeRandomLengthString(96)};
    default: break;
    }
    // Near the member's own range, which is where the rules are exercised.
    const double span = m.max - m.min;
    switch (m.kind) {
    case MemberKind::Int:
        // Reaches two past either end: for min 1 and max 9 the draw is -2 to 10, giving -1 to 11.
        return Rooms::PayloadValue{static_cast<std::int64_t>(in.ConsumeIntegralInRange<int>(-2, static_cast<int>(span) + 2) + m.min)};
    // Overshoots by a tenth of the span on both sides: for 0 to 10 the result runs from -1 to 11.
    case MemberKind::Float: return Rooms::PayloadValue{m.min + in.ConsumeProbability<double>() * (span * 1.2) - span * 0.1};
    case MemberKind::Bool: return Rooms::PayloadValue{in.ConsumeBool()};
    case MemberKind::DecimalText:
        return Rooms::PayloadValue{std::to_string(in.ConsumeIntegralInRange<int>(-2, static_cast<int>(span) + 2) +
                                                  static_cast<int>(m.min))};
    case MemberKind::Text:
        // The range includes its upper end, hence size minus one; the empty test keeps that
        // subtraction from wrapping.
        if (!m.allowed.empty()) return Rooms::PayloadValue{m.allowed[in.ConsumeIntegralInRange<std::size_t>(0, m.allowed.size() - 1)]};
        return Rooms::PayloadValue{in.ConsumeRandomLengthString(m.maxLength + 2)};
    }
    return Rooms::PayloadValue{std::int64_t{0}};
}

void Invariants(const Schema::GameState& state, const Rules::PuzzleData& d)
{
    const auto& level = state.level1();
    const auto& radios = level.walkieTalkie();
    Check(radios.number1() >= d.walkieTalkie.min && radios.number1() <= d.walkieTalkie.max);
    Check(radios.number2() >= d.walkieTalkie.min && radios.number2() <= d.walkieTalkie.max);
    for (const auto* arm : {&level.finalDevice().triangle(), &level.finalDevice().square(),
                            &level.finalDevice().pentagon(), &level.finalDevice().circle()}) {
        Check(std::isfinite(arm->tiltAngle()));
        // The small slack keeps rounding at a limit from counting as a breach.
        Check(arm->tiltAngle() >= d.finalDevice.minAngle - 1e-3 && arm->tiltAngle() <= d.finalDevice.maxAngle + 1e-3);
    }
    const auto& valve = level.waterValve();
    Check(valve.pressureA() >= 0 && valve.pressureA() <= d.valvePressure.maxPressure);
    Check(valve.pipeWaterA() >= 0 && valve.pipeWaterA() <= 100);
    const auto& grid = level.slider().grid();
    // One counter per cell, row by row: in a grid 6 wide, row 2, column 3 is index 15.
    std::vector<int> cells(static_cast<std::size_t>(grid.width() * grid.height()), 0);
    for (const auto& brick : grid.bricks()) {
        const bool horizontal = brick.orientation() == "Horizontal";
        for (int k = 0; k < brick.length(); ++k) {
            const int r = brick.startRow() + (horizontal ? 0 : k), c = brick.startColumn() + (horizontal ? k : 0);
            // Must come before the count below, which uses r and c as an index.
            Check(r >= 0 && c >= 0 && r < grid.height() && c < grid.width());
            // A count of 2 means that two bricks overlap.
            Check(++cells[static_cast<std::size_t>(r * grid.width() + c)] == 1);
        }
    }
    Check(static_cast<int>(level.waterPhysics().platforms().Count()) <= d.waterPhysics.maxPlatforms);
    Check(level.pipesAndValves().valves().Count() == static_cast<std::size_t>(d.pipesAndValves.valveCount));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const Rules::PuzzleData& d = Rules::DefaultPuzzleData();
    static const MessageTable table = GameMessageTable(d, true);
    static const std::vector<std::string> names = table.Names();

    FuzzedDataProvider in(data, size);
    // A fresh state for each input lets a failing input be replayed alone.
    Schema::GameState state;
    Rules::InitLevel1(state.level1(), d);
    Rules::Level1Progress progress;
    bool firstScene = true;
    // The draw that opens each pass takes a byte while some are left, so the loop ends.
    while (in.remaining_bytes() > 0) {
        if (in.ConsumeIntegralInRange<int>(0, 7) == 0) {
            Rules::StepLevel1(state.level1(), d, progress, in.ConsumeProbability<double>() * 0.3);
        }
        const std::string& name = names[in.ConsumeIntegralInRange<std::size_t>(0, names.size() - 1)];
        // The name comes from this same table, so the lookup finds a definition.
        const MessageDefinition* definition = table.Find(name);
        Rooms::Payload payload;
        for (const MemberDefinition& member : definition->members) {
            // With the bytes used up this draw yields 0, so the remaining members are left out.
            if (in.ConsumeIntegralInRange<int>(0, 15) == 0) continue; // missing member
            payload.Set(member.key, Value(in, member));
        }
        const bool ally = in.ConsumeBool();
        if (table.Check(name, payload, ally)) continue;
        const auto outcome = ApplyGameMessage(state, d, ally ? Rules::Side::Ally : Rules::Side::OldDog, "fuzz", name,
                                              payload, firstScene);
        if (outcome.sceneReported) firstScene = false;
        Invariants(state, d);
    }
    (void)state.EncodeChanges();
    return 0;
}
