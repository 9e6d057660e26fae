// SPDX-License-Identifier: MIT
// Feeds arbitrary bytes to the state decoders. The first byte picks the
// target: even bytes a patch onto a filled game-room tree, odd ones a full
// state (lobby tree when bit 1 is set too). Beyond "no crash, no undefined
// behaviour", it checks the decoder's promises: a refused input leaves the
// tree exactly as it was, and an accepted one leaves a tree whose own full
// state decodes to the same tree.
#include "schema/game_state.hpp"
#include "schema/lobby_state.hpp"
#include "schema/sample_state.hpp"

#include <cstdint>
#include <cstdlib>
#include <span>

namespace {

using namespace Brindlecove;

const Rooms::Bytes& SampleFull() {
    static const Rooms::Bytes full = [] {
        Schema::GameState server;
        Schema::FillSampleGameState(server);
        return server.EncodeFull();
    }();
    return full;
}

void Check(bool ok) {
    if (!ok) std::abort();
}

template <class Root>
void ExerciseHandlers(Root& root) {
    // Handlers read the tree while it dispatches, as game code does.
    root.OnChange([&root] { (void)root.EncodeFull(); });
}

template <class Root>
void Run(Root& root, std::span<const std::uint8_t> input, bool full) {
    ExerciseHandlers(root);
    const Rooms::Bytes before = root.EncodeFull();
    const bool accepted = full ? root.ApplyFull(input) : root.ApplyPatch(input);
    if (!accepted) {
        Check(!root.LastError().empty());
        Check(root.EncodeFull() == before);
        return;
    }
    const Rooms::Bytes after = root.EncodeFull();
    Root copy;
    Check(copy.ApplyFull(after));
    Check(copy.EncodeFull() == after);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t mode = data[0];
    const std::span<const std::uint8_t> input(data + 1, size - 1);
    if ((mode & 3) == 3) {
        Schema::LobbyState lobby;
        Run(lobby, input, true);
        return 0;
    }
    Schema::GameState state;
    if ((mode & 1) == 0) Check(state.ApplyFull(SampleFull()));
    Run(state, input, (mode & 1) == 1);
    return 0;
}
