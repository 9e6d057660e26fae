// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "engine/localization/composite_format.hpp"
#include "engine/localization/csv.hpp"
#include "engine/localization/locale.hpp"
#include "engine/localization/string_store.hpp"

namespace Brindlecove::L10n {
namespace {

namespace fs = std::filesystem;
// BC_SOURCE_DIR is a string set at compile time, so the shipped content is found whatever the
// working directory.
const fs::path kContent = fs::path(BC_SOURCE_DIR) / "content/localization";

struct FormatCase {
  const char* format;
  std::vector<std::string> values;
  const char* expected;
};

class CompositeFormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(CompositeFormatTest, FollowsCompositeFormattingRules) {
  const auto& c = GetParam();
  EXPECT_EQ(FormatComposite(c.format, c.values), c.expected);
}

// A width pads to that many characters, on the left if positive and on the right if negative: "ab"
// with 5 gets three spaces. A format such as N2 is accepted but has no effect, since the values
// are already text. Whatever can't be filled stays as written: an index without a value, a
// negative index, a width of 99999 or a brace that is not closed.
INSTANTIATE_TEST_SUITE_P(
    Table, CompositeFormatTest,
    ::testing::Values(FormatCase{"Hello {0}!", {"Ally"}, "Hello Ally!"},
                      FormatCase{"{1} and {0}, {1}", {"a", "b"}, "b and a, b"},
                      FormatCase{"{{0}} is literal", {"x"}, "{0} is literal"},
                      FormatCase{"[{0,5}][{0,-5}]", {"ab"}, "[   ab][ab   ]"},
                      FormatCase{"{0:N2} kept as text", {"3.5"}, "3.5 kept as text"},
                      FormatCase{"{2} has no value", {"a"}, "{2} has no value"},
                      FormatCase{"{x} {-1} { } {0,99999}", {"a"}, "{x} {-1} { } {0,99999}"},
                      FormatCase{"open {0", {"a"}, "open {0"}, FormatCase{"no values {0}", {}, "no values {0}"}));

// This plain test can share the suite name because the parameterized cases run under the prefix
// "Table/".
TEST(CompositeFormatTest, ConvertsValuesToText) {
  EXPECT_EQ(Format("{0} {1} {2} {3}", 42, 2.5, "text", std::string("str")), "42 2.5 text str");
}

TEST(CsvTest, ReadsSpreadsheetQuoting) {
  // Covers, in order, a UTF-8 byte order mark that must not become part of "Key", a quoted comma,
  // a blank line that yields no row, doubled quotes, a line break inside quotes, an empty last
  // field and a last row without a line end. CRLF and LF endings are mixed on purpose.
  const std::string text =
      "\xEF\xBB\xBFKey,English\r\n"
      "A,\"one, two\"\r\n"
      "\r\n"
      "B,\"say \"\"hi\"\"\"\n"
      "C,\"two\nlines\"\n"
      "D,\n"
      "E,last";
  const auto rows = ParseCsv(text);
  // An ASSERT, because the result is dereferenced below and holds no rows after a failure.
  ASSERT_TRUE(rows);
  const CsvRows expected{{"Key", "English"}, {"A", "one, two"}, {"B", "say \"hi\""},
                         {"C", "two\nlines"}, {"D", ""},        {"E", "last"}};
  EXPECT_EQ(*rows, expected);

  std::string error;
  EXPECT_FALSE(ParseCsv("Key,English\nA,\"never closed\n", &error));
  // The message must name the line where the unclosed quote opens, so that an author can find it.
  EXPECT_NE(error.find("line 2"), std::string::npos) << error;
}

class StringStoreTest : public ::testing::Test {
 protected:
  // Gives each test an empty directory and an environment without a language. The process id in
  // the name keeps test processes running in parallel out of each other's files.
  void SetUp() override {
    _dir = fs::path(::testing::TempDir()) / ("strings_" + std::to_string(::getpid()));
    fs::remove_all(_dir);
    fs::create_directories(_dir);
    // Clears the locale variables, since the store takes its first language from the system's and
    // the results would otherwise depend on the machine. Values that were set are saved for
    // TearDown.
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
      if (const char* v = std::getenv(name)) _savedEnv.emplace_back(name, v);
      unsetenv(name);
    }
  }
  void TearDown() override {
    fs::remove_all(_dir);
    for (const auto& [name, value] : _savedEnv) setenv(name.c_str(), value.c_str(), 1);
  }
  // The same file for every store created within one test, which is how a restart is imitated.
  fs::path Storage() const { return _dir / "language.cfg"; }

  // Loads the shipped content into a new store that reads and writes Storage(). Calling it again
  // after the first store is gone acts as a restart. errors.front() is evaluated only when the
  // check fails, so an empty list does no harm.
  std::unique_ptr<StringStore> ShippedStore() {
    auto store = std::make_unique<StringStore>(Storage());
    const LoadReport report = store->LoadFolder(kContent);
    EXPECT_TRUE(report.Ok()) << report.errors.front();
    return store;
  }

  fs::path _dir;
  std::vector<std::pair<std::string, std::string>> _savedEnv;
};

TEST_F(StringStoreTest, ShippedContentIsCompleteInEveryLanguage) {
  const auto store = ShippedStore();
  // Without this and the next check, the loops below would pass on empty content without testing
  // anything.
  ASSERT_GE(store->Languages().size(), 2u);
  ASSERT_FALSE(store->TableNames().empty());
  for (const auto& table : store->TableNames()) {
    EXPECT_FALSE(store->Keys(table).empty()) << table;
    for (const auto& language : store->Languages()) {
      // Compared with an empty list rather than tested for emptiness, so that a failure prints the
      // missing keys.
      EXPECT_EQ(store->MissingTranslations(table, language.name), std::vector<std::string>{})
          << table << " lacks texts in " << language.name;
    }
  }
}

// Each detective has one display name per language (the "Main" table's
// UI_ALLY and UI_OLD_DOG), and every shipped text of that language, the
// level's rooms included, uses it: never the wire identifier ("OldDog") nor
// another language's name.
TEST_F(StringStoreTest, ShippedTextsNameEachDetectiveByTheOneNameOfTheirLanguage) {
  const auto store = ShippedStore();
  std::ifstream rooms(fs::path(BC_SOURCE_DIR) / "content/level1/texts/rooms.csv");
  ASSERT_TRUE(rooms.good());
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  const std::string roomsCsv((std::istreambuf_iterator<char>(rooms)), std::istreambuf_iterator<char>());
  // Once added, the rooms are among TableNames(), so the loop over the tables below covers them
  // too.
  ASSERT_TRUE(store->AddTable("Level1Rooms", roomsCsv).Ok());
  for (const auto& [nameKey, wireId] : {std::pair{"UI_ALLY", "Ally"}, std::pair{"UI_OLD_DOG", "OldDog"}}) {
    std::vector<std::string> names;
    for (const auto& language : store->Languages()) {
      // GetText answers in the target language, so that has to be switched before each read. names
      // ends up parallel to Languages().
      ASSERT_TRUE(store->SetTargetLanguage(language.name));
      names.push_back(store->GetText("Main", nameKey));
    }
    for (std::size_t l = 0; l < store->Languages().size(); ++l) {
      const std::string& own = names[l];
      std::vector<std::string> wrong{wireId};
      for (const auto& other : names) wrong.push_back(other);
      // Drops each form that is contained in the correct name, which includes the name itself. The
      // search below looks for plain substrings, so a correct text would otherwise be reported:
      // where the name is "Ally", the identical wire identifier must not count as wrong.
      std::erase_if(wrong, [&](const std::string& form) { return own.find(form) != std::string::npos; });
      ASSERT_TRUE(store->SetTargetLanguage(store->Languages()[l].name));
      for (const auto& table : store->TableNames())
        for (const auto& key : store->Keys(table)) {
          const std::string text = store->GetText(table, key);
          for (const auto& form : wrong)
            EXPECT_EQ(text.find(form), std::string::npos)
                << table << "/" << key << " in " << store->Languages()[l].name << " says \"" << form
                << "\" where the name is \"" << own << "\": " << text;
        }
    }
  }
}

TEST_F(StringStoreTest, TargetLanguagePersistsAcrossARestart) {
  // The lambda is called at once. Its scope destroys the first store before the next one is
  // created, so the choice can reach the second only through the file.
  const std::string second = [&] {
    const auto store = ShippedStore();
    EXPECT_EQ(store->TargetLanguageIndex(), 0);  // no choice stored, no system language
    const std::string name = store->Languages()[1].name;
    int changes = 0;
    auto subscription = store->OnTargetLanguageChanged().Subscribe([&] { ++changes; });
    EXPECT_TRUE(store->SetTargetLanguage(name));
    // Choosing the current language again succeeds but announces nothing, and an unknown name is
    // refused. Three calls therefore make one change.
    EXPECT_TRUE(store->SetTargetLanguage(name));
    EXPECT_FALSE(store->SetTargetLanguage("Klingon"));
    EXPECT_EQ(changes, 1);
    return name;
  }();
  const auto restarted = ShippedStore();
  ASSERT_TRUE(restarted->TargetLanguage());
  EXPECT_EQ(restarted->TargetLanguage()->name, second);
}

TEST_F(StringStoreTest, SystemLanguagePicksTheFirstTargetOnlyWithoutAStoredChoice) {
  // Only the language part counts: "fr_FR.UTF-8" selects the language with the code "fr".
  setenv("LANG", "fr_FR.UTF-8", 1);
  auto store = ShippedStore();
  ASSERT_TRUE(store->TargetLanguage());
  EXPECT_EQ(store->TargetLanguage()->code, "fr");
  store->SetTargetLanguage(store->Languages()[0].name);
  store.reset();
  // LANG still says French here, so index 0 shows that the stored choice goes before the system
  // language.
  EXPECT_EQ(ShippedStore()->TargetLanguageIndex(), 0);

  // The temporary stream is closed at the end of this statement, so the file is complete before
  // the next store reads it.
  std::ofstream(Storage()) << "language=Nonexistent\n";
  EXPECT_EQ(ShippedStore()->TargetLanguage()->code, "fr");  // unknown stored name: as if none
}

TEST_F(StringStoreTest, LookupFallsBackToTheFirstLanguageThenTheKey) {
  StringStore store(std::nullopt);
  store.SetLanguages({{"English", "en", "English"}, {"French", "fr", "Français"}});
  // A column is matched by language code ("en") or by name ("French"), and the one starting with
  // "#" is skipped. ONLY_EN has an empty French text, which counts as missing. The second BOTH is
  // reported and the first one stays in use.
  const LoadReport report = store.AddTable("T",
                                           "Key,en,French,# note\n"
                                           "BOTH,Hello {0},Bonjour {0},ignored\n"
                                           "ONLY_EN,Only English,\n"
                                           "BOTH,duplicate,doublon\n");
  EXPECT_EQ(report.errors.size(), 1u);  // the duplicate key
  store.SetTargetLanguage("French");
  EXPECT_EQ(store.Format("T", "BOTH", "Ally"), "Bonjour Ally");
  EXPECT_EQ(store.GetText("T", "ONLY_EN"), "Only English");
  // GetText returns an unknown key unchanged, whereas Format treats the key as the format string
  // and fills in its placeholder, giving "MISSING_7".
  EXPECT_EQ(store.GetText("T", "MISSING_{0}"), "MISSING_{0}");
  EXPECT_EQ(store.Format("T", "MISSING_{0}", 7), "MISSING_7");
  EXPECT_EQ(store.GetText("NoTable", "KEY"), "KEY");

  const LoadReport bad = store.AddTable("U", "Key,Klingon\nK,x\n");
  ASSERT_EQ(bad.errors.size(), 1u);
  EXPECT_NE(bad.errors.front().find("Klingon"), std::string::npos);
}

TEST_F(StringStoreTest, DamagedContentIsReportedAndTheRestLoads) {
  // The second entry has no name and the third repeats "English". Together with the unterminated
  // quote in Broken.csv that makes the three errors expected below, and one usable language is
  // left.
  std::ofstream(_dir / "languages.json") << R"({"languages":[{"name":"English","code":"en"},{"code":"xx"},
                                               {"name":"English"}]})";
  std::ofstream(_dir / "Good.csv") << "Key,English\nK,Text\n";
  std::ofstream(_dir / "Broken.csv") << "Key,English\nK,\"unterminated\n";
  StringStore store(std::nullopt);
  const LoadReport report = store.LoadFolder(_dir);
  EXPECT_EQ(report.errors.size(), 3u);
  EXPECT_EQ(store.Languages().size(), 1u);
  EXPECT_EQ(store.GetText("Good", "K"), "Text");

  // Overwrites the file from above. Without a readable language list there is no target language,
  // and TargetLanguage() returns null.
  std::ofstream(_dir / "languages.json") << "not json";
  StringStore other(std::nullopt);
  EXPECT_FALSE(other.LoadFolder(_dir).Ok());
  EXPECT_EQ(other.TargetLanguage(), nullptr);
}

TEST(LocaleRegistryTest, SelectionChangesAreAnnouncedOnce) {
  LocaleRegistry registry;
  Locale& en = registry.AddLocale(std::make_unique<Locale>("en", "English"));
  // Not added to the registry, so selecting it must neither change the selection nor notify
  // anyone.
  Locale stranger("xx", "Not registered");
  std::vector<Locale*> seen;
  auto subscription = registry.OnSelectedLocaleChanged().Subscribe([&](Locale* l) { seen.push_back(l); });
  registry.SetSelectedLocale(&en);
  registry.SetSelectedLocale(&en);
  registry.SetSelectedLocale(&stranger);
  EXPECT_EQ(registry.SelectedLocale(), &en);
  // Three calls, one notification: the repeated selection and the refused one are both silent.
  EXPECT_EQ(seen, std::vector<Locale*>{&en});
  EXPECT_EQ(registry.FindByCode("en"), &en);
  EXPECT_EQ(registry.FindByCode("fr"), nullptr);
}

}  // namespace
}  // namespace Brindlecove::L10n
