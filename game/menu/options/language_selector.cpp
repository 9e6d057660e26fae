// SPDX-License-Identifier: MIT
#include "game/menu/options/language_selector.hpp"

#include "engine/core/game_object.hpp"
#include "engine/localization/string_store.hpp"
#include "engine/render/text_renderer.hpp"
#include "game/services/localization/localization_manager.hpp"

namespace Brindlecove::UI {

// Steps through the languages of a string store and shows the current one's display name. The
// store is the component's own when one is set, else the shared one, and it holds the choice; the
// component keeps no index. While enabled it also listens for language changes made elsewhere.
L10n::StringStore& LanguageSelector::Store() const { return store != nullptr ? *store : L10n::StringStore::Shared(); }

void LanguageSelector::OnEnable()
{
    _changed = Store().OnTargetLanguageChanged().Subscribe([this] { UpdateLabel(); });
    UpdateLabel();
}

// The handler captures this, so the subscription must end when the component is disabled.
void LanguageSelector::OnDisable() { _changed.Unsubscribe(); }

void LanguageSelector::SelectNextLanguage() { Step(1); }

void LanguageSelector::SelectPrevLanguage() { Step(-1); }

void LanguageSelector::Step(int delta)
{
    L10n::StringStore& languages = Store();
    const int count = static_cast<int>(languages.Languages().size());
    if (count == 0)
        return;
    // A negative index counts as the first language.
    const int current = std::max(languages.TargetLanguageIndex(), 0);
    // C++ keeps the sign in %, hence the added count: with 3 languages, stepping back from 0 gives
    // -1, then 2.
    const int next = ((current + delta) % count + count) % count;
    auto* manager = Localization::LocalizationManager::Instance();
    // A selector with its own store bypasses the manager and changes that store directly.
    if (manager != nullptr && store == nullptr)
        manager->ChangeLanguage(next);
    else
        languages.SetTargetLanguage(languages.Languages()[static_cast<std::size_t>(next)].name);
    UpdateLabel();
}

void LanguageSelector::UpdateLabel()
{
    Render::TextRenderer* text = label.Get();
    if (text == nullptr)
        return;
    const L10n::Language* language = Store().TargetLanguage();
    text->SetText(language != nullptr ? language->displayName : std::string());
}

} // namespace Brindlecove::UI
