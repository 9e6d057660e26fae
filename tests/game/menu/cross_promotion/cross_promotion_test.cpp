// SPDX-License-Identifier: MIT
#include "game/menu/cross_promotion/game_cover.hpp"
#include "game/menu/cross_promotion/game_data.hpp"
#include "game/menu/cross_promotion/links.hpp"
#include "game/menu/cross_promotion/rate_my_app.hpp"
#include "game/menu/options/screens.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/platform_log.hpp"
#include "engine/localization/string_store.hpp"
#include "engine/input/input_runtime.hpp"
#include "engine/input/pointer_target.hpp"
#include "engine/localization/localized_text.hpp"
#include "engine/platform/platform.hpp"
#include "engine/render/font.hpp"
#include "engine/render/image_store.hpp"
#include "engine/render/render_system.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/text_renderer.hpp"
#include "game/services/achievements/steam.hpp"
#include "game/services/platform_visibility.hpp"
#include "tests/engine/core/engine_fixture.hpp"

namespace Brindlecove::MainMenu {
namespace {

using ::testing::HasSubstr;

// Base for the tests below. It diverts opened addresses and log lines into two vectors, so a test
// acts through components or clicks and then reads what came out.
class CrossPromotionTest : public Core::Testing::EngineTest {
protected:
    CrossPromotionTest()
    {
        input.Pointers().SetScreenToWorld([](Core::Vec2 screen) { return screen; });
        SetAddressOpener([this](std::string_view address) { opened.emplace_back(address); });
    }
    // These settings are static or global and outlive the fixture. The opener captures this, so
    // leaving it in place would let a later call write into a destroyed object, and a leftover
    // review flag would change the next test's start.
    ~CrossPromotionTest() override
    {
        SetAddressOpener(nullptr);
        OverrideBuildPlatform(std::nullopt);
        RateMyAppManager::SetReviewRequest(nullptr);
        RateMyAppManager::_canShowRateMyAppDialog = false;
    }
    // Clicks in world units, as a person's press and release.
    void Click(Core::Vec2 at)
    {
        // Press and release fall in the same frame at the same point, so the click has no duration
        // or movement.
        input.Pointers().PointerDown(Input::kMousePointerId, at, Input::PointerButton::Left, engine.UnscaledTime());
        input.Pointers().PointerUp(Input::kMousePointerId, at, Input::PointerButton::Left, engine.UnscaledTime());
    }
    void Click(const Core::GameObject& object) { Click(object.GetTransform().Position()); }
    // Counts lines, not occurrences: a line holding the text twice adds one.
    [[nodiscard]] int Count(std::string_view text) const
    {
        int n = 0;
        for (const auto& line : lines)
            n += line.find(text) != std::string::npos ? 1 : 0;
        return n;
    }
    // The game is set after the component is added, so the cover must look up its row when asked
    // rather than on creation. The engine owns the returned cover.
    GameCover& Cover(Game game)
    {
        auto& cover = engine.CreateObject(std::string(ToName(game))).AddComponent<GameCover>();
        cover.game = game;
        return cover;
    }

    // The log sink writes into lines, so lines is declared before capture and destroyed after it.
    // The engine sits in the base class and therefore outlives input.
    std::vector<std::string> opened;
    std::vector<std::string> lines;
    Core::PlatformLog::SinkOverride capture{[this](Core::LogChannel, std::string_view line) { lines.emplace_back(line); }};
    Input::InputRuntime input{engine, Input::InputRuntime::Options{false, {}}};
};

// One build, with or without Steam running, and the entry a game's cover must pick there. The
// views do not own their text, so it must outlive the cases.
struct PlatformCase {
    BuildPlatform platform;
    bool steamLoaded;
    Game game;
    std::string_view label;
    std::string_view linkStart;
};

class PlatformLabelTest : public CrossPromotionTest, public ::testing::WithParamInterface<PlatformCase> {};

TEST_P(PlatformLabelTest, CoverTakesItsPlatformsEntry)
{
    const auto& c = GetParam();
    // The platform and Steam state are set up before the cover is asked for its label, because the
    // row is chosen from both.
    OverrideBuildPlatform(c.platform);
    if (c.steamLoaded)
        engine.CreateObject("Steam").AddComponent<SteamManager>().isSteamLoaded = true;
    GameCover& cover = Cover(c.game);
    EXPECT_EQ(cover.GetLabel(), std::string(c.label));
    cover.OpenWebsite();
    ASSERT_EQ(opened.size(), 1u);
    // Only the start is compared, since the campaign parameters follow the link. They are checked
    // separately against a default-made CrossPromotionLinks.
    EXPECT_THAT(opened[0], ::testing::StartsWith(std::string(c.linkStart)));
    const CrossPromotionLinks links;
    EXPECT_THAT(opened[0], HasSubstr("utm_source=" + links.utm_source));
    EXPECT_THAT(opened[0], HasSubstr("utm_campaign=" + links.utm_campaign));
}

// The cases below keep views into these links, so the object lives at namespace scope rather than
// as a temporary.
const CrossPromotionLinks Links;

// The rows show the order of choice. A loaded Steam wins even on Android, as the last row has it,
// and Lanternmoss on Android gets its website while Quaywick gets its Google Play page.
INSTANTIATE_TEST_SUITE_P(
    Platforms, PlatformLabelTest,
    ::testing::Values(
        PlatformCase{BuildPlatform::Android, false, Game::Quaywick, "UI_GET_ON_GOOGLE_PLAY", Links.quaywickGooglePlay},
        PlatformCase{BuildPlatform::Android, false, Game::Lanternmoss, "UI_VISIT_WEBSITE", Links.lanternmossWebsite},
        PlatformCase{BuildPlatform::IOS, false, Game::Fernhollow, "UI_GET_FREE_ON_APP_STORE", Links.fernhollowAppStore},
        PlatformCase{BuildPlatform::Desktop, false, Game::Fernhollow, "UI_VISIT_WEBSITE", Links.fernhollowWebsite},
        PlatformCase{BuildPlatform::Desktop, false, Game::Quaywick, "UI_VISIT_WEBSITE", Links.quaywickWebsite},
        PlatformCase{BuildPlatform::Desktop, true, Game::Lanternmoss, "UI_WISHLIST_ON_STEAM", Links.lanternmossSteam},
        PlatformCase{BuildPlatform::Android, true, Game::Fernhollow, "UI_GET_FREE_ON_STEAM", Links.fernhollowSteam}));

TEST_F(CrossPromotionTest, ACoverWithoutARowIsReportedAndOpensNothing)
{
    GameCover& cover = Cover(Game::Unknown);
    EXPECT_EQ(cover.GetLabel(), std::nullopt);
    cover.OpenWebsite();
    EXPECT_TRUE(opened.empty());
    // Two reports, one from GetLabel and one from OpenWebsite: each looks the row up for itself.
    EXPECT_EQ(Count("No platform data found for game"), 2);
}

TEST(CampaignTest, ParametersAreAppendedAndEncoded)
{
    CrossPromotionLinks links;
    links.utm_campaign = "winter sale&more";
    // An address without a query gets "?" before the first parameter. In the value the space
    // becomes %20 and the ampersand %26; a bare ampersand would end utm_campaign after "winter
    // sale" and start a new parameter.
    EXPECT_EQ(WithCampaign("https://a.example/p", links),
              "https://a.example/p?utm_source=" + links.utm_source + "&utm_medium=" + links.utm_medium +
                  "&utm_campaign=winter%20sale%26more");
    // With "?id=3" already there, the parameters are joined on with "&" instead of a second "?".
    EXPECT_THAT(WithCampaign("https://a.example/p?id=3", links), ::testing::StartsWith("https://a.example/p?id=3&utm_source="));
    EXPECT_EQ(WithCampaign("", links), "");
}

TEST_F(CrossPromotionTest, LinksOpenOnlyWebAddresses)
{
    auto& object = engine.CreateObject("Links");
    auto& social = object.AddComponent<SocialMediaButton>();
    auto& hyperlink = object.AddComponent<UI::OpenHyperlink>();
    // The accepted and refused schemes are mixed, so the check also shows that a refusal does not
    // stop the next address from opening. The two refusals each log one line.
    for (const char* address : {"https://social.example/a", "file:///etc/passwd", "javascript:alert(1)", "http://b.example/"}) {
        social.urlToOpen = address;
        social.Open();
    }
    EXPECT_THAT(opened, ::testing::ElementsAre("https://social.example/a", "http://b.example/"));
    EXPECT_EQ(Count("Refused to open address"), 2);

    // The vector keeps growing over the test, so it is emptied before the second component is
    // tried.
    opened.clear();
    // The one made of spaces counts as blank too, so just the last address is opened.
    for (const char* address : {"", "   ", "https://c.example/"}) {
        hyperlink._hyperlink = address;
        hyperlink.Open();
    }
    EXPECT_THAT(opened, ::testing::ElementsAre("https://c.example/"));
}

// The label names this game and this build, in the language of the moment.
TEST_F(CrossPromotionTest, BuildVersionNamesThisGameAndBuildInTheCurrentLanguage)
{
    auto& root = engine.CreateObject("Corner");
    BuildVersionLabel(root);
    auto* text = root.GetComponentInChildren<Render::TextRenderer>();
    ASSERT_NE(text, nullptr);
    const std::string version(Platform::ApplicationVersion());
    EXPECT_EQ(text->GetText(), "Brindlecove ver. " + version + " (demo)");

    auto& store = L10n::StringStore::Shared();
    ASSERT_TRUE(store.LoadFolder(std::filesystem::path(BC_CONTENT_DIR) / "localization").Ok());
    // The store is shared by the whole process, so its language is noted here and put back at the
    // end. English is the fallback when no language is set yet.
    const std::string before = store.TargetLanguage() != nullptr ? store.TargetLanguage()->name : "English";
    for (const char* language : {"French", "English"}) {
        ASSERT_TRUE(store.SetTargetLanguage(language));
        // Finding the text at position 0 with rfind is a starts-with test: the name must come
        // first in both languages.
        EXPECT_EQ(text->GetText().rfind("Brindlecove ", 0), 0u) << text->GetText();
        EXPECT_NE(text->GetText().find(version), std::string::npos) << text->GetText();
        // No frame is pumped after the switch, so the label has to follow the language change by
        // itself.
        EXPECT_EQ(text->GetText(), store.Format("Main", "UI_BUILD_VERSION", version)) << language;
    }
    store.SetTargetLanguage(before);
}

// The screen the "Main" scene shows, driven by clicks.
class CarouselTest : public CrossPromotionTest {
protected:
    // Records where the three covers start; the later position checks are measured from here.
    void SetUp() override
    {
        root = &engine.CreateObject("MoreGames");
        back = &BuildMoreGamesScreen(*root);
        carousel = root->GetComponentInChildren<MoreGames>();
        ASSERT_NE(carousel, nullptr);
        ASSERT_EQ(carousel->_gameCovers.size(), 3u);
        for (const auto& cover : carousel->_gameCovers)
            start.push_back(cover.Get()->GetPosition());
        // The distance between the first two covers is the length of one slide. It must be
        // positive, or a carousel that stood still would pass ExpectShifted.
        step = start[1].x - start[0].x;
        ASSERT_GT(step, 0.0f);
    }
    // Runs frames until the slide ends, at most 120, so a cover that keeps moving fails instead of
    // hanging. The ASSERT leaves this helper but not the calling test.
    void Settle()
    {
        for (int i = 0; i < 120 && AnyMoving(); ++i)
            Frame();
        ASSERT_FALSE(AnyMoving());
    }
    [[nodiscard]] bool AnyMoving() const
    {
        for (const auto& cover : carousel->_gameCovers)
            if (cover.Get()->IsMoving())
                return true;
        return false;
    }
    // Showing a later game moves the whole row left. If the covers started at x = 0, 5 and 10, a
    // shift of 1 expects -5, 0 and 5, with y unchanged.
    void ExpectShifted(int covers)
    {
        for (std::size_t i = 0; i < start.size(); ++i) {
            const Core::Vec2 now = carousel->_gameCovers[i].Get()->GetPosition();
            EXPECT_NEAR(now.x, start[i].x - step * static_cast<float>(covers), 1e-3f) << "cover " << i;
            EXPECT_NEAR(now.y, start[i].y, 1e-3f);
        }
    }
    // Which of back, previous, next are shown, and which cover's website button.
    [[nodiscard]] std::vector<bool> Buttons() const
    {
        // The flags come in a fixed order: back, previous, next, then the website buttons of
        // covers 0, 1 and 2. The expected lists in the tests rely on it.
        std::vector<bool> shown{back->ActiveSelf(), root->FindChild("Content/PreviousButton")->ActiveSelf(),
                                root->FindChild("Content/NextButton")->ActiveSelf()};
        for (const auto& cover : carousel->_gameCovers)
            shown.push_back(cover.Get()->_websiteButton.Get()->ActiveSelf());
        return shown;
    }

    // The engine owns these objects; the pointers are valid for as long as the fixture.
    Core::GameObject* root = nullptr;
    Core::GameObject* back = nullptr;
    MoreGames* carousel = nullptr;
    std::vector<Core::Vec2> start;
    float step = 0.0f;
};

TEST_F(CarouselTest, NextPressedTwiceQuicklyMovesByOneCover)
{
    // At the first cover there is no previous button, and the back button is shown. Just the
    // website button of the cover in front is visible.
    EXPECT_EQ(Buttons(), (std::vector<bool>{true, false, true, true, false, false}));
    Core::GameObject* next = root->FindChild("Content/NextButton");
    Click(*next);
    // One frame puts the slide under way, so the second press lands in the middle of it and must
    // be ignored.
    Frame();
    ASSERT_TRUE(AnyMoving());
    Click(*next);
    Settle();
    EXPECT_EQ(carousel->CurrentGameIndex(), 1);
    ExpectShifted(1);
    EXPECT_EQ(Buttons(), (std::vector<bool>{false, true, true, false, true, false}));

    // Once the slide is over the next press goes through, up to the last cover.
    Click(*next);
    Settle();
    ExpectShifted(2);
    EXPECT_EQ(Buttons(), (std::vector<bool>{false, true, false, false, false, true}));
    // The next button is hidden at the last cover, so ShowNext is called directly to prove that
    // the index stops at 2 without it.
    carousel->ShowNext();
    Settle();
    EXPECT_EQ(carousel->CurrentGameIndex(), 2);
    ExpectShifted(2);

    Click(*root->FindChild("Content/PreviousButton"));
    Settle();
    ExpectShifted(1);
}

TEST_F(CarouselTest, OnlyThePeekingCoverIsBroughtInAndReopeningStartsOver)
{
    // The cover two places on is not the next one.
    carousel->TryShowGame(*carousel->_gameCovers[2].Get());
    EXPECT_EQ(carousel->CurrentGameIndex(), 0);
    // A click on the peeking cover's edge brings it in.
    GameCover& second = *carousel->_gameCovers[1].Get();
    Click(second.GetGameObject().GetTransform().Position() + Core::Vec2{0.0f, 1.5f});
    Settle();
    EXPECT_EQ(carousel->CurrentGameIndex(), 1);
    ExpectShifted(1);

    // Switching the screen off and on must put the index, positions and buttons back at once: no
    // frame is pumped before the checks.
    root->SetActive(false);
    root->SetActive(true);
    EXPECT_EQ(carousel->CurrentGameIndex(), 0);
    ExpectShifted(0);
    EXPECT_EQ(Buttons(), (std::vector<bool>{true, false, true, true, false, false}));
}

TEST_F(CarouselTest, WebsiteButtonShowsThePlatformLabelAndOpensTheLink)
{
    GameCover& first = *carousel->_gameCovers[0].Get();
    auto* label = first._websiteButton.Get()->GetComponentInChildren<L10n::LocalizedText>();
    ASSERT_NE(label, nullptr);
    // The button holds the key of the label rather than translated text, so this comparison does
    // not depend on the language.
    EXPECT_EQ(label->Key(), first.GetLabel());
    Click(*first._websiteButton.Get());
    ASSERT_EQ(opened.size(), 1u);
    // The whole address is compared, so the platform data's Link must already contain everything
    // added to it before opening.
    EXPECT_EQ(opened[0], first.GetPlatformData()->Link);
}

TEST_F(CrossPromotionTest, ReviewIsAskedOncePerEnabling)
{
    int requests = 0;
    RateMyAppManager::SetReviewRequest([&] { ++requests; });
    auto& manager = engine.CreateObject("RateMyApp").AddComponent<RateMyAppManager>();
    manager.ShowRateMyAppDialog();
    EXPECT_EQ(requests, 0) << "disabled at the start of a run";

    // Created inactive so that the start flag can be set first; activating it and running a frame
    // then lets it enable the dialog.
    auto& enabler = engine.CreateObject("Enable", false).AddComponent<TriggerRateMyAppEnablement>();
    enabler._triggerOnStart = true;
    enabler.GetGameObject().SetActive(true);
    Frame();
    EXPECT_EQ(Count("RateMyApp dialog is now enabled and can be shown"), 1);
    auto& trigger = engine.CreateObject("Ask").AddComponent<TriggerRateMyAppDialog>();
    // The first call uses up the enabling, so the second asks for nothing and the count stays at
    // one.
    trigger.OpenRateMyAppDialog();
    trigger.OpenRateMyAppDialog();
    EXPECT_EQ(requests, 1);
    // The manager sits in the kept-alive scene, so it outlasts a change of scene.
    EXPECT_TRUE(manager.GetGameObject().GetScene().IsKeptAliveScene());

    // The desktop default asks nothing and says so.
    RateMyAppManager::SetReviewRequest(nullptr);
    // The earlier request used up the enabling. Without enabling again, the call below would stop
    // before it got to the missing review request and its message.
    manager.EnableRateMyAppDialog();
    manager.ShowRateMyAppDialog();
    EXPECT_EQ(Count("No store review is available on this platform"), 1);
}

// No manager is created in this test, so each trigger must cope with that and log its own message,
// one about showing and one about enabling.
TEST_F(CrossPromotionTest, TriggersWithoutAManagerSayWhy)
{
    engine.CreateObject("Ask").AddComponent<TriggerRateMyAppDialog>().OpenRateMyAppDialog();
    engine.CreateObject("Enable").AddComponent<TriggerRateMyAppEnablement>().EnableRateMyAppDialog();
    EXPECT_EQ(Count("RateMyAppManager instance is not available, can't show RateMyApp dialog"), 1);
    EXPECT_EQ(Count("RateMyAppManager instance is not available, can't enable RateMyApp dialog"), 1);
}

// A text with a link, drawn by the real renderer so the link boxes exist.
TEST_F(CrossPromotionTest, TextLinkClickOpensItsAddressPlainTextNothing)
{
    auto renderer = Render::Renderer::CreateOffscreen({960, 540});
    Render::ImageStore images(*renderer, BC_CONTENT_DIR);
    Render::FontLibrary fonts;
    Render::RenderSystem render(engine, *renderer, images, fonts, false);
    // Replaces the fixture's one-to-one mapping, so clicks in this test are given in screen units.
    // The lambda refers to the local render system, so no pointer event may be handled after the
    // body ends.
    input.Pointers().SetScreenToWorld([&](Core::Vec2 s) { return render.ScreenToWorld(s); });

    auto& object = engine.CreateObject("Credits");
    auto& text = object.AddComponent<Render::TextRenderer>();
    text.fontSize = 0.6f;
    text.boxSize = {12.0f, 1.0f};
    text.verticalAlignment = Render::VerticalAlign::Middle;
    text.SetText("<link=\"credits\">credits page</link> and plain words after it");
    auto& target = object.AddComponent<Input::PointerTarget>();
    target.layer = Input::PointerLayer::Interface;
    target.size = {12.0f, 1.0f};
    auto& links = object.AddComponent<OpenHyperlinksInText>();
    links.tf = Core::Handle<Render::TextRenderer>(&text);
    // The key must equal the id in the link tag of the text above; that is how a clicked link
    // finds its address.
    links.addresses["credits"] = "https://credits.example/";
    // LinkAt answers from the laid-out boxes, so the text has to be drawn once before the walk
    // below.
    render.Render();

    // Walk along the line: where the text says there is a link, and where not.
    std::optional<Core::Vec2> onLink, onPlain;
    // The box is 12 wide and centred on 0, so it runs from -6 to 6. The walk stays just inside it,
    // in steps small enough not to skip a link.
    for (float x = -5.9f; x < 5.9f; x += 0.05f) {
        const Core::Vec2 p{x, 0.0f};
        if (!onLink && text.LinkAt(p))
            onLink = p;
        // The plain point must lie over 4 units right of the first hit, which keeps it from being
        // a gap at the link's own edge.
        if (onLink && !onPlain && !text.LinkAt(p) && x > onLink->x + 4.0f)
            onPlain = p;
    }
    ASSERT_TRUE(onLink && onPlain) << "link boxes: " << text.Layout().linkBoxes.size() << " glyphs " << text.Layout().glyphs.size() << " links " << text.Parsed().links.size();
    // The input turns screen points back into world points, so the world point is converted the
    // other way first.
    auto clickWorld = [&](Core::Vec2 world) {
        const Core::Vec2 screen = render.WorldToScreen(world);
        input.Pointers().PointerDown(Input::kMousePointerId, screen, Input::PointerButton::Left, 0.0);
        input.Pointers().PointerUp(Input::kMousePointerId, screen, Input::PointerButton::Left, 0.0);
    };
    // The plain words are clicked first, while the list is still empty, so an address opened by
    // mistake cannot be confused with the link's own.
    clickWorld(*onPlain);
    EXPECT_TRUE(opened.empty());
    clickWorld(*onLink);
    EXPECT_THAT(opened, ::testing::ElementsAre("https://credits.example/"));
}

} // namespace
} // namespace Brindlecove::MainMenu
