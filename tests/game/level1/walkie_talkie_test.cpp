// SPDX-License-Identifier: MIT
#include "game/level1/walkie_talkie/manager.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/effects/effect_sequence.hpp"
#include "engine/render/text_renderer.hpp"
#include "game/network/network_manager.hpp"
#include "game/level1/walkie_talkie/number_button.hpp"
#include "game/level1/walkie_talkie/power_button.hpp"
#include "game/level1/walkie_talkie/screen_number.hpp"
#include "schema/game_state.hpp"
#include "server/rules/puzzle_data.hpp"
#include "tests/game/level1/game_room_fixture.hpp"
#include "tests/game/support/loopback.hpp"

namespace Brindlecove::Level1::WalkieTalkie {
namespace {

using Testing::GameRoomFixture;

// An effect sequence that counts its plays (an empty one completes at once).
struct CountedFeedback {
    // The sequence belongs to the object it is attached to; this struct keeps a pointer and the
    // count.
    Effects::EffectSequence* sequence = nullptr;
    int plays = 0;
    Core::Subscription counting;

    // The callback holds this struct's address, so the struct must stay where it is after
    // attaching. Several of them may share one owner, as each adds a sequence of its own.
    void Attach(Core::GameObject& owner)
    {
        sequence = &owner.AddComponent<Effects::EffectSequence>();
        counting = sequence->OnComplete().Subscribe([this] { ++plays; });
    }
};

// The schedule a hold follows with the default timings; after the last
// listed step the button repeats every 0.1 s.
const std::vector<double> kListedSteps{0.0, 0.5, 0.9, 1.3, 1.6, 1.9, 2.1, 2.3, 2.5};

// ---- ScreenNumber ---------------------------------------------------------

struct FormatCase {
    int number;
    // The bare digits, without the tags that Format puts around them.
    const char* digits;
};

class ScreenNumberFormat : public ::testing::TestWithParam<FormatCase> {};

// The minus sign does not count towards the two digits, so -5 becomes -05 and not -5.
TEST_P(ScreenNumberFormat, PadsToTwoDigitsWithSignInFrontAndNeverCuts)
{
    const auto& c = GetParam();
    EXPECT_EQ(ScreenNumber::Format(c.number), std::string("<mspace=0.7em>") + c.digits + "</mspace>");
}

// Covers one, two and three digits with both signs, out to the limits of a signed 8-bit number,
// 127 and -128.
INSTANTIATE_TEST_SUITE_P(Numbers, ScreenNumberFormat,
                         ::testing::Values(FormatCase{0, "00"}, FormatCase{7, "07"}, FormatCase{42, "42"},
                                           FormatCase{-5, "-05"}, FormatCase{-42, "-42"}, FormatCase{100, "100"},
                                           FormatCase{127, "127"}, FormatCase{-128, "-128"}));

// Separates the two effects of SetText: the text is replaced even on an inactive display, while
// the feedback needs both a new text and an active object.
TEST(ScreenNumber, PlaysChangeFeedbackOnlyForNewTextOnAnActiveDisplay)
{
    TestSupport::ClientHarness harness;
    auto& object = harness.GetEngine().CreateObject("Screen");
    auto& screen = object.AddComponent<ScreenNumber>();
    auto& text = object.AddComponent<Render::TextRenderer>();
    CountedFeedback change;
    change.Attach(harness.GetEngine().CreateObject("ChangeFeedback"));
    screen._numberText = &text;
    screen._changeFeedback = change.sequence;

    // Going from the empty display to a first number counts as a change too.
    screen.SetText(3);
    EXPECT_EQ(text.GetText(), ScreenNumber::Format(3));
    EXPECT_EQ(change.plays, 1);
    screen.SetText(3);
    EXPECT_EQ(change.plays, 1) << "the same number again is no change";

    // A different number is used while inactive, so that the missing feedback is due to the
    // inactive object and not to an unchanged text.
    object.SetActive(false);
    screen.SetText(4);
    EXPECT_EQ(text.GetText(), ScreenNumber::Format(4)) << "an inactive display still takes the text";
    EXPECT_EQ(change.plays, 1);
}

// ---- NumberButton on the manual clock ---------------------------------------

TEST(NumberButton, HoldStepsAtTheListedTimesThenEveryTenthOfASecond)
{
    TestSupport::ClientHarness harness;
    auto& object = harness.GetEngine().CreateObject("Up");
    auto& button = object.AddComponent<NumberButton>();
    button._valueChange = 1;
    std::vector<double> steps;
    int clicks = 0;
    // Notes the engine's time at each step and checks that the button passes on its own value
    // change.
    button.HoldAction = [&](int change) {
        EXPECT_EQ(change, 1);
        steps.push_back(harness.GetEngine().Time());
    };
    button.ClickAction = [&] { ++clicks; };

    constexpr double holdSeconds = 3.2;
    std::vector<double> expected = kListedSteps;
    // Extends the listed steps past 2.5 s with the steady repeat: 2.6, 2.7 and so on, up to the
    // hold time.
    for (double t = kListedSteps.back() + 0.1; t < holdSeconds; t += 0.1) expected.push_back(t);

    const double pressedAt = harness.GetEngine().Time();
    // Takes the time since the press and advances by what is still missing, so rounding in single
    // advances does not add up over the hold.
    const auto advanceTo = [&](double sincePress) {
        harness.Advance(pressedAt + sincePress - harness.GetEngine().Time());
    };
    button.Press();
    // No time has passed yet, so this step can have come from the press call alone.
    ASSERT_EQ(steps.size(), 1u) << "the first step comes with the press";
    // A wait resumes on the first frame at or after its end, so each step is
    // looked for just after its time (the margin grows by 0.1 ms a step, as
    // every wait starts at the frame the step ran in) and not 50 ms before.
    for (std::size_t i = 1; i < expected.size(); ++i) {
        const double margin = 1e-4 * static_cast<double>(i);
        // The first wait ends at 0.5 s, so there must be one step at 0.4501 s and two at 0.5001 s.
        // Looking 50 ms early also works for the fast repeats, which are 100 ms apart.
        advanceTo(expected[i] + margin - 0.05);
        EXPECT_EQ(steps.size(), i) << "step " << i << " came early";
        advanceTo(expected[i] + margin);
        ASSERT_EQ(steps.size(), i + 1) << "step " << i << " due at " << expected[i] << " s";
    }
    button.Release();
    // Two more seconds would bring about twenty further steps if the hold were still running.
    for (int i = 0; i < 20; ++i) harness.Advance(0.1);
    EXPECT_EQ(steps.size(), expected.size()) << "the release ends the hold";
    // However many steps a hold makes, it counts as one click.
    EXPECT_EQ(clicks, 1);
}

// Guards against two schedules running side by side after a second press without a release.
TEST(NumberButton, APressWhileHoldingRestartsTheSchedule)
{
    TestSupport::ClientHarness harness;
    auto& button = harness.GetEngine().CreateObject("Down").AddComponent<NumberButton>();
    button._valueChange = -1;
    int steps = 0;
    button.HoldAction = [&](int) { ++steps; };
    button.Press();
    for (int i = 0; i < 450; ++i) harness.Advance(0.001); // steps at 0 only
    button.Press();                                       // restarts: a step now, the next 0.5 s later
    for (int i = 0; i < 450; ++i) harness.Advance(0.001);
    // Had the first schedule survived, it would have stepped at 0.5 s, just 0.05 s after the
    // second press, and made this three. The new one is next due at 0.95 s, after the test's 0.9
    // s.
    EXPECT_EQ(steps, 2);
    button.Release();
    EXPECT_FALSE(button.IsHolding());
}

// ---- The Manager against the real game server -------------------------------

// One radio prop as a scene would build it: the manager on the root, two
// screens, three buttons and the feedback sequences.
struct RadioProp {
    // All pointers refer to components owned by the engine's objects; the prop itself owns just
    // the counters and subscriptions.
    Manager* manager = nullptr;
    ScreenNumber* screen1 = nullptr;
    ScreenNumber* screen2 = nullptr;
    NumberButton* up = nullptr;
    NumberButton* down = nullptr;
    PowerButton* power = nullptr;
    // Their callbacks point back into this prop, so it has to stay at one address; the fixture
    // holds it by unique_ptr.
    CountedFeedback solved, powerOn, powerOff, change1, change2;
    int noPowerLines = 0;
    // Keeps the values in order, so a test can tell one switch to on from a switch on, off and on
    // again.
    std::vector<bool> powerChanges;
    Core::GameObject* root = nullptr;

    // Built inactive, so the manager does not wake and read the room before its screens, buttons
    // and feedbacks are set.
    explicit RadioProp(Core::Engine& engine)
    {
        root = &engine.CreateObject("WalkieTalkie", false);
        auto child = [&](const char* name) -> Core::GameObject& { return root->CreateChild(name); };
        auto& s1 = child("Number1");
        screen1 = &s1.AddComponent<ScreenNumber>();
        screen1->_numberText = &s1.AddComponent<Render::TextRenderer>();
        // The change feedback sits on the screen's own object, one for each screen, so a test can
        // tell which number changed.
        change1.Attach(s1);
        screen1->_changeFeedback = change1.sequence;
        auto& s2 = child("Number2");
        screen2 = &s2.AddComponent<ScreenNumber>();
        screen2->_numberText = &s2.AddComponent<Render::TextRenderer>();
        change2.Attach(s2);
        screen2->_changeFeedback = change2.sequence;
        up = &child("Up").AddComponent<NumberButton>();
        up->_valueChange = 1;
        down = &child("Down").AddComponent<NumberButton>();
        down->_valueChange = -1;
        power = &child("Power").AddComponent<PowerButton>();
        // One object carries three sequences; the manager is handed each by pointer, so it does
        // not matter that they share an owner.
        auto& feedback = child("Feedback");
        solved.Attach(feedback);
        powerOn.Attach(feedback);
        powerOff.Attach(feedback);
        manager = &root->AddComponent<Manager>();
        manager->_number1 = screen1;
        manager->_number2 = screen2;
        manager->_upButton = up;
        manager->_downButton = down;
        manager->_powerButton = power;
        manager->_solvedFeedback = solved.sequence;
        manager->_powerOnFeedback = powerOn.sequence;
        manager->_powerOffFeedback = powerOff.sequence;
        manager->_noPowerLine = [this] { ++noPowerLines; };
        manager->_powerChanged = [this](bool on) { powerChanges.push_back(on); };
        // The last step, as activation is what starts the manager with the fields set above.
        root->SetActive(true);
    }
};

const Server::Rules::WalkieTalkieData& Radios() { return Server::Rules::DefaultPuzzleData().walkieTalkie; }

// Brings a number into the radio's range the way a dial runs round, so expected values can be
// written as start plus change.
int Wrap(int value)
{
    // Both ends belong to the range, hence the added one.
    const int span = Radios().max - Radios().min + 1;
    // C++ keeps the sign of the left operand in a remainder, so the span is added and the
    // remainder taken again. With a range of -10 to 10 the span is 21: 11 gives -10, and -11 gives
    // -1, then 20, then 10.
    return Radios().min + (((value - Radios().min) % span) + span) % span;
}

class WalkieTalkieRoom : public ::testing::Test, protected GameRoomFixture {
protected:
    // The flag is handed on to the room fixture; ordinary tests leave it off.
    explicit WalkieTalkieRoom(bool development = false) : GameRoomFixture(development) {}
    Schema::WalkieTalkie& LocalRadios() { return LocalState().level1().walkieTalkie(); }

    // Held for 10 ms, far less than the 0.5 s before a hold's second step, so a click changes the
    // number by one step.
    void Click(NumberButton& button)
    {
        button.Press();
        harness.Advance(0.01);
        button.Release();
    }
    // Waits until the local screens show the server's numbers.
    bool Shows(int number1, int number2)
    {
        // Asks for the room's state and the drawn text together, so it passes neither on a state
        // the screens have not taken up nor on a screen that ran ahead of the server.
        return PumpUntil([&] {
            return LocalRadios().number1() == number1 && LocalRadios().number2() == number2 &&
                   radio->screen1->Shown() == ScreenNumber::Format(number1) &&
                   radio->screen2->Shown() == ScreenNumber::Format(number2);
        });
    }
    // The partner dials its own number to `target` in steps the server takes.
    void PartnerDials(bool partnerIsAlly, int from, int to)
    {
        int delta = to - from;
        // Sends the way in pieces no larger than one message may carry. With a limit of 5, a way
        // of 12 goes out as 5, 5 and 2; a negative way is cut the same way with its sign kept. The
        // limit must be above zero, or the loop would not end.
        while (delta != 0) {
            const int step = std::clamp(delta, -Radios().maxChange, Radios().maxChange);
            PartnerSend("ChangeWalkieTalkieNumberCommand",
                        Rooms::Payload().Set("change", step).Set("isNumber1", partnerIsAlly));
            delta -= step;
        }
    }

    // Goes before the fixture's harness at the end of a test, so its subscriptions are dropped
    // while the engine still exists.
    std::unique_ptr<RadioProp> radio;
};

// The start numbers are wrapped before comparing, as in the later tests, so the data may name a
// start outside the range.
TEST_F(WalkieTalkieRoom, ShowsBothNumbersOfTheServerOnConnect)
{
    Open(Detective::Ally);
    radio = std::make_unique<RadioProp>(harness.GetEngine());
    EXPECT_TRUE(Shows(Wrap(Radios().start1), Wrap(Radios().start2)));
    EXPECT_FALSE(radio->manager->PowerOn());
    EXPECT_EQ(radio->solved.plays, 0);
}

// Proves silence indirectly: first presses that should send nothing, then one that does, and the
// result must show that one alone.
TEST_F(WalkieTalkieRoom, PowerOffPressesPlayTheLineAndSendNothingHoweverLongTheHold)
{
    Open(Detective::Ally);
    radio = std::make_unique<RadioProp>(harness.GetEngine());
    ASSERT_TRUE(Shows(Wrap(Radios().start1), Wrap(Radios().start2)));

    radio->up->Press();
    for (int i = 0; i < 300; ++i) harness.Advance(0.01); // 3 s: nine steps were due
    radio->up->Release();
    Click(*radio->down);
    // One line for the long hold and one for the click on the other button.
    EXPECT_EQ(radio->noPowerLines, 2) << "one line per press, not per step";
    // Taken as a baseline, since showing the first numbers may already have played the change
    // effects.
    const int changes1 = radio->change1.plays;
    const int changes2 = radio->change2.plays;

    // Messages of one client keep their order: had any step gone out, this
    // single change would land on top of it.
    radio->power->Press();
    radio->power->Release();
    Click(*radio->up);
    // Exactly one above the start: steps sent during the hold would have raised it further, and
    // the click on down would have lowered it.
    EXPECT_TRUE(Shows(Wrap(Radios().start1 + 1), Wrap(Radios().start2)));
    EXPECT_EQ(radio->noPowerLines, 2);
    EXPECT_EQ(radio->powerOn.plays, 1);
    EXPECT_EQ(radio->change1.plays, changes1 + 1);
    EXPECT_EQ(radio->change2.plays, changes2) << "an unchanged number plays no change effect";
    // A single entry shows that the power was reported once, on the switch to on, and not at the
    // start.
    EXPECT_EQ(radio->powerChanges, std::vector<bool>{true});
}

// Who plays locally, and the direction of the button that is clicked: 1 for up, -1 for down.
struct SideCase {
    Detective local;
    int buttonChange;
};

class WalkieTalkieSides : public WalkieTalkieRoom, public ::testing::WithParamInterface<SideCase> {};

TEST_P(WalkieTalkieSides, EachDetectiveMovesOnlyTheirOwnNumberWithEitherButton)
{
    const auto [local, change] = GetParam();
    Open(local);
    radio = std::make_unique<RadioProp>(harness.GetEngine());
    ASSERT_TRUE(Shows(Wrap(Radios().start1), Wrap(Radios().start2)));
    // Goes straight to the manager, as the power button has its own part in the test above.
    radio->manager->SwitchPower();
    Click(change > 0 ? *radio->up : *radio->down);
    const bool ally = local == Detective::Ally;
    // Ally's change belongs to the first number and OldDog's to the second; the other number is
    // expected at its start, so a change sent for the wrong side fails here.
    EXPECT_TRUE(Shows(Wrap(Radios().start1 + (ally ? change : 0)), Wrap(Radios().start2 + (ally ? 0 : change))));
}

INSTANTIATE_TEST_SUITE_P(Detectives, WalkieTalkieSides,
                         ::testing::Values(SideCase{Detective::Ally, 1}, SideCase{Detective::Ally, -1},
                                           SideCase{Detective::OldDog, 1}, SideCase{Detective::OldDog, -1}));

// Ties the button's schedule to the server's number: the distance moved is the number of messages
// that arrived.
TEST_F(WalkieTalkieRoom, AHoldSendsOneChangePerScheduledStep)
{
    Open(Detective::OldDog);
    radio = std::make_unique<RadioProp>(harness.GetEngine());
    ASSERT_TRUE(Shows(Wrap(Radios().start1), Wrap(Radios().start2)));
    radio->manager->SwitchPower();
    constexpr double holdSeconds = 1.0;
    radio->down->Press();
    for (int i = 0; i < 100; ++i) harness.Advance(holdSeconds / 100);
    radio->down->Release();
    // Within one second the steps at 0.0, 0.5 and 0.9 s are due, so the number falls by three. The
    // next comes at 1.3 s, well clear of the release.
    const auto due = std::count_if(kListedSteps.begin(), kListedSteps.end(), [](double t) { return t < holdSeconds; });
    EXPECT_TRUE(Shows(Wrap(Radios().start1), Wrap(Radios().start2 - static_cast<int>(due))));
}

TEST_F(WalkieTalkieRoom, DialingThePairSolvesOnceAndLaterPressesSendNothing)
{
    Open(Detective::Ally);
    radio = std::make_unique<RadioProp>(harness.GetEngine());
    ASSERT_TRUE(Shows(Wrap(Radios().start1), Wrap(Radios().start2)));
    radio->manager->SwitchPower();
    // The partner's number is set first, so the pair becomes complete with the local player's own
    // presses.
    PartnerDials(false, Wrap(Radios().start2), Radios().target2);
    ASSERT_TRUE(Shows(Wrap(Radios().start1), Radios().target2));

    // The signed way to the target, without going round the end of the range; its sign picks the
    // button and its size the number of clicks.
    const int presses = Radios().target1 - Wrap(Radios().start1);
    for (int i = 0; i < std::abs(presses); ++i) Click(presses > 0 ? *radio->up : *radio->down);
    ASSERT_TRUE(PumpUntil([&] { return radio->manager->Solved(); }));
    EXPECT_TRUE(Shows(Radios().target1, Radios().target2));
    // The solved state reaches the manager once and later states repeat it; the feedback must not
    // play again for those.
    EXPECT_EQ(radio->solved.plays, 1);

    // Solved: presses send nothing, power or not. The partner's later
    // message (which the server also ignores) marks the end of our traffic.
    Click(*radio->up);
    Click(*radio->down);
    PartnerSend("ChangeWalkieTalkieNumberCommand", Rooms::Payload().Set("change", 1).Set("isNumber1", false));
    // The numbers already match, so the check below could pass at once; these frames give a stray
    // message time to arrive and spoil it.
    harness.PumpFrames(30);
    EXPECT_TRUE(Shows(Radios().target1, Radios().target2));
    EXPECT_EQ(radio->solved.plays, 1);
    // The power was on throughout, so presses after solving must stay silent too and not fall back
    // to the no-power line.
    EXPECT_EQ(radio->noPowerLines, 0);
}

// Opens the room with the development flag set, for the test that sends the command to force the
// solution.
class WalkieTalkieDevelopmentRoom : public WalkieTalkieRoom {
protected:
    WalkieTalkieDevelopmentRoom() : WalkieTalkieRoom(true) {}
};

// The local player never sees the change to solved, just a first state that already is, and the
// feedback still has to play once.
TEST_F(WalkieTalkieDevelopmentRoom, ALateJoinerToASolvedRoomPlaysTheSolvedFeedbackOnceAcrossReconnects)
{
    OpenPartnerOnly(Detective::OldDog);
    PartnerSend("ForceSolveWalkieTalkieCommand");
    // The solution must be in the room before the local player joins, or this would test an
    // ordinary change and not a late join.
    ASSERT_TRUE(PumpUntil([&] { return PartnerState().level1().walkieTalkie().solved(); }));
    JoinLocal(Detective::Ally);
    radio = std::make_unique<RadioProp>(harness.GetEngine());
    ASSERT_TRUE(Shows(Radios().target1, Radios().target2));
    EXPECT_EQ(radio->solved.plays, 1);

    // The prop leaves and comes back (a view change, a reconnect's subscribe).
    radio->root->SetActive(false);
    // Switching on again makes the manager read the solved state afresh, which must not count as
    // solving it again.
    radio->root->SetActive(true);
    harness.PumpFrames(5);
    EXPECT_EQ(radio->solved.plays, 1);
    EXPECT_TRUE(radio->manager->Solved());
}

// The local client leaves while the partner stays, so the partner's state can still tell whether
// anything got through.
TEST_F(WalkieTalkieRoom, WithoutARoomNothingIsSentAndTheScreensKeepTheirNumbers)
{
    Open(Detective::Ally);
    radio = std::make_unique<RadioProp>(harness.GetEngine());
    ASSERT_TRUE(Shows(Wrap(Radios().start1), Wrap(Radios().start2)));
    auto leave = Network::NetworkManager::Leave();
    // Leaving takes some frames; until it is done a press could still be sent to the room.
    ASSERT_TRUE(PumpUntil([] { return !Network::NetworkManager::IsInRoom(); }));
    radio->manager->SwitchPower();
    Click(*radio->up);
    // A sync with no room to read from must leave the last shown number alone and not reset the
    // screen.
    radio->manager->SyncState();
    EXPECT_EQ(radio->screen1->Shown(), ScreenNumber::Format(Wrap(Radios().start1)));
    // The partner's copy still has the start number, so the click made after leaving did not reach
    // the server.
    EXPECT_EQ(PartnerState().level1().walkieTalkie().number1(), Wrap(Radios().start1));
}

} // namespace
} // namespace Brindlecove::Level1::WalkieTalkie
