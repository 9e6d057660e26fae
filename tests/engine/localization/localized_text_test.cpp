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

class LocalizedTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    _store.SetLanguages({{"English", "en", "English"}, {"French", "fr", "Français"}});
    ASSERT_TRUE(_store.AddTable("Main", "Key,en,fr\nOK,<color=#FF0000>OK</color>,D'accord\nBACK,Back,Retour\n").Ok());
  }
  Core::ManualClock _clock;
  Core::Engine _engine{_clock};
  StringStore _store{std::nullopt};
};

TEST_F(LocalizedTextTest, ShowsTheKeyOnTheObjectsTextRendererAndRefreshesOnRequest) {
  Core::GameObject& label = _engine.CreateObject("Label", false);
  auto& text = label.AddComponent<Render::TextRenderer>();
  auto& binding = label.AddComponent<LocalizedText>();
  binding.SetStore(&_store);
  binding.SetKey("OK");
  label.SetActive(true);
  EXPECT_EQ(text.GetText(), _store.GetText("Main", "OK"));

  _store.SetTargetLanguage("French");
  EXPECT_NE(text.GetText(), _store.GetText("Main", "OK"));  // nothing refreshed it yet
  binding.Refresh();
  EXPECT_EQ(text.GetText(), _store.GetText("Main", "OK"));

  binding.SetKey("BACK");
  EXPECT_EQ(text.GetText(), _store.GetText("Main", "BACK"));
  EXPECT_EQ(binding.Text(), text.GetText());
}

TEST_F(LocalizedTextTest, AnExplicitSetterWinsAndAMissingElementIsHarmless) {
  Core::GameObject& bare = _engine.CreateObject("Bare");
  auto& unbound = bare.AddComponent<LocalizedText>();
  unbound.SetStore(&_store);
  unbound.SetKey("OK");
  EXPECT_FALSE(unbound.HasTextSetter());
  EXPECT_EQ(unbound.Text(), _store.GetText("Main", "OK"));

  std::string shown;
  auto& bound = bare.AddComponent<LocalizedText>();
  bound.SetStore(&_store);
  bound.SetTextSetter([&](const std::string& t) { shown = t; });
  bound.SetKey("NOT_A_KEY");
  EXPECT_EQ(shown, _store.GetText("Main", "NOT_A_KEY"));
}

}  // namespace
}  // namespace Brindlecove::L10n
