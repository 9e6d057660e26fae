// SPDX-License-Identifier: MIT
// Bytes on the wire for typical patches, and encode/decode throughput of the
// state codec in field changes per second on one core.
#include "schema/game_state.hpp"
#include "schema/sample_state.hpp"
#include "bench/rooms/records/plain_varint.hpp"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace Brindlecove;
using Schema::GameState;

// A server tree whose first round has been sent, and a client that holds it.
struct Synced {
    GameState server, client;
    Synced() { Sync(); }
    // Encodes what has changed on the server since the last encode and applies it to the client,
    // leaving both trees equal. The constructor calls it once; the benchmarks that use bricks call
    // it again after FillBricks, so the client already holds the 200 bricks that the later patches
    // refer to.
    void Sync() {
        // A refused patch would leave the two trees out of step and the figures meaningless, so
        // the process ends here instead of measuring on.
        if (!client.ApplyPatch(server.EncodeChanges())) std::abort();
    }
};

// 40 scalar fields across the tree, the size of a game in progress.
const std::vector<std::function<void(GameState&)>>& FortyFields() {
    // Built on the first call and shared after that. The 40 setters touch 40 different fields, so
    // none overwrites another and the list's size can be reported as the field count.
    static const std::vector<std::function<void(GameState&)>> setters{
        [](GameState& s) { s.SetLevel("Level1"); },
        [](GameState& s) { s.level1().walkieTalkie().SetNumber1(4); },
        [](GameState& s) { s.level1().walkieTalkie().SetNumber2(7); },
        [](GameState& s) { s.level1().walkieTalkie().SetSolved(true); },
        [](GameState& s) { s.level1().doorKnock().SetSolved1(true); },
        [](GameState& s) { s.level1().doorKnock().SetSolved2(true); },
        [](GameState& s) { s.level1().magnetCrane().SetAxisX(0.7f); },
        [](GameState& s) { s.level1().magnetCrane().SetAxisY(-0.7f); },
        [](GameState& s) { s.level1().magnetCrane().SetActivated(true); },
        [](GameState& s) { s.level1().magnetCrane().SetRecycledCans(3); },
        [](GameState& s) { s.level1().magnetMaze().SetMagnetsActivated(1); },
        [](GameState& s) { s.level1().waterValve().SetSpeedA(2); },
        [](GameState& s) { s.level1().waterValve().SetSpeedB(1); },
        [](GameState& s) { s.level1().waterValve().SetPressureA(0.4f); },
        [](GameState& s) { s.level1().waterValve().SetPressureB(0.6f); },
        [](GameState& s) { s.level1().waterValve().SetPipeWaterA(5); },
        [](GameState& s) { s.level1().waterValve().SetPipeWaterB(6); },
        [](GameState& s) { s.level1().waterValve().SetSolvedA(true); },
        [](GameState& s) { s.level1().waterPhysics().SetPassedParticlesA(40); },
        [](GameState& s) { s.level1().waterPhysics().SetPassedParticlesB(38); },
        [](GameState& s) { s.level1().waterPhysics().SetPressureA(1.5f); },
        [](GameState& s) { s.level1().pipesAndValves().SetReachedGoalA(true); },
        [](GameState& s) { s.level1().pipesAndValves().SetWrongReachedGoalB(true); },
        [](GameState& s) { s.level1().catMouse().SetLevel(2); },
        [](GameState& s) { s.level1().catMouse().SetLevelStarted(true); },
        [](GameState& s) { s.level1().catMouse().cursor1().SetTileIndex("12"); },
        [](GameState& s) { s.level1().catMouse().cursor2().SetTileIndex("30"); },
        [](GameState& s) { s.level1().uvLight().SetHolding1(true); },
        [](GameState& s) { s.level1().finalDevice().SetSolvedStage1(true); },
        [](GameState& s) { s.level1().finalDevice().triangle().SetTiltAngle(30.0f); },
        [](GameState& s) { s.level1().finalDevice().square().SetTiltAngle(-15.0f); },
        [](GameState& s) { s.level1().finalDevice().pentagon().SetSpeed(2.0f); },
        [](GameState& s) { s.level1().finalDevice().circle().SetCollisionCounter(3); },
        [](GameState& s) { s.level1().slider().grid().SetWidth(6); },
        [](GameState& s) { s.level1().slider().grid().SetHeight(6); },
        [](GameState& s) { s.gameWorld().playerLocation().SetLocation1(3); },
        [](GameState& s) { s.gameWorld().playerLocation().SetLocation2(5); },
        [](GameState& s) { s.gameWorld().playerKnock().SetKnockA(2); },
        [](GameState& s) { s.gameWorld().playerKnock().SetKnockB(1); },
        [](GameState& s) { s.level1().magnetMaze().SetSolved(true); },
    };
    return setters;
}

void BM_WireBytes(benchmark::State& state) {
    double int8Change = 0, platformAdd = 0, fullState = 0;
    for (auto _ : state) {
        Synced a;
        a.server.level1().walkieTalkie().SetNumber1(5);
        // The constructor's sync has already taken the first round, so this patch holds the one
        // number and its size is the cost of a single small change.
        int8Change = static_cast<double>(a.server.EncodeChanges().size());

        // The number change went out with the encode above, so the next patch measures a new map
        // entry alone: its key, its index text and three floats. Neither patch is applied to the
        // client, as just the sizes matter.
        auto& platform = a.server.level1().waterPhysics().platforms().Emplace("3");
        platform.SetIndex("3");
        platform.SetRotation(45.0f);
        platform.SetPositionX(0.5f);
        platform.SetPositionY(0.25f);
        platformAdd = static_cast<double>(a.server.EncodeChanges().size());

        // A separate tree with no sync before it: EncodeFull writes the state as a joiner would
        // get it, not the difference from an earlier round.
        GameState full;
        for (const auto& set : FortyFields()) set(full);
        fullState = static_cast<double>(full.EncodeFull().size());
        benchmark::DoNotOptimize(fullState);
    }
    state.counters["int8_change_bytes"] = int8Change;
    state.counters["platform_add_bytes"] = platformAdd;
    state.counters["full_40_fields_bytes"] = fullState;
    state.counters["full_fields"] = static_cast<double>(FortyFields().size());
}
// The sizes do not depend on timing or on the number of passes, so one pass is enough.
BENCHMARK(BM_WireBytes)->Iterations(1);

using Bench::ChangeBricks;
using Bench::FillBricks;
using Bench::kChangesPerRound;

void BM_Encode(benchmark::State& state) {
    Synced a;
    FillBricks(a.server);
    // Sends the bricks' creation before the timed loop, so the measured patches carry field
    // changes and no added bricks.
    a.Sync();
    std::int8_t v = 0;
    std::size_t bytes = 0;
    for (auto _ : state) {
        // The new value differs from the last on each pass, so all 1000 fields really change.
        // After 127 the int8 wraps to -128, which still turns an odd value into an even one, so
        // the orientation text flips there too. The setters' time is part of the measurement.
        ChangeBricks(a.server, ++v);
        const Rooms::Bytes patch = a.server.EncodeChanges();
        bytes = patch.size();
        benchmark::DoNotOptimize(patch.data());
    }
    state.SetItemsProcessed(state.iterations() * kChangesPerRound);
    // kIsRate divides the total by the measured time: 200 bricks of 5 fields give 1000 changes a
    // pass.
    state.counters["field_changes_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations() * kChangesPerRound), benchmark::Counter::kIsRate);
    // Taken from the last patch, so it depends on whether the final value was odd or even:
    // "Vertical" is 2 bytes shorter than "Horizontal", which over 200 bricks is 400 bytes, or 0.4
    // a change.
    state.counters["bytes_per_change"] = static_cast<double>(bytes) / kChangesPerRound;
}
BENCHMARK(BM_Encode);

// `listeners`: one any-field subscription per brick, as the sliding board has.
void BM_Decode(benchmark::State& state) {
    const bool listeners = state.range(0) != 0;
    Synced a;
    FillBricks(a.server);
    a.Sync();
    // Encoded ahead so that the loop times the decoding alone. Value 1 gives vertical bricks and
    // value 2 horizontal ones, so the two patches differ in all five fields of a brick.
    std::vector<Rooms::Bytes> patches;
    for (std::int8_t v : {1, 2}) {
        ChangeBricks(a.server, v);
        patches.push_back(a.server.EncodeChanges());
    }
    long calls = 0;
    if (listeners)
        for (Schema::Brick& b : a.client.level1().slider().grid().bricks()) b.OnChange([&calls] { ++calls; });
    std::size_t n = 0;
    for (auto _ : state) {
        // Applies patches 0, 1, 0, 1 and so on. Repeating a single patch would set values the
        // client already holds, and change listeners would have nothing new to report.
        if (!a.client.ApplyPatch(patches[n++ & 1])) state.SkipWithError("patch refused");
    }
    benchmark::DoNotOptimize(calls);
    state.SetItemsProcessed(state.iterations() * kChangesPerRound);
    state.counters["field_changes_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations() * kChangesPerRound), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Decode)->Arg(0)->Arg(1)->ArgNames({"listeners"});

// The whole way: set on the server, encode, decode on the client.
void BM_EncodeDecode(benchmark::State& state) {
    Synced a;
    FillBricks(a.server);
    a.Sync();
    std::int8_t v = 0;
    for (auto _ : state) {
        ChangeBricks(a.server, ++v);
        // Patches are applied in the order they were made, so the client matches the server after
        // each pass.
        if (!a.client.ApplyPatch(a.server.EncodeChanges())) state.SkipWithError("patch refused");
    }
    state.SetItemsProcessed(state.iterations() * kChangesPerRound);
    state.counters["field_changes_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations() * kChangesPerRound), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EncodeDecode);

// The yardstick for BM_EncodeDecode: the same bytes from plain structs by a
// plain loop, and read back with the same checks on ids, fields and lengths.
void BM_PlainVarintEncodeDecode(benchmark::State& state) {
    Synced a;
    FillBricks(a.server);
    a.Sync();
    auto& bricks = a.server.level1().slider().grid().bricks();
    // Decode finds a brick at id - firstId, so the record ids must run on without gaps from the
    // first brick. FillBricks pushes all 200 in a row, and the list is not empty here.
    const std::uint32_t firstId = (*bricks.begin()).RecordId();
    std::vector<Bench::PlainBrick> server, client(static_cast<std::size_t>(Bench::kBricks));
    // Copies just the record id; the other fields are set in the loop.
    for (Schema::Brick& b : bricks) server.push_back({b.RecordId()});
    std::int8_t v = 0;
    for (auto _ : state) {
        ++v;
        for (Bench::PlainBrick& b : server) {
            // The same values as ChangeBricks sets, with odd meaning vertical, to keep the work
            // comparable with BM_EncodeDecode.
            b.length = b.startRow = b.startColumn = b.cantMoveCounter = v;
            b.vertical = (v & 1) != 0;
        }
        // A new buffer on each pass, so its growth is timed as well.
        Rooms::Bytes patch;
        Bench::PlainCodec::Encode(server, patch);
        if (!Bench::PlainCodec::Decode(patch, firstId, client)) state.SkipWithError("patch refused");
        benchmark::DoNotOptimize(client.data());
    }
    state.SetItemsProcessed(state.iterations() * kChangesPerRound);
    state.counters["field_changes_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations() * kChangesPerRound), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlainVarintEncodeDecode);

// A joiner: encode and apply the filled sample tree as a full state.
void BM_FullState(benchmark::State& state) {
    GameState server;
    Schema::FillSampleGameState(server);
    std::size_t bytes = 0;
    for (auto _ : state) {
        // A new client each time, so applying has the whole tree to fill; building and destroying
        // that client are timed too.
        GameState client;
        const Rooms::Bytes full = server.EncodeFull();
        bytes = full.size();
        if (!client.ApplyFull(full)) state.SkipWithError("full state refused");
    }
    state.counters["sample_full_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_FullState);

} // namespace

BENCHMARK_MAIN();
