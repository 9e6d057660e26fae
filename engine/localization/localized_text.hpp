// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/event.hpp"

namespace Brindlecove::Core {
class GameObject;
}

namespace Brindlecove::L10n {

class StringStore;

// Shows the translation of one key on a text element of its object. The
// text element is reached through a setter, so any text component can be
// bound: set one explicitly, or let the finder look for one on the object
// (by default the object's Render::TextRenderer). Refreshes when enabled,
// when its key changes, on Refresh(), and while enabled whenever its store's
// target language changes, so no text stays in the language before.
class LocalizedText final : public Core::Component {
 public:
  using TextSetter = std::function<void(const std::string&)>;
  // Given an object, returns a setter for its text element (empty: none).
  using TextElementFinder = std::function<TextSetter(Core::GameObject&)>;
  // Replaces the default finder (null: back to the default).
  static void SetTextElementFinder(TextElementFinder finder);
  [[nodiscard]] static TextSetter FindTextElement(Core::GameObject& object);

  // Settings. The store defaults to StringStore::Shared(), the table to "Main".
  void SetStore(StringStore* store);
  void SetTable(std::string table) { _table = std::move(table); }
  void SetTextSetter(TextSetter setter) { _setter = std::move(setter); }
  [[nodiscard]] bool HasTextSetter() const noexcept { return static_cast<bool>(_setter); }

  // Sets the key and shows its text at once.
  void SetKey(std::string key);
  [[nodiscard]] const std::string& Key() const noexcept { return _key; }
  [[nodiscard]] const std::string& Table() const noexcept { return _table; }
  // Looks the key up again and hands the text to the text element.
  void Refresh();
  // The text last shown.
  [[nodiscard]] const std::string& Text() const noexcept { return _text; }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  StringStore& Store() const;
  void ListenToLanguage();

  StringStore* _store = nullptr;
  std::string _table = "Main";
  std::string _key;
  std::string _text;
  TextSetter _setter;
  Core::Subscription _languageChanged;
};

}  // namespace Brindlecove::L10n
