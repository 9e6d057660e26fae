// SPDX-License-Identifier: MIT
#pragma once

#include "server/rules/puzzle_data.hpp"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace Brindlecove::Server::Rules::Testing {

// The designer's file itself, so a test follows a change of the numbers.
inline const PuzzleData& LevelData()
{
    static const PuzzleData data = [] {
        std::ifstream file(BC_SOURCE_DIR "/content/level1/puzzles.json");
        if (!file) throw std::runtime_error("cannot read content/level1/puzzles.json");
        std::stringstream text;
        text << file.rdbuf();
        return ParsePuzzleData(text.str());
    }();
    return data;
}

} // namespace Brindlecove::Server::Rules::Testing
