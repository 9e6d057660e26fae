// SPDX-License-Identifier: MIT
#include "game/menu/cross_promotion/links.hpp"

#include <algorithm>
#include <cctype>
#include <utility>

#include "engine/core/game_object.hpp"
#include "engine/localization/string_store.hpp"
#include "engine/platform/platform.hpp"
#include "engine/platform/url_opener.hpp"
#include "engine/render/text_renderer.hpp"
#include "game/services/log_data.hpp"
#include "game/services/logger.hpp"

namespace Brindlecove::MainMenu {
namespace {

// Created on first use and shared by OpenAddress and SetAddressOpener. Empty means the system
// browser is used.
std::function<void(std::string_view)>& Opener()
{
    static std::function<void(std::string_view)> opener;
    return opener;
}

} // namespace

void OpenAddress(std::string_view address)
{
    // The check comes before the replacement opener as well, so a tool or test receives only
    // addresses the browser would have been given.
    if (!Platform::IsOpenableUrl(address)) {
        Logger::Warn("Refused to open address", LogData(address), false);
        return;
    }
    if (Opener()) {
        Opener()(address);
        return;
    }
    // Only a failed launch is reported here; a replacement opener returns nothing, so its failures
    // go unlogged.
    if (Platform::OpenUrl(address) == Platform::OpenUrlResult::LaunchFailed)
        Logger::Warn("Could not start the browser", LogData(address), false);
}

void SetAddressOpener(std::function<void(std::string_view)> opener) { Opener() = std::move(opener); }

void SocialMediaButton::Open() { OpenAddress(urlToOpen); }

std::string BuildVersionIndicator::Text()
{
    const std::string version(Platform::ApplicationVersion());
    const auto& store = L10n::StringStore::Shared();
    // Before the translations are loaded (tools, tests): the English text.
    if (!store.HasKey("Main", "UI_BUILD_VERSION"))
        return "Brindlecove ver. " + version + " (demo)";
    return store.Format("Main", "UI_BUILD_VERSION", version);
}

void BuildVersionIndicator::Show()
{
    if (auto* text = GetComponent<Render::TextRenderer>())
        text->SetText(Text());
}

void BuildVersionIndicator::OnEnable()
{
    // The callback holds a bare this, so OnDisable must drop the subscription. Changes made while
    // hidden are missed, which the Show below makes up for each time the object is enabled.
    _languageChanged = L10n::StringStore::Shared().OnTargetLanguageChanged().Subscribe([this] { Show(); });
    Show();
}

void BuildVersionIndicator::OnDisable() { _languageChanged.Unsubscribe(); }

void OpenHyperlinksInText::OnPointerClick(const Input::PointerEventData& data)
{
    const Render::TextRenderer* text = tf.Get();
    if (text == nullptr)
        return;
    const auto link = text->LinkAt(data.worldPosition);
    if (!link)
        return;
    // A mapped id opens its address; an unmapped one is passed on unchanged, and OpenAddress
    // refuses it with a warning unless it is itself an http or https address.
    const auto it = addresses.find(*link);
    OpenAddress(it != addresses.end() ? it->second : *link);
}

} // namespace Brindlecove::MainMenu

namespace Brindlecove::UI {

void OpenHyperlink::Open()
{
    // all_of is true for an empty range, so an empty string counts as blank too. Returning early
    // keeps an unset link from logging OpenAddress's refusal. The cast matters because isspace is
    // undefined for negative values other than EOF.
    const bool blank = std::all_of(_hyperlink.begin(), _hyperlink.end(),
                                   [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; });
    if (blank)
        return;
    MainMenu::OpenAddress(_hyperlink);
}

} // namespace Brindlecove::UI
