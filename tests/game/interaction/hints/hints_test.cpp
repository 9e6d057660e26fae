// SPDX-License-Identifier: MIT
#include "game/interaction/hints/hints.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/effects/effect_sequence.hpp"
#include "engine/input/input_action.hpp"
#include "engine/localization/string_store.hpp"
#include "engine/render/shape_renderer.hpp"
#include "engine/render/text_renderer.hpp"
#include "game/flow/player/player.hpp"
#include "game/interaction/hints/dismissible_tutorial.hpp"
#include "game/interaction/hints/hint.hpp"
#include "game/interaction/hints/progress_pill.hpp"
#include "tests/game/support/loopback.hpp"

namespace Brindlecove::UI {
namespace {

// Builds a hint panel and a fade-in tutorial inside an engine harness and checks what a player
// would notice: texts, active states, pill colours and how often events fire. Panel and Tutorial
// each create an inactive object, attach components, assign their references, subscribe counters
// and only then activate it. The hint tests move the panel through a step index in which -1 is the
// introduction and 0 upward are the participating hints. The tutorial tests push time forward by
// hand through Seconds and compare the counters before and after the delay.
const Render::Color kCurrent{1, 0.8f, 0, 1};
const Render::Color kNotCurrent{0.3f, 0.3f, 0.3f, 1};
constexpr const char* kIntro = "Both radios show two channels.";

// A panel as a scene builds it: intro, hint list, buttons and pill row.
struct Panel {
    Hints* hints = nullptr;
    Render::TextRenderer* intro = nullptr;
    Render::TextRenderer* nextText = nullptr;
    Core::GameObject* next = nullptr;
    Core::GameObject* previous = nullptr;
    // Indexed by creation order and includes the left-out hints, unlike hints->hints, which holds
    // just the participating ones. With visibility {true, false, true}, all[2] is the same object
    // as hints->hints[1].
    std::vector<Hint*> all;
    int shows = 0;
    int hides = 0;
    std::vector<Core::Subscription> subs;

    // visibility[i] false: hint i is left out of the panel.
    Panel(Core::Engine& engine, const std::vector<bool>& visibility)
    {
        auto& root = engine.CreateObject("Hints", false);
        auto& introObject = root.CreateChild("Intro");
        intro = &introObject.AddComponent<Render::TextRenderer>();
        intro->SetText(kIntro);
        auto& list = root.CreateChild("List");
        for (std::size_t i = 0; i < visibility.size(); ++i) {
            auto& h = list.CreateChild("Hint" + std::to_string(i));
            auto& hint = h.AddComponent<Hint>();
            hint.visible = visibility[i];
            // Each text carries both the voice and the index, so a comparison fails if the panel
            // picks the wrong hint or the wrong detective's wording.
            hint.hintAlly = "ally " + std::to_string(i);
            hint.hintOldDog = "old dog " + std::to_string(i);
            hint.label = &h.AddComponent<Render::TextRenderer>();
            all.push_back(&hint);
        }
        next = &root.CreateChild("Next");
        nextText = &next->AddComponent<Render::TextRenderer>();
        previous = &root.CreateChild("Previous");
        auto& pills = root.CreateChild("Pills");
        hints = &root.AddComponent<Hints>();
        hints->hintIntro = &introObject;
        hints->hintList = &list;
        hints->nextHintButton = next;
        hints->previousHintButton = previous;
        hints->nextHintButtonText = nextText;
        hints->progressContainer = &pills;
        // Acts as a factory: each call adds a new Pill child to the given container and returns
        // its component with image and colours already set. The two colours differ clearly in red,
        // 1 against 0.3, and that channel is what the label test compares.
        hints->progressPillTemplate = [](Core::GameObject& container) -> ProgressPill& {
            auto& o = container.CreateChild("Pill");
            auto& pill = o.AddComponent<ProgressPill>();
            pill.image = &o.AddComponent<Render::ShapeRenderer>();
            pill.colorIfIsCurrent = kCurrent;
            pill.colorIfNotCurrent = kNotCurrent;
            return pill;
        };
        // Both callbacks capture this, so a Panel must stay where it was constructed. A copy or a
        // move would leave them counting in the old object.
        subs.push_back(hints->OnShow.Subscribe([this] { ++shows; }));
        subs.push_back(hints->OnHide.Subscribe([this] { ++hides; }));
        // Activation follows the wiring and the subscriptions, so nothing the panel does on waking
        // meets an unset reference or goes uncounted.
        root.SetActive(true);
        hints->Build();
    }
};

class HintsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set up before a test builds its panel. Starting as Ally means that hints show hintAlly
        // until a test switches the detective.
        player = &harness.GetEngine().CreateObject("Player").AddComponent<Player>();
        player->detective = Detective::Ally;
    }
    TestSupport::ClientHarness harness;
    Player* player = nullptr;
};

// What the next button offers at each step, from the introduction to the last hint.
struct LabelCase {
    int hintCount;
    std::vector<std::string> labels; // one per step (intro first); "" where the button is hidden
};

class HintsLabels : public HintsTest, public ::testing::WithParamInterface<LabelCase> {};

TEST_P(HintsLabels, NextButtonOffersTheFirstHintThenNextThenTheSolution)
{
    const auto& c = GetParam();
    // The parentheses select the count-and-value constructor, giving hintCount copies of true, so
    // that all hints take part.
    Panel panel(harness.GetEngine(), std::vector<bool>(c.hintCount, true));
    const Hints& h = *panel.hints;
    ASSERT_EQ(static_cast<int>(h.hints.size()), c.hintCount);
    // Steps begin at -1, hence the shift by one into labels. With three hints, step -1 reads
    // labels[0] and step 2 reads labels[3], the empty entry that stands for a hidden button. With
    // no hints the loop runs once, for the introduction.
    for (int step = -1; step < c.hintCount; ++step) {
        panel.hints->ShowHint(step);
        const auto& expected = c.labels[step + 1];
        EXPECT_EQ(panel.next->ActiveSelf(), !expected.empty()) << "step " << step;
        if (!expected.empty()) {
            EXPECT_EQ(panel.nextText->GetText(), expected) << "step " << step;
        }
        EXPECT_EQ(panel.previous->ActiveSelf(), step != -1);
        EXPECT_EQ(panel.intro->GetGameObject().ActiveSelf(), step == -1);
        for (int i = 0; i < c.hintCount; ++i) {
            // At step -1 no index matches, so this also proves that the introduction hides all
            // hints and leaves no pill marked as current.
            EXPECT_EQ(h.hints[i]->GetGameObject().ActiveSelf(), i == step);
            EXPECT_EQ(h.progressPills[i]->isCurrent, i == step);
            const auto color = h.progressPills[i]->image->GetColor();
            EXPECT_EQ(color.r, (i == step ? kCurrent : kNotCurrent).r);
        }
    }
}

// Each list needs hintCount + 1 labels. The solution label belongs to the step just before the
// last hint, which is why a single hint makes the introduction itself offer the solution.
INSTANTIATE_TEST_SUITE_P(
    Counts, HintsLabels,
    ::testing::Values(LabelCase{3, {"Show me the first hint", "Next hint", "Show me the SOLUTION", ""}},
                      LabelCase{1, {"Show me the SOLUTION", ""}}, LabelCase{0, {""}},
                      LabelCase{4, {"Show me the first hint", "Next hint", "Next hint", "Show me the SOLUTION", ""}}));

TEST_F(HintsTest, IntroCountsOnlyParticipatingHintsAndPillsFollowTheirOrder)
{
    Panel panel(harness.GetEngine(), {true, false, true});
    EXPECT_EQ(panel.intro->GetText(), std::string(kIntro) + "\n\nNumber of hints available for this puzzle: 2");
    ASSERT_EQ(panel.hints->hints.size(), 2u);
    EXPECT_EQ(panel.hints->hints[1], panel.all[2]);
    EXPECT_TRUE(panel.all[1]->GetGameObject().ActiveSelf()) << "a left-out hint keeps its state";
    EXPECT_EQ(panel.all[1]->label->GetText(), "") << "and shows no text";
    // A pill jumps straight to its own index: this goes from the introduction to step 1 without
    // passing step 0.
    panel.hints->progressPills[1]->OnPointerClick({});
    EXPECT_EQ(panel.hints->visibleHint, 1);
    EXPECT_EQ(panel.hints->hints[1]->label->GetText(), panel.all[2]->hintAlly);
}

// A panel without hints offers no hint to show: it says so, from the moment
// it opens, and its button is gone.
TEST_F(HintsTest, NoHintsSaysThereAreNoneYetAndOffersNoButton)
{
    Panel panel(harness.GetEngine(), {});
    EXPECT_EQ(panel.intro->GetText(), std::string(kIntro) + "\n\n" + panel.hints->noHintsLine);
    EXPECT_FALSE(panel.next->ActiveSelf()) << "no \"Show me the first hint\" that shows nothing";
    panel.hints->Show();
    EXPECT_FALSE(panel.next->ActiveSelf());
    // The index has to stay at -1 here, since moving on to 0 would already point past the end of
    // the empty list.
    panel.hints->ShowNextHint();
    EXPECT_EQ(panel.hints->visibleHint, -1);
}

// The panel's texts follow the language: retranslate runs on a change and
// the intro, the button and the shown hint are rewritten where they stand.
TEST_F(HintsTest, ALanguageChangeRewritesTheOpenPanelInPlace)
{
    auto& store = L10n::StringStore::Shared();
    // The store is shared by the whole process, so the two languages are registered only when one
    // of them is absent. A negative index means that the name is unknown.
    if (store.LanguageIndex("English") < 0 || store.LanguageIndex("French") < 0)
        store.SetLanguages({{"English", "en", "English"}, {"French", "fr", "Français"}});
    ASSERT_TRUE(store.SetTargetLanguage("English"));
    Panel panel(harness.GetEngine(), {true, true});
    auto& h = *panel.hints;
    // The hook replaces source strings and touches no renderer. The expectations below therefore
    // show that the panel rewrites its own texts after the hook has run, filling {0} with the
    // number of hints.
    h.retranslate = [&store](Hints& hints) {
        const bool french = store.TargetLanguage()->name == "French";
        hints.introText = french ? "Intro FR" : "Intro EN";
        hints.countLine = french ? "Indices : {0}" : "Hints: {0}";
        hints.buttonNextLabel = french ? "Indice suivant" : "Next hint";
        hints.buttonFinalLabel = french ? "SOLUTION FR" : "SOLUTION EN";
        for (Hint* hint : hints.hints)
            hint->hintAlly = french ? "indice" : "hint";
    };
    // With two hints, step 0 is the one before the last, so the button carries buttonFinalLabel
    // and not buttonNextLabel.
    h.ShowHint(0);
    ASSERT_TRUE(store.SetTargetLanguage("French"));
    EXPECT_EQ(panel.intro->GetText(), "Intro FR\n\nIndices : 2");
    EXPECT_EQ(panel.nextText->GetText(), "SOLUTION FR");
    EXPECT_EQ(h.hints[0]->label->GetText(), "indice");
    EXPECT_EQ(h.visibleHint, 0) << "the panel stays where it was";
    // Switching back shows that the hook still runs after its first use, and it leaves the shared
    // store on English for whatever test comes next.
    ASSERT_TRUE(store.SetTargetLanguage("English"));
    EXPECT_EQ(panel.intro->GetText(), "Intro EN\n\nHints: 2");
    EXPECT_EQ(h.hints[0]->label->GetText(), "hint");
}

TEST_F(HintsTest, SwitchingTheDetectiveRewritesTheShownHintInPlace)
{
    Panel panel(harness.GetEngine(), {true, true});
    panel.hints->ShowNextHint();
    EXPECT_EQ(panel.all[0]->label->GetText(), panel.all[0]->hintAlly);
    // The field is written before the event is raised, because a listener that reads the detective
    // during the call must find the new value.
    player->detective = Detective::OldDog;
    player->OnDetectiveChange.Invoke();
    EXPECT_EQ(panel.all[0]->label->GetText(), panel.all[0]->hintOldDog);
    EXPECT_EQ(panel.hints->visibleHint, 0);
}

TEST_F(HintsTest, NextAndPreviousWalkTheListAndStopAtItsEnds)
{
    Panel panel(harness.GetEngine(), {true, true, true});
    auto& h = *panel.hints;
    // Five calls against three hints: the first three reach 0, 1 and 2, and the other two leave
    // the index at 2. Going back, three calls reach 1, 0 and -1, and the last two change nothing.
    for (int i = 0; i < 5; ++i) h.ShowNextHint();
    EXPECT_EQ(h.visibleHint, 2);
    for (int i = 0; i < 5; ++i) h.ShowPreviousHint();
    EXPECT_EQ(h.visibleHint, -1);
    EXPECT_TRUE(panel.intro->GetGameObject().ActiveSelf());
}

TEST_F(HintsTest, OpeningAndClosingKeepTheHintAndFireOnce)
{
    Panel panel(harness.GetEngine(), {true, true});
    auto& h = *panel.hints;
    h.ShowHint(1);
    h.Show();
    h.Show();
    EXPECT_EQ(panel.shows, 1);
    Input::CallbackContext started;
    started.phase = Input::InputActionPhase::Started;
    Input::CallbackContext canceled;
    canceled.phase = Input::InputActionPhase::Canceled;
    h.InputToggle(canceled);
    EXPECT_TRUE(h.hintsVisible) << "only the started phase toggles";
    h.InputToggle(started);
    EXPECT_FALSE(h.hintsVisible);
    EXPECT_EQ(panel.hides, 1);
    // Closing does not reset the step, so reopening returns to hint 1 and not to the introduction.
    h.Toggle();
    EXPECT_TRUE(h.hintsVisible);
    EXPECT_EQ(h.visibleHint, 1);
}

// ---- Dismissible tutorial on the manual clock -------------------------------

struct Tutorial {
    DismissibleTutorial* tutorial = nullptr;
    Render::ShapeRenderer* sprite = nullptr;
    int shows = 0;
    int dismisses = 0;
    std::vector<Core::Subscription> subs;

    explicit Tutorial(Core::Engine& engine)
    {
        auto& o = engine.CreateObject("Tutorial", false);
        sprite = &o.AddComponent<Render::ShapeRenderer>();
        auto& show = o.AddComponent<Effects::EffectSequence>();
        auto& dismiss = o.AddComponent<Effects::EffectSequence>();
        // The counters follow OnComplete, so they tell that a sequence was played to its end, not
        // merely requested.
        subs.push_back(show.OnComplete().Subscribe([this] { ++shows; }));
        subs.push_back(dismiss.OnComplete().Subscribe([this] { ++dismisses; }));
        tutorial = &o.AddComponent<DismissibleTutorial>();
        tutorial->spriteRenderer = sprite;
        tutorial->showTutorialFeedback = &show;
        tutorial->dismissTutorialFeedback = &dismiss;
        o.SetActive(true);
    }
    Core::GameObject& Object() const { return tutorial->GetGameObject(); }
};

// Advances in tenths of a second, testing the length before each step, so a length is rounded up.
// Ten additions of 0.1 sum to slightly less than 1.0 in binary, so a length of 1.0 takes eleven
// steps, about 1.1 seconds. The tests keep a margin of half a second around the delay for this
// reason.
void Seconds(TestSupport::ClientHarness& harness, double seconds)
{
    for (double t = 0; t < seconds; t += 0.1) harness.Advance(0.1);
}

TEST_F(HintsTest, TutorialFadesInAfterItsDelayOnceAndNotAgainAfterReactivation)
{
    Tutorial t(harness.GetEngine());
    EXPECT_EQ(t.sprite->GetColor().a, 0.0f);
    Seconds(harness, t.tutorial->delay - 0.5);
    EXPECT_EQ(t.shows, 0);
    Seconds(harness, 1.0);
    EXPECT_EQ(t.shows, 1);
    EXPECT_TRUE(t.tutorial->visible);
    // The test's sequence holds no effect that changes the sprite, so it is made opaque by hand.
    // Otherwise the zero alpha expected after reactivation would prove nothing.
    t.sprite->SetColor(Render::kWhite); // the show feedback faded it in
    t.Object().SetActive(false);
    t.Object().SetActive(true);
    EXPECT_EQ(t.sprite->GetColor().a, 0.0f);
    Seconds(harness, t.tutorial->delay + 1.0);
    EXPECT_EQ(t.shows, 1) << "still marked visible: it does not fade in again";
    t.tutorial->DismissTutorial();
    t.tutorial->DismissTutorial();
    EXPECT_EQ(t.dismisses, 1);
}

TEST_F(HintsTest, TutorialDismissedBeforeItsDelayIsNeverShown)
{
    Tutorial t(harness.GetEngine());
    Seconds(harness, 1.0);
    // Relies on a delay longer than the roughly 1.1 seconds just passed; with a shorter one the
    // tutorial would already be up and the dismissal would play.
    t.tutorial->DismissTutorial();
    EXPECT_EQ(t.dismisses, 0) << "nothing to hide yet";
    Seconds(harness, t.tutorial->delay + 1.0);
    EXPECT_EQ(t.shows, 0);
    // The early dismissal must outlast a deactivation: waking the object again does not start a
    // new countdown that ends in a show.
    t.Object().SetActive(false);
    t.Object().SetActive(true);
    Seconds(harness, t.tutorial->delay + 1.0);
    EXPECT_EQ(t.shows, 0);
}

} // namespace
} // namespace Brindlecove::UI
