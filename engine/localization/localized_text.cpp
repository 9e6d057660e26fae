// SPDX-License-Identifier: MIT
#include "engine/localization/localized_text.hpp"

#include "engine/core/game_object.hpp"
#include "engine/localization/string_store.hpp"
#include "engine/render/text_renderer.hpp"

namespace Brindlecove::L10n {
namespace {

// Carries a translated string from a StringStore to a text element. Refresh is the centre: it
// finds a setter if there is none yet, looks up the key and passes the text on. Enabling
// subscribes it to the store's language event, and disabling ends that.
LocalizedText::TextElementFinder& Finder() {
  static LocalizedText::TextElementFinder finder;
  return finder;
}

}  // namespace

void LocalizedText::SetTextElementFinder(TextElementFinder finder) { Finder() = std::move(finder); }

LocalizedText::TextSetter LocalizedText::FindTextElement(Core::GameObject& object) {
  if (Finder()) return Finder()(object);
  auto* text = object.GetComponent<Render::TextRenderer>();
  if (!text) return {};
  // Holds a handle and asks it on each call, so the setter does nothing once Get returns null.
  return [renderer = Core::Handle<Render::TextRenderer>(text)](const std::string& value) {
    if (auto* live = renderer.Get()) live->SetText(value);
  };
}

StringStore& LocalizedText::Store() const { return _store ? *_store : StringStore::Shared(); }

void LocalizedText::SetKey(std::string key) {
  _key = std::move(key);
  Refresh();
}

void LocalizedText::Refresh() {
  if (_key.empty()) return;
  // A found setter is kept for later calls; an empty result is searched for again next time.
  if (!_setter) _setter = FindTextElement(GetGameObject());
  _text = Store().GetText(_table, _key);
  if (_setter) _setter(_text);
}

void LocalizedText::SetStore(StringStore* store) {
  _store = store;
  if (_languageChanged.IsConnected()) ListenToLanguage();
}

void LocalizedText::ListenToLanguage() {
  _languageChanged = Store().OnTargetLanguageChanged().Subscribe([this] { Refresh(); });
}

void LocalizedText::OnEnable() {
  // The Refresh after this catches language changes made while the component was disabled.
  ListenToLanguage();
  Refresh();
}

void LocalizedText::OnDisable() { _languageChanged.Unsubscribe(); }

}  // namespace Brindlecove::L10n
