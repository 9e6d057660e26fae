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
    for (int i = 0; i < data.arrowCount; ++i) arrows.Push().SetTileIndex(std::string("-1"));
}

void MoveCatMouseArrow(Schema::CatMouse& game, int arrowIndex, std::string_view tileIndex)
{
    if (auto* arrow = game.arrows().At(static_cast<std::size_t>(arrowIndex))) {
        arrow->SetTileIndex(std::string(tileIndex));
    }
}

void MoveCatMouseCursor(Schema::CatMouse& game, Side side, std::string_view tileIndex)
{
    auto& cursor = IsAlly(side) ? game.cursor1() : game.cursor2();
    cursor.SetTileIndex(std::string(tileIndex));
}

void SetCatMouseLevel(Schema::CatMouse& game, int level) { game.SetLevel(ClampInt8(level)); }

void SetCatMouseLevelStarted(Schema::CatMouse& game, bool started) { game.SetLevelStarted(started); }

void SetCatMouseSolved(Schema::CatMouse& game) { game.SetSolved(true); }


namespace {

namespace M = Schema::Messages;

void Register(GameHandlers& h)
{
    h.On<M::MoveCatMouseArrow>([](Context& c, const M::MoveCatMouseArrow& m) {
        // The table checked that arrowIndex is a decimal within the arrows.
        MoveCatMouseArrow(c.state.level1().catMouse(), static_cast<int>(ParseDecimal(m.arrowIndex).value_or(-1)),
                          m.tileIndex);
    });
    h.On<M::MoveCatMouseCursor>([](Context& c, const M::MoveCatMouseCursor& m) {
        MoveCatMouseCursor(c.state.level1().catMouse(), c.side, m.tileIndex);
    });
    h.On<M::SetCatMouseLevel>(
        [](Context& c, const M::SetCatMouseLevel& m) { SetCatMouseLevel(c.state.level1().catMouse(), m.level); });
    h.On<M::SetCatMouseLevelStarted>([](Context& c, const M::SetCatMouseLevelStarted& m) {
        SetCatMouseLevelStarted(c.state.level1().catMouse(), m.started);
    });
    h.On<M::SetCatMouseSolved>(
        [](Context& c, const M::SetCatMouseSolved&) { SetCatMouseSolved(c.state.level1().catMouse()); });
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
