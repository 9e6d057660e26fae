// SPDX-License-Identifier: MIT
// Speaks the one-liners of a translation table into one WAV per key:
//   one_liner_voices <Main.csv> <language column> <output folder>
// Ally's lines (OL_A_) in one voice, OldDog's (OL_O_) in another. The text
// goes to the speech synthesiser as an argument of its own, never through a
// shell, so a translation cannot change what runs.
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/localization/csv.hpp"

extern char** environ;

namespace {

constexpr const char* Synthesiser = "espeak-ng";
constexpr const char* AllyVoice = "en+f3";
constexpr const char* OldDogVoice = "en+m3";
// Words per minute: a little slower than the default 175, for a tense room.
constexpr const char* Speed = "150";

bool Speak(const std::string& voice, const std::string& text, const std::filesystem::path& out)
{
    std::vector<std::string> args{Synthesiser, "-v", voice, "-s", Speed, "-w", out.string(), "--", text};
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, Synthesiser, nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::cerr << "usage: one_liner_voices <table.csv> <language> <output folder>\n";
        return 2;
    }
    std::ifstream file(argv[1], std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    std::string error;
    const auto rows = Brindlecove::L10n::ParseCsv(text.str(), &error);
    if (!file || !rows || rows->empty()) {
        std::cerr << "one_liner_voices: cannot read " << argv[1] << " " << error << "\n";
        return 1;
    }
    std::size_t column = 0;
    for (std::size_t i = 1; i < rows->front().size(); ++i)
        if (rows->front()[i] == argv[2])
            column = i;
    if (column == 0) {
        std::cerr << "one_liner_voices: no column " << argv[2] << " in " << argv[1] << "\n";
        return 1;
    }
    const std::filesystem::path folder = argv[3];
    std::filesystem::create_directories(folder);
    int spoken = 0;
    for (const auto& row : *rows) {
        if (row.size() <= column || row[0].rfind("OL_", 0) != 0)
            continue;
        const bool ally = row[0].rfind("OL_A_", 0) == 0;
        if (!Speak(ally ? AllyVoice : OldDogVoice, row[column], folder / (row[0] + ".wav"))) {
            std::cerr << "one_liner_voices: " << Synthesiser << " failed for " << row[0] << "\n";
            return 1;
        }
        ++spoken;
    }
    std::cout << "one_liner_voices: " << spoken << " lines\n";
    return spoken > 0 ? 0 : 1;
}
