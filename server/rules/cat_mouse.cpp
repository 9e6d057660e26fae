// SPDX-License-Identifier: MIT
#include "server/rules/cat_mouse.hpp"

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

} // namespace Brindlecove::Server::Rules
