// SPDX-License-Identifier: MIT
#pragma once

#include "game/level1/cat_mouse/board/level_template.hpp"

namespace Brindlecove::Level1::CatMouse {

// A detective's arrow: at home (tile -1) or lying on a tile. Its grey copy
// marks the empty home while the arrow is on the board.
struct Arrow {
    int index = 0; // slot in the shared arrows
    Symbol symbol = Symbol::A;
    Direction direction = Direction::Up;
    Detective owner = Detective::Ally;
    bool hasGreyCopy = true;
    bool greyCopyShown = false;
    int tile = -1;

    [[nodiscard]] bool BelongsTo(Detective detective) const noexcept { return owner == detective; }
    [[nodiscard]] bool HasSymbol(Symbol s) const noexcept { return symbol == s; }
};

// A detective's cursor; it moves only when the room's state names its tile.
struct Cursor {
    Detective owner = Detective::Ally;
    int activeTile = -1;
    bool shown = true;
};

} // namespace Brindlecove::Level1::CatMouse
