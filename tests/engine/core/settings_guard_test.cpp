// SPDX-License-Identifier: MIT
#include "engine/core/settings_guard.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/platform_log.hpp"
#include "engine/core/preferences.hpp"
#include "engine/platform/settings_file.hpp"

namespace Brindlecove::Core {
namespace {

namespace fs = std::filesystem;

// Writes sound, malformed and oversized preference and settings files, then checks which keys can
// still be read, what is logged and what lies on disk after the next write. Each row of kCases
// holds a writer for the file and the keys that must survive or vanish, and Reader picks the class
// that opens it. The parameterised test reads, counts warnings and measures memory before its
// single write, because that write replaces the damaged text and sets a copy aside. Two plain
// tests then cover how many copies are kept and how long values are cut for messages.
enum class Reader { Preferences, SettingsFile };

// The names in lost need not be keys of the file: JsonNotAnObject lists "1" to show that nothing
// is made up from the elements of an array.
struct DamageCase {
    const char* name;
    Reader reader;
    // Called with the case's path once SetUp has made the folder, so a row describes its content
    // without knowing where it will lie.
    std::function<void(const fs::path&)> write;
    std::vector<std::string> kept;
    std::vector<std::string> lost;
    bool damaged; // one warning, and a copy kept before the rewrite
};

// The temporary stream closes at the end of the statement, so the file is complete when the next
// line measures, extends or reads it. Binary mode keeps the \r\n of CfgBadLines as written.
void WriteText(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The text moves into the closure, so a row owns its content and can write it long after the table
// was built.
std::function<void(const fs::path&)> Text(std::string text) {
    return [text = std::move(text)](const fs::path& path) { WriteText(path, text); };
}

// A sparse file: its size costs no disk, and reading it would cost memory.
std::function<void(const fs::path&)> Sparse(std::string head, std::uintmax_t size) {
    return [head = std::move(head), size](const fs::path& path) {
        WriteText(path, head);
        // Growing the file leaves zero bytes after the head, so JsonHundredFiftyMegabytes is an
        // unfinished value followed by zeros up to 157286400 bytes.
        fs::resize_file(path, size);
    };
}

// The peak never falls during a process, so only the difference between two calls tells anything,
// and it counts growth beyond the highest point reached so far. Linux reports it in kilobytes.
long PeakKilobytes() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Looks for siblings whose name is the file's own name plus ".damaged-", which leaves out the file
// itself. The directory gives no fixed order, so callers must not take the first entry for the
// oldest.
std::vector<fs::path> Backups(const fs::path& path) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(path.parent_path())) {
        if (entry.path().filename().string().starts_with(path.filename().string() + ".damaged-"))
            found.push_back(entry.path());
    }
    return found;
}

// Defined above kCases because objects in one file are initialised in order, and a row there
// copies this text.
const std::string kTwentyMegabytes(20u << 20, 'v');

const DamageCase kCases[] = {
    {"JsonValid", Reader::Preferences, Text(R"({"ReachedSavePoint": "Cutscene3", "FirstOpen": 1})"),
     {"ReachedSavePoint", "FirstOpen"}, {}, false},
    {"JsonOneNumberOutOfRange", Reader::Preferences,
     Text(R"({"ReachedSavePoint": "Cutscene3", "Volume": 1e999, "FirstOpen": 1})"), {"ReachedSavePoint", "FirstOpen"},
     {"Volume"}, true},
    {"JsonCutOff", Reader::Preferences, Text(R"({"FirstOpen": 1, "ReachedSavePoint": "Cut)"), {"FirstOpen"},
     {"ReachedSavePoint"}, true},
    {"JsonBrokenEscapeInOneValue", Reader::Preferences, Text(R"({"A": "x", "B": "\q", "C": "z"})"), {"A", "C"},
     {"B"}, true},
    {"JsonWrongTypes", Reader::Preferences, Text(R"({"A": 0.5, "B": [1], "C": {"x": 1}, "D": "ok", "E": true})"),
     {"D"}, {"A", "B", "C", "E"}, true},
    {"JsonNestedValueBesideABadNumber", Reader::Preferences,
     Text(R"({"A": [1, {"b": "]}"}], "D": "ok", "X": 1e999, "E": 2})"), {"D", "E"}, {"A", "X"}, true},
    {"JsonTwentyMegabyteValue", Reader::Preferences, Text("{\"Big\": \"" + kTwentyMegabytes + "\", \"A\": \"x\"}"),
     {}, {"Big", "A"}, true}, // over the file cap: refused whole, unread
    {"JsonLongValueUnderTheFileCap", Reader::Preferences,
     Text("{\"Long\": \"" + std::string(70000, 'w') + "\", \"A\": \"x\"}"), {"A"}, {"Long"}, true},
    {"JsonNotAnObject", Reader::Preferences, Text("[1,2]"), {}, {"1"}, true},
    {"JsonGarbage", Reader::Preferences, Text("\x01\x02garbage"), {}, {"garbage"}, true},
    {"JsonHundredFiftyMegabytes", Reader::Preferences, Sparse(R"({"A": "x", "B": ")", 150u << 20), {}, {"A"}, true},
    {"CfgValid", Reader::SettingsFile, Text("musicVolume=0.5\nlanguage=French\n"), {"musicVolume", "language"}, {},
     false},
    {"CfgBadLines", Reader::SettingsFile, Text("no equals sign\nbad key=1\nok=fine\r\nalso=kept\n"), {"ok", "also"},
     {"bad key"}, true},
    {"CfgLongValue", Reader::SettingsFile, Text("ok=1\nlong=" + std::string(5000, 'x') + "\n"), {"ok"}, {"long"},
     true},
    {"CfgTwentyMegabytes", Reader::SettingsFile, Sparse("ok=1\n", 20u << 20), {}, {"ok"}, true},
};

class DamagedSettingsFile : public ::testing::TestWithParam<DamageCase> {
protected:
    void SetUp() override {
        // The process id and the case name keep runs side by side out of each other's folders.
        dir = fs::temp_directory_path() / ("bc_damaged_" + std::to_string(::getpid()) + "_" + GetParam().name);
        // Copies left by an earlier run with the same process id would otherwise be counted by
        // Backups.
        fs::remove_all(dir);
        fs::create_directories(dir);
        // A name of its own per case: damage is reported once per run and file.
        path = dir / (std::string(GetParam().name) + (GetParam().reader == Reader::Preferences ? ".json" : ".cfg"));
    }
    void TearDown() override { fs::remove_all(dir); }

    fs::path dir;
    fs::path path;
};

TEST_P(DamagedSettingsFile, GoodKeysSurviveOneWarningAndACopyIsKept) {
    const DamageCase& c = GetParam();
    std::vector<std::string> warnings;
    std::size_t longest = 0;
    // The override lasts until the test ends, so the later write can still add lines. Both
    // captured results are therefore checked before that write.
    PlatformLog::SinkOverride capture([&](LogChannel channel, std::string_view line) {
        longest = std::max(longest, line.size());
        if (channel == LogChannel::Warning) warnings.emplace_back(line);
    });
    c.write(path);
    const std::uintmax_t originalSize = fs::file_size(path);
    // A file of 1 MiB or more is not read here: that would lift the process peak before it is
    // measured and hide growth in the reader. An empty original then means that only sizes are
    // compared.
    const std::string original = fs::file_size(path) < (1u << 20)
                                     ? ReadText(path)
                                     : std::string();

    // Taken after the file was written and read back, so only the readers' growth counts. The
    // limit of 8 * 1024 kilobytes is 8 MiB, well below the 20 MiB of the smallest oversized row.
    const long peakBefore = PeakKilobytes();
    // Opens the file anew for each key: JsonWrongTypes makes five readings and must still give one
    // warning.
    auto has = [&](const std::string& key) {
        if (c.reader == Reader::Preferences) return Preferences(path).HasKey(key);
        return Platform::SettingsFile(path).Get(key).has_value();
    };
    for (const auto& key : c.kept) EXPECT_TRUE(has(key)) << key;
    for (const auto& key : c.lost) EXPECT_FALSE(has(key)) << key;
    // Several readings, one warning: the file is read again and again, e.g.
    // every time the level chooser opens.
    EXPECT_EQ(warnings.size(), c.damaged ? 1u : 0u);
    for (const auto& w : warnings) EXPECT_NE(w.find(path.string()), std::string::npos) << w;
    // No value is logged whole: lines stay short whatever the file held.
    EXPECT_LT(longest, 4096u);
    // A file over the cap is refused from its size: memory never holds it.
    EXPECT_LT(PeakKilobytes() - peakBefore, 8 * 1024) << "kilobytes of peak growth while reading";

    // The first write keeps the damaged file aside; a sound file gets none.
    if (c.reader == Reader::Preferences) {
        // The result is asked for straight after SetInt, so the save has to happen inside that
        // call and not when prefs goes out of scope.
        Preferences prefs(path);
        prefs.SetInt("Written", 1);
        EXPECT_TRUE(prefs.LastSaveSucceeded());
    } else {
        EXPECT_TRUE(Platform::SettingsFile(path).Set("written", "1"));
    }
    const auto backups = Backups(path);
    // Has to stop the test on a mismatch, since front() on an empty list below would be undefined.
    ASSERT_EQ(backups.size(), c.damaged ? 1u : 0u);
    if (c.damaged) {
        EXPECT_EQ(fs::file_size(backups.front()), originalSize);
        if (!original.empty()) {
            const std::string kept = ReadText(backups.front());
            EXPECT_EQ(kept, original);
        }
    }
    // Fresh readers load the file from disk again, so the surviving keys must have been written
    // back along with the new one.
    for (const auto& key : c.kept) EXPECT_TRUE(has(key)) << key << " after the rewrite";
    EXPECT_TRUE(c.reader == Reader::Preferences ? Preferences(path).HasKey("Written")
                                                : Platform::SettingsFile(path).Get("written").has_value());
}

// The row names become part of the test names, so they must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, DamagedSettingsFile, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SettingsGuard, BackupsOfOneFileAreBounded) {
    const fs::path dir = fs::temp_directory_path() / ("bc_backups_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path path = dir / "preferences.json";
    PlatformLog::SinkOverride quiet([](LogChannel, std::string_view) {});
    // With a limit of N, runs 0 to N + 2 each leave a copy, so the three oldest must be gone at
    // the end.
    for (int i = 0; i < SettingsGuard::KeptBackups + 3; ++i) {
        // Overwrites what the previous turn saved and brings back the out-of-range 1e999; without
        // it there would be no damage to keep a copy of.
        WriteText(path, "{\"Run\": " + std::to_string(i) + ", \"Bad\": 1e999}");
        Preferences(path).SetInt("Fixed", i);
        // Stamps have millisecond resolution.
        ::usleep(2000);
    }
    const auto backups = Backups(path);
    ASSERT_EQ(backups.size(), static_cast<std::size_t>(SettingsGuard::KeptBackups));
    // The newest are kept: the last run's damaged file is among them.
    bool lastKept = false;
    for (const auto& b : backups) {
        const std::string text = ReadText(b);
        lastKept = lastKept || text.find("\"Run\": " + std::to_string(SettingsGuard::KeptBackups + 2)) != std::string::npos;
        EXPECT_EQ(text.find("\"Run\": 0,"), std::string::npos) << "the oldest backup should be gone";
    }
    EXPECT_TRUE(lastKept);
    fs::remove_all(dir);
}

// The limit is inclusive: a text of exactly ExcerptBytes comes back unchanged. A longer one is cut
// there and its full length added, here 20 << 20 = 20971520, so the result is somewhat longer than
// the limit.
TEST(SettingsGuard, ExcerptCutsLongValues) {
    EXPECT_EQ(SettingsGuard::Excerpt("short"), "short");
    const std::string exact(SettingsGuard::ExcerptBytes, 'e');
    EXPECT_EQ(SettingsGuard::Excerpt(exact), exact);
    EXPECT_EQ(SettingsGuard::Excerpt(kTwentyMegabytes), std::string(SettingsGuard::ExcerptBytes, 'v') + "... (20971520 bytes)");
}

} // namespace
} // namespace Brindlecove::Core
