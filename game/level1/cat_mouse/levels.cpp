// SPDX-License-Identifier: MIT
#include "game/level1/cat_mouse/levels.hpp"

#include "schema/level1_data/puzzle_data.hpp"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace Brindlecove::Level1::CatMouse {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cat-and-mouse: cannot read " + path.string());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

LevelFile Parse(const fs::path& path, const CatMouseLimits& limits)
{
    LevelFileResult result = ParseLevelFile(ReadFile(path), limits);
    if (!result.level) throw std::runtime_error(path.string() + ": " + result.label + ": " + result.fault);
    return std::move(*result.level);
}

LevelSet Load()
{
    const fs::path content = BC_CONTENT_DIR;
    const CatMouseLimits limits = LimitsOf(Schema::Data::DefaultPuzzleData().catMouse);
    LevelSet set;
    const fs::path folder = content / "level1" / "cat_mouse";
    // Counting ends at the first gap: with files 0, 1 and 3, the loop stops at 2 and level_3.json
    // is never read.
    for (int i = 0;; ++i) {
        const fs::path file = folder / ("level_" + std::to_string(i) + ".json");
        if (!fs::exists(file)) break;
        set.levels.push_back(Parse(file, limits));
        // A level's position in the vector serves as its number, so a file copied to a new name
        // with its old number inside is refused.
        if (set.levels.back().index != i) throw std::runtime_error(file.string() + ": its level number is not " + std::to_string(i));
    }
    if (set.levels.empty()) throw std::runtime_error(folder.string() + ": no level_0.json");
    // The bonus file may be missing, which leaves the optional empty; its level number is not
    // checked.
    if (fs::exists(folder / "bonus.json")) set.bonus = Parse(folder / "bonus.json", limits);
    return set;
}

} // namespace

const LevelSet& ShippedLevels()
{
    // The files are read on the first call, and later calls return the same set. If Load throws,
    // the static stays uninitialised and the next call reads again.
    static const LevelSet set = Load();
    return set;
}

} // namespace Brindlecove::Level1::CatMouse
