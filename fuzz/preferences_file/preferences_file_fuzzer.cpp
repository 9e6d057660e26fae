// SPDX-License-Identifier: MIT
// The preferences file sits in the user's home and may be edited or damaged by
// anything: loading it must never crash, and a store loaded from garbage must
// still save and read back what is set afterwards.
#include "engine/core/preferences.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    namespace fs = std::filesystem;
    static const fs::path path = fs::temp_directory_path() / ("bc-fuzz-prefs-" + std::to_string(::getpid()) + ".json");
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    Brindlecove::Core::Preferences prefs(path);
    (void)prefs.HasKey("ReachedSavePoint");
    (void)prefs.GetString("ReachedSavePoint", "Intro");
    (void)prefs.GetInt("FirstOpen", 0);

    prefs.SetString("ReachedSavePoint", "Cutscene3");
    prefs.SetInt("FirstOpen", 1);
    Brindlecove::Core::Preferences reread(path);
    if (prefs.LastSaveSucceeded()
        && (reread.GetString("ReachedSavePoint") != "Cutscene3" || reread.GetInt("FirstOpen") != 1))
        std::abort();
    return 0;
}
