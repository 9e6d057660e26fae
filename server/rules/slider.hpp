// SPDX-License-Identifier: MIT
#pragma once

#include "server/rules/module.hpp"

#include "server/rules/puzzle_data.hpp"

namespace Brindlecove::Schema {
class Slider;
}

namespace Brindlecove::Server::Rules {

// The starting board of the data file; each brick's id is its index.
void InitSlider(Schema::Slider& slider, const SliderData& data);
// One cell along the brick's axis: forwards (down or right) when that cell is
// free and on the board, else backwards; when both are blocked the brick
// stays and its cantMoveCounter rises. Solved when the key brick's anchor
// reaches the goal cell; a solved board no longer moves. False for an
// unknown id.
bool MoveBrick(Schema::Slider& slider, const SliderData& data, int id);

// The brick board: the move message, the starting board, "slider".
[[nodiscard]] const Module& SliderModule();

} // namespace Brindlecove::Server::Rules
