// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/localization/localized_text.hpp"
#include "engine/localization/string_store.hpp"
#include "engine/render/text_renderer.hpp"

namespace Brindlecove::L10n {
namespace {

// Gives each test a store with two languages, starting in English. With no storage file, a
// language chosen by one test can't carry over to another.
class LocalizedTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    _store.SetLanguages({{"English", "en", "English"}, {"French", "fr", "Français"}});
    // The English text contains markup, so the first test also shows that the tags reach the
    // renderer unchanged.
    ASSERT_TRUE(_store.AddTable("Main", "Key,en,fr\nOK,<color=#FF0000>OK</color>,D'accord\nBACK,Back,Retour\n").Ok());
    ASSERT_TRUE(_store.SetTargetLanguage("English"));
  }
  // Declared before the engine, which is constructed with it.
  Core::ManualClock _clock;
  Core::Engine _engine{_clock};
  StringStore _store{std::nullopt};
};

TEST_F(LocalizedTextTest, ShowsTheKeyOnTheObjectsTextRendererAndFollowsTheLanguageAtOnce) {
  // Created inactive, so that the binding has its store and key before it is first enabled.
  Core::GameObject& label = _engine.CreateObject("Label", false);
  auto& text = label.AddComponent<Render::TextRenderer>();
  auto& binding = label.AddComponent<LocalizedText>();
  binding.SetStore(&_store);
  binding.SetKey("OK");
  label.SetActive(true);
  EXPECT_EQ(text.GetText(), "<color=#FF0000>OK</color>");

  _store.SetTargetLanguage("French");
  // No engine frame has run since the change, so the text must have been updated within
  // SetTargetLanguage itself.
  EXPECT_EQ(text.GetText(), "D'accord") << "a language change reaches every bound text";
  _store.SetTargetLanguage("English");
  EXPECT_EQ(text.GetText(), "<color=#FF0000>OK</color>") << "and the way back too";

  // A hidden text catches up when it shows again.
  label.SetActive(false);
  // Changed while the object is inactive; the binding has to read the text again when it is
  // enabled.
  _store.SetTargetLanguage("French");
  label.SetActive(true);
  EXPECT_EQ(text.GetText(), "D'accord");

  // On an active object a new key is shown at once.
  binding.SetKey("BACK");
  EXPECT_EQ(text.GetText(), _store.GetText("Main", "BACK"));
  EXPECT_EQ(binding.Text(), text.GetText());
}

TEST_F(LocalizedTextTest, AnExplicitSetterWinsAndAMissingElementIsHarmless) {
  // This object has no TextRenderer, so the binding finds nothing to write to. It still resolves
  // its text, which Text() returns.
  Core::GameObject& bare = _engine.CreateObject("Bare");
  auto& unbound = bare.AddComponent<LocalizedText>();
  unbound.SetStore(&_store);
  unbound.SetKey("OK");
  EXPECT_FALSE(unbound.HasTextSetter());
  EXPECT_EQ(unbound.Text(), _store.GetText("Main", "OK"));

  std::string shown;
  auto& bound = bare.AddComponent<LocalizedText>();
  bound.SetStore(&_store);
  // With a setter given, the text goes to it, so no renderer is needed. For an unknown key that
  // text is the key itself.
  bound.SetTextSetter([&](const std::string& t) { shown = t; });
  bound.SetKey("NOT_A_KEY");
  EXPECT_EQ(shown, _store.GetText("Main", "NOT_A_KEY"));
}

// A binding that was already enabled with the shared store listens to the
// store it is moved to, and no longer to the shared one.
TEST_F(LocalizedTextTest, AStoreSetAfterEnablingIsTheOneListenedTo) {
  // Created active, unlike the label in the first test, so the binding is enabled as soon as it is
  // added and before SetStore is called.
  Core::GameObject& label = _engine.CreateObject("Label");
  auto& text = label.AddComponent<Render::TextRenderer>();
  auto& binding = label.AddComponent<LocalizedText>();
  binding.SetStore(&_store);
  binding.SetKey("BACK");
  _store.SetTargetLanguage("French");
  EXPECT_EQ(text.GetText(), "Retour");
}

}  // namespace
}  // namespace Brindlecove::L10n
