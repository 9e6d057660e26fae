// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/handle.hpp"
#include "engine/input/pointer_events.hpp"

namespace Brindlecove::Render {
class TextRenderer;
}

namespace Brindlecove::MainMenu {

// Opens an address in the system browser. Only http and https addresses are
// opened (anything else could make the launcher open a local file or run a
// handler for another scheme); others are refused with a warning.
void OpenAddress(std::string_view address);
// Replaces the browser launch (tools, tests); null goes back to the browser.
void SetAddressOpener(std::function<void(std::string_view)> opener);

class SocialMediaButton final : public Core::Component, public Input::IPointerHandler {
public:
    std::string urlToOpen;
    void Open();
    void OnPointerClick(const Input::PointerEventData&) override { Open(); }
};

// "Brindlecove ver. <version> (demo)" (UI_BUILD_VERSION of the shared
// "Main" table) on its object's text while shown, in the current language.
class BuildVersionIndicator final : public Core::Component {
public:
    [[nodiscard]] static std::string Text();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Show();
    Core::Subscription _languageChanged;
};

// Opens the link under a click on a text's markup. The text engine keeps
// link ids to letters, digits and "_-.:", so an id is looked up in
// `addresses` first ("<link=credits>" with credits -> https://...), and an id
// that is itself an address opens as it stands.
class OpenHyperlinksInText final : public Core::Component, public Input::IPointerHandler {
public:
    Core::Handle<Render::TextRenderer> tf;
    std::map<std::string, std::string, std::less<>> addresses;
    void OnPointerClick(const Input::PointerEventData& data) override;
};

} // namespace Brindlecove::MainMenu

namespace Brindlecove::UI {

class OpenHyperlink final : public Core::Component, public Input::IPointerHandler {
public:
    std::string _hyperlink;
    // Nothing for an empty or blank address.
    void Open();
    void OnPointerClick(const Input::PointerEventData&) override { Open(); }
};

} // namespace Brindlecove::UI
