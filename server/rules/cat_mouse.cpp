// SPDX-License-Identifier: MIT
#include "server/rules/cat_mouse.hpp"

#include "schema/messages/game_messages.hpp"
#include "schema/game_state.hpp"

#include "schema/level1_boards.hpp"
#include "server/rules/puzzle_data.hpp"

#include <string>

namespace Brindlecove::Server::Rules {

void InitCatMouse(Schema::CatMouse& game, const CatMouseData& data)
{
    auto& arrows = game.arrows();
    arrows.Clear();
    for (int i = 0; i < data.arrowCount; ++i) arrows.Push().SetTileIndex(std::string(HomeTile));
}

std::optional<Refusal> MoveCatMouseArrow(Schema::CatMouse& game, int arrowIndex, std::string_view tileIndex)
{
    // The mice walk from the arrows as they stood at the start: a move now
    // would show on one screen mid-walk and not on the other.
    if (game.levelStarted()) return Refusal{RefusalReason::NotAllowed, "arrows stay put while the level runs"};
    auto& arrows = game.arrows();
    auto* arrow = arrows.At(static_cast<std::size_t>(arrowIndex));
    if (arrow == nullptr) return std::nullopt;
    if (tileIndex != HomeTile) {
        for (std::size_t i = 0; i < arrows.Count(); ++i) {
            if (i != static_cast<std::size_t>(arrowIndex) && arrows[i].tileIndex() == tileIndex) {
                return Refusal{RefusalReason::BadPayload, "member \"tileIndex\" names a tile another arrow holds"};
            }
        }
    }
    arrow->SetTileIndex(std::string(tileIndex));
    return std::nullopt;
}

void MoveCatMouseCursor(Schema::CatMouse& game, Side side, std::string_view tileIndex)
{
    auto& cursor = IsAlly(side) ? game.cursor1() : game.cursor2();
    cursor.SetTileIndex(std::string(tileIndex));
}

std::optional<Refusal> SetCatMouseLevel(Schema::CatMouse& game, const CatMouseData& data, int level, bool& ignored)
{
    ignored = false;
    if (level == game.level()) {
        // Both clients ask for the next level when the mice reach it.
        ignored = true;
        return std::nullopt;
    }
    if (level != game.level() + 1) {
        return Refusal{RefusalReason::NotAllowed, "member \"level\" is not the level after the current one"};
    }
    // levelCount is where the regular levels end; the bonus level asks for
    // the one after and plays on one screen only.
    if (level > data.levelCount || level > data.maxLevel) {
        return Refusal{RefusalReason::NotAllowed, "member \"level\" is past the regular levels"};
    }
    game.SetLevel(ClampInt8(level));
    game.SetLevelStarted(false);
    // Tile indices of one board mean other cells on the next.
    for (std::size_t i = 0; i < game.arrows().Count(); ++i) game.arrows()[i].SetTileIndex(std::string(HomeTile));
    return std::nullopt;
}

void SetCatMouseLevelStarted(Schema::CatMouse& game, bool started) { game.SetLevelStarted(started); }

std::optional<Refusal> SetCatMouseSolved(Schema::CatMouse& game, const CatMouseData& data)
{
    // The clients claim the end once the room's level passed the last regular
    // one; a claim before that would open the lock without playing.
    if (game.level() < data.levelCount) {
        return Refusal{RefusalReason::NotAllowed, "the cat-and-mouse game is solved only after its last level"};
    }
    game.SetSolved(true);
    return std::nullopt;
}


namespace {

namespace M = Schema::Messages;

void Register(GameHandlers& h)
{
    h.On<M::MoveCatMouseArrow>([](Context& c, const M::MoveCatMouseArrow& m) {
        // The table checked that arrowIndex is a decimal within the arrows.
        c.outcome.refusal = MoveCatMouseArrow(c.state.level1().catMouse(),
                                              static_cast<int>(ParseDecimal(m.arrowIndex).value_or(-1)), m.tileIndex);
    });
    h.On<M::MoveCatMouseCursor>([](Context& c, const M::MoveCatMouseCursor& m) {
        MoveCatMouseCursor(c.state.level1().catMouse(), c.side, m.tileIndex);
    });
    h.On<M::SetCatMouseLevel>([](Context& c, const M::SetCatMouseLevel& m) {
        c.outcome.refusal = SetCatMouseLevel(c.state.level1().catMouse(), c.data.catMouse, m.level, c.outcome.ignored);
    });
    h.On<M::SetCatMouseLevelStarted>([](Context& c, const M::SetCatMouseLevelStarted& m) {
        SetCatMouseLevelStarted(c.state.level1().catMouse(), m.started);
    });
    h.On<M::SetCatMouseSolved>(
        [](Context& c, const M::SetCatMouseSolved&) {
            c.outcome.refusal = SetCatMouseSolved(c.state.level1().catMouse(), c.data.catMouse);
        });
}

constexpr PreSolve PreSolves[] = {
    {"catMouse", [](Schema::Level1& l, const PuzzleData&) { l.catMouse().SetSolved(true); }},
};

} // namespace

const Module& CatMouseModule()
{
    static const Module module{.name = "catMouse",
                               .registerHandlers = Register,
                               .init = [](Schema::Level1& l, const PuzzleData& d) { InitCatMouse(l.catMouse(), d.catMouse); },
                               .preSolves = PreSolves};
    return module;
}

} // namespace Brindlecove::Server::Rules
