// SPDX-License-Identifier: MIT
#pragma once

#include "server/rules/side.hpp"

#include <string_view>

namespace Brindlecove::Network {
class CatMouse;
}

namespace Brindlecove::Server::Rules {

struct CatMouseData;

// arrowCount arrows, all at home ("-1"); the clients simulate the mice.
void InitCatMouse(Network::CatMouse& game, const CatMouseData& data);
void MoveCatMouseArrow(Network::CatMouse& game, int arrowIndex, std::string_view tileIndex);
// Ally moves cursor1, OldDog cursor2.
void MoveCatMouseCursor(Network::CatMouse& game, Side side, std::string_view tileIndex);
void SetCatMouseLevel(Network::CatMouse& game, int level);
void SetCatMouseLevelStarted(Network::CatMouse& game, bool started);
void SetCatMouseSolved(Network::CatMouse& game);

} // namespace Brindlecove::Server::Rules
