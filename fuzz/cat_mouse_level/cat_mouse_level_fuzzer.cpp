// SPDX-License-Identifier: MIT
// A level file may be edited by hand or damaged: reading it must never crash,
// and a level it accepts must play its recorded solution through the board's
// rules without touching memory it does not own.
#include "game/level1/cat_mouse/board/level_check.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    namespace CM = Brindlecove::Level1::CatMouse;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto parsed = CM::ParseLevelFile(text, CM::CatMouseLimits{});
    if (parsed.level.has_value() == !parsed.fault.empty()) std::abort();
    // Quarter-second frames keep a run short; the rules are the same.
    if (parsed.level) (void)CM::PlaySolution(*parsed.level, parsed.level->solution, 0.25f);
    return 0;
}
