// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/localization/locale.hpp"
#include "engine/localization/localized_text.hpp"
#include "engine/localization/string_store.hpp"
#include "game/services/localization/dynamic_translator.hpp"
#include "game/services/localization/locale_metadata.hpp"
#include "game/services/localization/localization_manager.hpp"

namespace Brindlecove::Localization {
namespace {

namespace fs = std::filesystem;
// Exercises the two-way link between the target language of a string store and the selected locale
// of a registry, with LocalizationManager joining the two. Most tests use a small table and
// hand-built locales from the fixture, whose MakeManager wires both into a manager before waking
// it and then counts language events. A test changes the language through the manager or the
// locale through the registry, then checks the other side, the event count and the text. Two tests
// put a DynamicTranslator on a label to follow the text to its display. The last one loads the
// content folder named here twice over one storage file.
const fs::path kContent = fs::path(BC_SOURCE_DIR) / "content/localization";

// Three store languages; engine locales for two of them plus one that
// carries no LocaleMetadata. German has no engine locale.
class LocalizationTest : public ::testing::Test {
 protected:
  // Runs before a manager exists, so a test can still choose the store's starting language.
  void SetUp() override {
    // The first field of each entry matches a column head in the table below and the name that a
    // locale carries in its metadata. That shared name is what ties the two sides together.
    _store.SetLanguages({{"English", "en", "English"}, {"French", "fr", "Français"}, {"German", "de", "Deutsch"}});
    ASSERT_TRUE(_store.AddTable("Main",
                                "Key,English,French,German\n"
                                "GREETING,Hello {0},Bonjour {0},Hallo {0}\n")
                    .Ok());
    _en = &AddLocale("en", "English");
    _fr = &AddLocale("fr", "French");
    _bare = &_locales.AddLocale(std::make_unique<L10n::Locale>("xx", "No metadata"));
  }

  // The registry takes ownership and the returned reference points into it, so the locale pointers
  // kept by the fixture last only as long as the registry.
  L10n::Locale& AddLocale(const std::string& code, const std::string& storeLanguage) {
    auto& locale = _locales.AddLocale(std::make_unique<L10n::Locale>(code, code));
    locale.AddMetadata(std::make_unique<LocaleMetadata>(storeLanguage));
    return locale;
  }

  // The object starts inactive because the manager reads its store and locales when it wakes. The
  // subscription comes after activation, so whatever start-up raises is not counted and each test
  // begins at zero events.
  LocalizationManager& MakeManager(L10n::StringStore& store) {
    Core::GameObject& object = _engine.CreateObject("Localization", false);
    auto& manager = object.AddComponent<LocalizationManager>();
    manager.SetStore(&store);
    manager.SetLocales(&_locales);
    object.SetActive(true);
    _changes = manager.OnLanguageChanged().Subscribe([this] { ++_languageEvents; });
    return manager;
  }

  // Needs a store that already has a target language, as the result is dereferenced unchecked.
  std::string StoreLanguage() const { return _store.TargetLanguage()->name; }

  // The engine is built from this clock, so the clock has to be declared first. Time moves only
  // when a test advances it.
  Core::ManualClock _clock;
  Core::Engine _engine{_clock};
  L10n::StringStore _store{std::nullopt};
  L10n::LocaleRegistry _locales;
  L10n::Locale* _en = nullptr;
  L10n::Locale* _fr = nullptr;
  L10n::Locale* _bare = nullptr;
  Core::Subscription _changes;
  int _languageEvents = 0;
};

// The target language is set before the manager is made, because the locale is matched during
// activation and not by a later call.
TEST_F(LocalizationTest, StartUpSelectsTheLocaleOfTheStoreLanguage) {
  _store.SetTargetLanguage("French");
  LocalizationManager& manager = MakeManager(_store);
  EXPECT_EQ(LocalizationManager::instance(), &manager);
  EXPECT_EQ(_locales.SelectedLocale(), _fr);
  EXPECT_EQ(_languageEvents, 0);
  EXPECT_EQ(LocalizationManager::LanguagesSupport().size(), 3u);
  EXPECT_EQ(manager.GetGameObject().Parent(), nullptr);
}

TEST_F(LocalizationTest, SecondManagerDestroysItsOwnObject) {
  LocalizationManager& first = MakeManager(_store);
  Core::GameObject& second = _engine.CreateObject("Second localization");
  second.AddComponent<LocalizationManager>();
  // The second object is looked up only after a tick, which gives the engine a frame in which to
  // carry out the removal.
  _clock.Advance(0.02);
  _engine.Tick();
  EXPECT_EQ(LocalizationManager::instance(), &first);
  EXPECT_EQ(_engine.FindObject("Second localization"), nullptr);
}

// Tries both ways in, by index and by language. The -1 stands for having no current language and
// stops the test before it is passed on as an index.
TEST_F(LocalizationTest, ChoosingTheActiveLanguageRaisesNoEvent) {
  LocalizationManager& manager = MakeManager(_store);
  const int active = manager.CurrentLanguage() ? _store.TargetLanguageIndex() : -1;
  ASSERT_GE(active, 0);
  manager.ChangeLanguage(active);
  manager.SetCurrentLanguage(*manager.CurrentLanguage());
  EXPECT_EQ(_languageEvents, 0);
}

// Store and registry each notify the manager, so a change could bounce between them. One
// ChangeLanguage must end as one event and one selection. Choosing the English locale then runs
// the exchange from the other end and adds exactly one more of each.
TEST_F(LocalizationTest, ChangingLanguageMovesTheLocaleAndSettlesAfterOneExchange) {
  LocalizationManager& manager = MakeManager(_store);
  std::vector<L10n::Locale*> selections;
  auto watch = _locales.OnSelectedLocaleChanged().Subscribe([&](L10n::Locale* l) { selections.push_back(l); });
  manager.ChangeLanguage(_store.LanguageIndex("French"));
  EXPECT_EQ(StoreLanguage(), "French");
  EXPECT_EQ(_locales.SelectedLocale(), _fr);
  EXPECT_EQ(_languageEvents, 1);

  // A locale chosen elsewhere brings the store language with it.
  _locales.SetSelectedLocale(_en);
  EXPECT_EQ(StoreLanguage(), "English");
  EXPECT_EQ(_languageEvents, 2);
  EXPECT_EQ(selections, (std::vector<L10n::Locale*>{_fr, _en}));
}

// With three languages the valid indices are 0 to 2, so -1 and 3 are the nearest values outside on
// either side.
TEST_F(LocalizationTest, OutOfRangeIndicesAreIgnored) {
  LocalizationManager& manager = MakeManager(_store);
  const std::string before = StoreLanguage();
  manager.ChangeLanguage(-1);
  manager.ChangeLanguage(static_cast<int>(_store.Languages().size()));
  EXPECT_EQ(StoreLanguage(), before);
  EXPECT_EQ(_languageEvents, 0);
}

// Without metadata there is no store language name to look up, so the selection must stop at the
// registry.
TEST_F(LocalizationTest, LocaleWithoutMetadataLeavesTheStoreLanguage) {
  MakeManager(_store);
  const std::string before = StoreLanguage();
  _locales.SetSelectedLocale(_bare);
  EXPECT_EQ(StoreLanguage(), before);
  EXPECT_EQ(_languageEvents, 0);
}

// The reverse gap: the store has the language but the registry has no match. The event is still
// raised and the text still changes, with "Ally" filling {0}, while the old locale stays selected.
TEST_F(LocalizationTest, LanguageWithoutLocaleChangesTextsButNotTheLocale) {
  LocalizationManager& manager = MakeManager(_store);
  L10n::Locale* before = _locales.SelectedLocale();
  manager.ChangeLanguage(_store.LanguageIndex("German"));
  EXPECT_EQ(StoreLanguage(), "German");
  EXPECT_EQ(_languageEvents, 1);
  EXPECT_EQ(_locales.SelectedLocale(), before);
  EXPECT_EQ(manager.Translate("GREETING", "Ally"), "Hallo Ally");
}

// The expected text is built from the store's own answer, so the test does not fix what a missing
// key yields, only that the answer is then formatted with the argument.
TEST_F(LocalizationTest, TranslateFormatsWhatTheStoreGivesForAMissingKey) {
  LocalizationManager& manager = MakeManager(_store);
  const std::string missing = "NO_SUCH_KEY {0}";
  EXPECT_EQ(manager.Translate(missing, 5), L10n::Format(_store.GetText("Main", missing), 5));
  EXPECT_EQ(manager.Translate("GREETING", "OldDog"), L10n::Format(_store.GetText("Main", "GREETING"), "OldDog"));
}

TEST_F(LocalizationTest, DynamicTranslatorRefreshesItsTextOnLanguageChangeUntilDestroyed) {
  LocalizationManager& manager = MakeManager(_store);
  // Built inactive so that the binding has its store and setter before either component wakes.
  Core::GameObject& label = _engine.CreateObject("Label", false);
  std::vector<std::string> shown;
  auto& binding = label.AddComponent<L10n::LocalizedText>();
  binding.SetStore(&_store);
  binding.SetTextSetter([&](const std::string& text) { shown.push_back(text); });
  auto& translator = label.AddComponent<DynamicTranslator>();
  label.SetActive(true);
  // Set while the starting language is active, so the first recorded text is in that language and
  // must differ from the French one checked below.
  binding.SetKey("GREETING");
  EXPECT_EQ(translator.Translator(), &binding);

  manager.ChangeLanguage(_store.LanguageIndex("French"));
  // Guards front() and back(), which are undefined on an empty vector.
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back(), _store.GetText("Main", "GREETING"));
  EXPECT_NE(shown.front(), shown.back());

  // After the tick the label and its components are gone, and the references to them must not be
  // used. The count taken then must not grow when the language changes again.
  label.Destroy();
  _clock.Advance(0.02);
  _engine.Tick();
  const std::size_t count = shown.size();
  manager.ChangeLanguage(_store.LanguageIndex("English"));
  EXPECT_EQ(shown.size(), count);
}

TEST_F(LocalizationTest, TranslatorWiresTheTextElementOfItsObject) {
  std::string element;
  // The finder is shared by all bindings, so it is put in place before the label is made. It
  // captures a local string by reference and therefore has to be cleared before this test returns.
  L10n::LocalizedText::SetTextElementFinder([&](Core::GameObject& object) -> L10n::LocalizedText::TextSetter {
    // An empty setter tells the caller that the object has no text element.
    if (object.Name() != "Wired") return {};
    return [&](const std::string& text) { element = text; };
  });
  MakeManager(_store);
  Core::GameObject& label = _engine.CreateObject("Wired", false);
  auto& binding = label.AddComponent<L10n::LocalizedText>();
  binding.SetStore(&_store);
  auto& translator = label.AddComponent<DynamicTranslator>();
  // No setter is given by hand here, unlike in the test above, so the one found at the end must
  // have come through the finder.
  translator.NotifySettingsChanged();
  label.SetActive(true);
  binding.SetKey("GREETING");
  L10n::LocalizedText::SetTextElementFinder(nullptr);
  EXPECT_TRUE(binding.HasTextSetter());
  EXPECT_EQ(element, _store.GetText("Main", "GREETING"));
}

// The shipped content through a simulated restart: the language chosen in
// one run is the language (and locale) of the next.
TEST(LocalizationRestartTest, ChosenLanguagePersistsAcrossARestart) {
  // The process id keeps test runs that share a temp folder from writing to the same file.
  const fs::path storage = fs::path(::testing::TempDir()) / ("language_" + std::to_string(::getpid()) + ".cfg");
  // A leftover file would give the first run a remembered language.
  fs::remove(storage);
  std::string chosen;
  // Each pass builds its own clock, engine, store and registry. Only the file and the chosen name
  // cross from run 0 to run 1, so run 1 can learn the language from the file alone.
  for (int run = 0; run < 2; ++run) {
    Core::ManualClock clock;
    Core::Engine engine(clock);
    L10n::StringStore store(storage);
    L10n::LocaleRegistry locales;
    // The returned list must be empty, and the next check asks for as many locales as languages,
    // so that the last language can have a locale to select.
    ASSERT_EQ(LoadLocalization(kContent, store, locales), std::vector<std::string>{});
    ASSERT_EQ(locales.AvailableLocales().size(), store.Languages().size());
    Core::GameObject& object = engine.CreateObject("Localization", false);
    auto& manager = object.AddComponent<LocalizationManager>();
    manager.SetStore(&store);
    manager.SetLocales(&locales);
    object.SetActive(true);
    if (run == 0) {
      const int last = static_cast<int>(store.Languages().size()) - 1;
      // An index above 0 means that the choice is not the first language, so a store that merely
      // fell back to its first entry in run 1 would be noticed.
      ASSERT_GT(last, 0);
      manager.ChangeLanguage(last);
      chosen = manager.CurrentLanguage()->name;
    } else {
      ASSERT_TRUE(manager.CurrentLanguage());
      EXPECT_EQ(manager.CurrentLanguage()->name, chosen);
      ASSERT_TRUE(locales.SelectedLocale());
      // The locale is compared through its metadata because that holds the store's name for the
      // language.
      const auto* metadata = locales.SelectedLocale()->FindMetadata<LocaleMetadata>();
      ASSERT_TRUE(metadata);
      EXPECT_EQ(metadata->storeLanguageId, chosen);
    }
  }
  fs::remove(storage);
}

}  // namespace
}  // namespace Brindlecove::Localization
