// SPDX-License-Identifier: MIT
// cat_mouse_levels_check [--limits puzzles.json] [--set] <level files...>
// Refuses a level file that is malformed or that its recorded solution does
// not clear through the board's rules; --set also checks the files as the
// shipped sequence. Exit 0 when every file is sound, 1 on a fault, 2 on misuse.
#include "game/level1/cat_mouse/board/level_check.hpp"

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace CM = Brindlecove::Level1::CatMouse;

namespace {

// Binary mode keeps the bytes as they are on disk. An empty file still counts as read: `text` ends
// up empty and judging it is left to the parser.
bool ReadFile(const std::string& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
    return static_cast<bool>(in) || in.eof();
}

// Returns the misuse exit code, so main can print the usage and leave in one statement.
int Usage()
{
    std::cerr << "usage: cat_mouse_levels_check [--limits puzzles.json] [--set] <level files...>\n";
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    // The struct's defaults (4 arrows, tile index 255, level 16) hold unless --limits replaces
    // them.
    CM::CatMouseLimits limits;
    bool set = false;
    std::vector<std::string> paths;
    // All arguments are read before any level is checked, so --limits also applies to files named
    // ahead of it. If it is given twice, the last one wins.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--set") {
            set = true;
        } else if (arg == "--limits") {
            // Steps onto the option's value; a trailing --limits has none and counts as misuse.
            if (++i >= argc) return Usage();
            std::string text, error;
            if (!ReadFile(argv[i], text)) {
                std::cerr << argv[i] << ": cannot be read\n";
                return 2;
            }
            const auto parsed = CM::ParseCatMouseLimits(text, &error);
            if (!parsed) {
                std::cerr << argv[i] << ": " << error << "\n";
                return 2;
            }
            limits = *parsed;
        } else if (arg.starts_with("--")) {
            return Usage();
        } else {
            paths.push_back(arg);
        }
    }
    if (paths.empty()) return Usage();

    int faults = 0;
    std::vector<CM::CheckedFile> checked;
    for (const auto& path : paths) {
        std::string text;
        if (!ReadFile(path, text)) {
            std::cerr << path << ": cannot be read\n";
            // A bad file is counted and skipped, so one run reports on every file.
            ++faults;
            continue;
        }
        std::optional<CM::LevelFile> level;
        const std::string fault = CM::CheckLevelText(path, text, limits, &level);
        if (!fault.empty()) {
            std::cerr << fault << "\n";
            ++faults;
            continue;
        }
        // An empty fault means `level` was filled. The label is printed before the level is moved
        // away below.
        std::cout << path << ": " << level->Label() << ": ok\n";
        checked.push_back({path, std::move(level)});
    }
    // The sequence is checked only when every file passed, so `checked` has no gaps and keeps the
    // command line's order.
    if (set && faults == 0) {
        const std::string fault = CM::CheckLevelSet(checked, limits);
        if (!fault.empty()) {
            std::cerr << fault << "\n";
            ++faults;
        }
    }
    return faults == 0 ? 0 : 1;
}
