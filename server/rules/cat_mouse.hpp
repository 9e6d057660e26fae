// SPDX-License-Identifier: MIT
#pragma once

#include "server/rules/module.hpp"

#include "server/rules/puzzle_data.hpp"

#include "server/rules/side.hpp"

#include <string_view>

namespace Brindlecove::Schema {
class CatMouse;
}

namespace Brindlecove::Server::Rules {

// arrowCount arrows, all at home ("-1"); the clients simulate the mice.
void InitCatMouse(Schema::CatMouse& game, const CatMouseData& data);
void MoveCatMouseArrow(Schema::CatMouse& game, int arrowIndex, std::string_view tileIndex);
// Ally moves cursor1, OldDog cursor2.
void MoveCatMouseCursor(Schema::CatMouse& game, Side side, std::string_view tileIndex);
void SetCatMouseLevel(Schema::CatMouse& game, int level);
void SetCatMouseLevelStarted(Schema::CatMouse& game, bool started);
void SetCatMouseSolved(Schema::CatMouse& game);

// The cat-and-mouse game: arrows, cursors, level, "catMouse".
[[nodiscard]] const Module& CatMouseModule();

} // namespace Brindlecove::Server::Rules
