// SPDX-License-Identifier: MIT
#pragma once

#include "server/rules/module.hpp"

#include "server/rules/puzzle_data.hpp"

#include "server/rules/side.hpp"

#include <optional>
#include <string_view>

namespace Brindlecove::Schema {
class CatMouse;
}

namespace Brindlecove::Server::Rules {

// arrowCount arrows, all at home ("-1"); the clients simulate the mice.
void InitCatMouse(Schema::CatMouse& game, const CatMouseData& data);
// An arrow record at home: off the board.
inline constexpr std::string_view HomeTile = "-1";
// Refused: a move while the level runs, a tile another arrow holds. The
// table already refused the partner's arrow (Ally's are slots
// 0..arrowCount/2-1, OldDog's the rest: the arrows' room-bound member).
[[nodiscard]] std::optional<Refusal> MoveCatMouseArrow(Schema::CatMouse& game, int arrowIndex,
                                                       std::string_view tileIndex);
// Ally moves cursor1, OldDog cursor2.
void MoveCatMouseCursor(Schema::CatMouse& game, Side side, std::string_view tileIndex);
// Only the step to the next regular level (up to catMouse.levelCount) is
// taken; it sends every arrow home and stops the level. The current level
// again is ignored (ignored set), any other refused.
[[nodiscard]] std::optional<Refusal> SetCatMouseLevel(Schema::CatMouse& game, const CatMouseData& data, int level,
                                                      bool& ignored);
void SetCatMouseLevelStarted(Schema::CatMouse& game, bool started);
// Refused (NotAllowed) before the room's level passed the last regular level.
[[nodiscard]] std::optional<Refusal> SetCatMouseSolved(Schema::CatMouse& game, const CatMouseData& data);

// The cat-and-mouse game: arrows, cursors, level, "catMouse".
[[nodiscard]] const Module& CatMouseModule();

} // namespace Brindlecove::Server::Rules
