// SPDX-License-Identifier: MIT
#pragma once

#include "server/rules/module.hpp"

#include "server/rules/puzzle_data.hpp"

#include "server/rules/side.hpp"

namespace Brindlecove::Schema {
class WalkieTalkie;
}

namespace Brindlecove::Server::Rules {

// value wrapped into [min, max]: max + 1 gives min, min - 1 gives max.
[[nodiscard]] int WrapNumber(int value, int min, int max) noexcept;

void InitWalkieTalkie(Schema::WalkieTalkie& radios, const WalkieTalkieData& data);
// Ally turns number1, OldDog number2; the pair (target1, target2) solves it.
// Once solved the numbers stay.
void ChangeWalkieTalkieNumber(Schema::WalkieTalkie& radios, const WalkieTalkieData& data, Side side, int change);
void ForceSolveWalkieTalkie(Schema::WalkieTalkie& radios, const WalkieTalkieData& data);

// The radios: their two messages, their starting numbers, "walkieTalkie".
[[nodiscard]] const Module& WalkieTalkieModule();

} // namespace Brindlecove::Server::Rules
