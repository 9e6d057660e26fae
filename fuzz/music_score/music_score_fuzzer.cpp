// SPDX-License-Identifier: MIT
// Scores are repository files today, but the parser promises never to throw
// and to range-check every value; this holds it to that.
#include "content/music/tool/score.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto result = Brindlecove::MusicTool::ParseScore(text);
    (void)result;
    return 0;
}
