// SPDX-License-Identifier: MIT
#include "server/rules/walkie_talkie.hpp"

#include "schema/level1_devices.hpp"
#include "server/rules/puzzle_data.hpp"

namespace Brindlecove::Server::Rules {

int WrapNumber(int value, int min, int max) noexcept
{
    const int span = max - min + 1;
    int offset = (value - min) % span;
    if (offset < 0) offset += span;
    return min + offset;
}

void InitWalkieTalkie(Schema::WalkieTalkie& radios, const WalkieTalkieData& data)
{
    radios.SetNumber1(ClampInt8(WrapNumber(data.start1, data.min, data.max)));
    radios.SetNumber2(ClampInt8(WrapNumber(data.start2, data.min, data.max)));
    radios.SetSolved(false);
}

void ChangeWalkieTalkieNumber(Schema::WalkieTalkie& radios, const WalkieTalkieData& data, Side side, int change)
{
    if (radios.solved()) return;
    if (IsAlly(side)) {
        radios.SetNumber1(ClampInt8(WrapNumber(radios.number1() + change, data.min, data.max)));
    } else {
        radios.SetNumber2(ClampInt8(WrapNumber(radios.number2() + change, data.min, data.max)));
    }
    if (radios.number1() == data.target1 && radios.number2() == data.target2) radios.SetSolved(true);
}

void ForceSolveWalkieTalkie(Schema::WalkieTalkie& radios, const WalkieTalkieData& data)
{
    radios.SetNumber1(ClampInt8(data.target1));
    radios.SetNumber2(ClampInt8(data.target2));
    radios.SetSolved(true);
}

} // namespace Brindlecove::Server::Rules
