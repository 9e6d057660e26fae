// SPDX-License-Identifier: MIT
#pragma once

// The cell's solution as a player works it out, from the same data file the
// scene is built from (content/level1/puzzles.json): the radio presses that
// dial each channel and the intervals of each detective's knocks.
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace Brindlecove::E2E::Level1Solution {

inline nlohmann::json LoadPuzzles(const std::string& sourceDir)
{
    std::ifstream file(sourceDir + "/content/level1/puzzles.json");
    if (!file)
        throw std::runtime_error("cannot read " + sourceDir + "/content/level1/puzzles.json");
    return nlohmann::json::parse(file);
}

// The knock intervals (ms) of a rhythm: a knock at the start of every dot
// and line, the dot and line lasting as long as their clips.
inline std::vector<int> KnockIntervals(const nlohmann::json& door, const std::string& detective)
{
    std::vector<int> starts;
    double t = 0;
    for (const auto& symbol : door.at(detective)) {
        const std::string s = symbol.get<std::string>();
        if (s == "Dot" || s == "Line") {
            starts.push_back(static_cast<int>(t * 1000 + 0.5));
            t += door.at(s == "Dot" ? "dotClip" : "lineClip").at("length").get<double>();
        } else {
            t += door.at("morseDelays").at(s).get<double>();
        }
    }
    std::vector<int> intervals;
    for (std::size_t i = 1; i < starts.size(); ++i)
        intervals.push_back(starts[i] - starts[i - 1]);
    return intervals;
}

// The short way round a dial that wraps inside [min, max].
struct Dial {
    bool up = true;
    int presses = 0;
};

inline Dial ShortestDial(int from, int to, int min, int max)
{
    const int span = max - min + 1;
    const int up = ((to - from) % span + span) % span;
    return up <= span - up ? Dial{true, up} : Dial{false, span - up};
}

} // namespace Brindlecove::E2E::Level1Solution
