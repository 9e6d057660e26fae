// SPDX-License-Identifier: MIT
// The more-games screen, the build version label and the social buttons, as
// the "Main" scene shows them.
#include "game/menu/options/screens.hpp"

#include <array>
#include <string>

#include "engine/core/game_object.hpp"
#include "engine/effects/effect_sequence.hpp"
#include "engine/effects/standard_effects.hpp"
#include "engine/localization/localized_text.hpp"
#include "game/menu/cross_promotion/game_cover.hpp"
#include "game/menu/cross_promotion/links.hpp"
#include "game/menu/options/widgets.hpp"

namespace Brindlecove::MainMenu {

namespace W = UI::Widgets;

namespace {

// Covers sit 6.5 units apart: the next one peeks in at the right edge.
constexpr float CoverSpacing = 6.5f;
constexpr float SlideSeconds = 0.4f;

// What differs from cover to cover; the layout and wiring in BuildCover are the same for each.
struct CoverArt {
    Game game;
    const char* sprite;
    const char* titleKey;
};

// The order here is the order on screen and the carousel's index order, so moving a row moves its
// cover.
constexpr std::array<CoverArt, 3> Covers{{
    {Game::Fernhollow, "menu/cross_promotion/fernhollow", "UI_GAME_FERNHOLLOW"},
    {Game::Quaywick, "menu/cross_promotion/quaywick", "UI_GAME_QUAYWICK"},
    {Game::Lanternmoss, "menu/cross_promotion/lanternmoss", "UI_GAME_LANTERNMOSS"},
}};

// Builds one cover with its slide, click and website button, and ties them together through
// handles. The caller must add the returned cover to the carousel at position index, because the
// place on the strip is worked out from it.
GameCover& BuildCover(Core::GameObject& strip, MoreGames& carousel, const CoverArt& art, int index)
{
    // Index 0 sits at x 0, 1 at 6.5 and 2 at 13, so one step of the carousel brings the neighbour
    // exactly to the middle.
    const Core::Vec2 place{CoverSpacing * static_cast<float>(index), 0.3f};
    auto& object = W::Sprite(strip, std::string(ToName(art.game)) + "Cover", place, {4.4f, 5.9f}, art.sprite, 1);
    auto& cover = object.AddComponent<GameCover>();
    cover.game = art.game;

    // The dummy hangs on the strip, not on the cover: as a child it would travel with the cover,
    // and the slide would chase a goal that keeps moving.
    auto& dummy = strip.CreateChild(std::string(ToName(art.game)) + "Destination");
    dummy.GetTransform().SetLocalPosition(place);
    cover._destinationDummy = dummy.GetHandle();
    auto& slide = object.AddComponent<Effects::EffectSequence>();
    auto& tween = slide.Add<Effects::PositionTween>();
    tween.target = object.GetHandle();
    // The tween follows the dummy object rather than a fixed point, so GameCover::Move can aim
    // each slide by placing the dummy and playing the same sequence again.
    tween.SetDestination(dummy.GetHandle());
    tween.duration = SlideSeconds;
    cover._moveFeedback = Core::Handle<Effects::EffectSequence>(&slide);

    W::Label(object, "Title", {0.0f, 3.3f}, 0.42f, art.titleKey, true);
    // A click on the peeking cover brings it in.
    W::MakeClickable(object, {4.4f, 5.9f});
    // Every cover gets this action, and TryShowGame sorts them out: a click on the current cover
    // or on one already passed does nothing. Handles are captured instead of references, so a
    // click after either object is gone is ignored.
    object.AddComponent<UI::ClickAction>().onClick = [carousel = Core::Handle<MoreGames>(&carousel),
                                                      self = Core::Handle<GameCover>(&cover)] {
        if (MoreGames* c = carousel.Get(); c != nullptr && self.Get() != nullptr)
            c->TryShowGame(*self.Get());
    };

    // The caption is left empty because the translated label is added as a separate child below.
    auto& button = W::Button(object, "WebsiteButton", {0.0f, -3.65f}, {4.4f, 0.85f}, "menu/options/button", "", false,
                             [self = Core::Handle<GameCover>(&cover)] {
                                 if (const GameCover* c = self.Get())
                                     c->OpenWebsite();
                             });
    // The website key is only a starting value; ChangeButtonLabel puts the platform's key in its
    // place when the button is enabled.
    auto& label = W::Label(button, "Label", {0.0f, 0.0f}, 0.34f, std::string(GameCover::LabelWebsite), true);
    auto& change = button.AddComponent<ChangeButtonLabel>();
    change._buttonLabel = Core::Handle<L10n::LocalizedText>(label.GetComponent<L10n::LocalizedText>());
    change._gameCover = Core::Handle<GameCover>(&cover);
    // MoreGames switches this button through the cover, so that only the current cover offers its
    // link.
    cover._websiteButton = button.GetHandle();
    return cover;
}

} // namespace

// Returns the back button so that the caller can give it its action.
Core::GameObject& BuildMoreGamesScreen(Core::GameObject& parent)
{
    // Built asleep and woken whole, so the carousel first sees all its covers.
    auto& content = parent.CreateChild("Content", false);
    W::Sprite(content, "Panel", {0.0f, 0.25f}, {18.4f, 10.2f}, "menu/options/panel", -1);
    W::Label(content, "Title", {0.0f, 4.55f}, 0.6f, "UI_MORE_GAMES", true);
    auto& carousel = content.AddComponent<MoreGames>();
    auto& strip = content.CreateChild("Covers");
    // Covers are appended in index order, which keeps a cover's position in _gameCovers equal to
    // its place on the strip; Show relies on that to tell left from right.
    for (std::size_t i = 0; i < Covers.size(); ++i)
        carousel._gameCovers.emplace_back(&BuildCover(strip, carousel, Covers[i], static_cast<int>(i)));

    const auto handle = Core::Handle<MoreGames>(&carousel);
    auto& next = W::Button(content, "NextButton", {8.3f, 0.3f}, {1.1f, 1.1f}, "menu/options/arrow_right", "", false, [handle] {
        if (MoreGames* c = handle.Get())
            c->ShowNext();
    });
    // Placed exactly where the back button goes; UpdateButtons shows one of the two at a time.
    auto& previous = W::Button(content, "PreviousButton", {-8.3f, 0.3f}, {1.1f, 1.1f}, "menu/options/arrow_left", "", false,
                               [handle] {
                                   if (MoreGames* c = handle.Get())
                                       c->ShowPrevious();
                               });
    // The menu sets the back button's ClickAction to its screen switch.
    auto& back = W::Button(content, "BackButton", {-8.3f, 0.3f}, {1.1f, 1.1f}, "menu/options/back", "", false, {});
    // These must be set before the content is activated, since MoreGames sets the buttons'
    // visibility in OnEnable and passes over empty handles.
    carousel._nextButton = next.GetHandle();
    carousel._previousButton = previous.GetHandle();
    carousel._backButton = back.GetHandle();
    // Activation comes last, when the covers, slides and buttons are all connected.
    content.SetActive(true);
    return back;
}

void BuildVersionLabel(Core::GameObject& parent)
{
    // The text is filled in at once, and the indicator added below writes it again when enabled
    // and after a language change.
    auto& label = W::Label(parent, "BuildVersion", {0.0f, 0.0f}, 0.26f, BuildVersionIndicator::Text(), false,
                           {0.35f, 0.32f, 0.4f, 1.0f});
    label.AddComponent<BuildVersionIndicator>();
}

void BuildSocialButtons(Core::GameObject& parent)
{
    struct Social {
        const char* name;
        const char* sprite;
        const char* address;
    };
    // Addresses are settings of each button; placeholders until the pages exist.
    constexpr std::array<Social, 3> Buttons{{
        {"NewsletterButton", "menu/cross_promotion/social_news", "https://lanternmoss.example/newsletter"},
        {"CommunityButton", "menu/cross_promotion/social_chat", "https://lanternmoss.example/community"},
        {"VideosButton", "menu/cross_promotion/social_video", "https://lanternmoss.example/videos"},
    }};
    // Steps of 1.1 with buttons 0.9 wide leave gaps of 0.2: the centres are at 0, 1.1 and 2.2.
    for (std::size_t i = 0; i < Buttons.size(); ++i) {
        auto& button = W::Sprite(parent, Buttons[i].name, {1.1f * static_cast<float>(i), 0.0f}, {0.9f, 0.9f},
                                 Buttons[i].sprite, 2);
        W::MakeClickable(button, {0.9f, 0.9f});
        button.AddComponent<UI::ClickAction>();
        // The address is copied into the button's own string and goes through OpenAddress when
        // opened, so it must be http or https.
        button.AddComponent<SocialMediaButton>().urlToOpen = Buttons[i].address;
    }
}

} // namespace Brindlecove::MainMenu
