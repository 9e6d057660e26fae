// SPDX-License-Identifier: MIT
#include "game/level1/door_knock/manager.hpp"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "content/level1/data/level1_data.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/effects/effect_sequence.hpp"
#include "engine/effects/standard_effects.hpp"
#include "game/flow/player/player.hpp"
#include "game/level1/door_knock/door_knock_pattern.hpp"
#include "game/level1/door_knock/morse_decoder.hpp"
#include "game/level1/door_knock/settings_so.hpp"
#include "game/level1/door_knock/signal_emitter.hpp"
#include "game/level1/door_knock/test_knocker.hpp"
#include "game/network/network_manager.hpp"
#include "schema/game_state.hpp"
#include "tests/game/level1/game_room_fixture.hpp"
#include "tests/game/support/loopback.hpp"

namespace Brindlecove::Level1::DoorKnock {
namespace {

using Content::Level1::DefaultLevel1Data;
using Testing::GameRoomFixture;
using enum MorseCode;

// Text fragments the tests hand to harness.Count. Several checks expect an exact count, so a
// change to the logged wording shows up here as a count of zero.
constexpr const char* kStarted = "[Door puzzle]</color> Puzzle started";
constexpr const char* kWrong = "[Door puzzle]</color> Wrong pattern";
constexpr const char* kNotInitialized = "[Door puzzle]</color> Not initialized";
constexpr const char* kDoorOpened = "[Door puzzle]</color> Door opened";

// Records when an effect sequence completes, so tests can check both how often and at what engine
// time it played. The subscription set up in Attach captures this object's address, so a Counted
// must stay where it is afterwards.
struct Counted {
    Effects::EffectSequence* sequence = nullptr;
    std::vector<double> times;
    // Declared after the vector its callback writes to, and so destroyed before it.
    Core::Subscription counting;

    void Attach(Core::GameObject& owner)
    {
        sequence = &owner.AddComponent<Effects::EffectSequence>();
        counting = sequence->OnComplete().Subscribe([this] { times.push_back(Core::Engine::Current().Time()); });
    }
    // Counts completions, not starts: a sequence that is still running has not been added yet.
    [[nodiscard]] int Plays() const { return static_cast<int>(times.size()); }
};

// Small, exact numbers for the rule tests: dot 200 ms, line 600 ms, every space 200 ms.
SettingsSO ExampleSettings(std::vector<MorseCode> pattern, std::vector<float> tolerances = {100.0f})
{
    SettingsSO s;
    s.signalPattern = std::move(pattern);
    s.emitterSignalsDelay = 3.0f;
    // Tolerances are in milliseconds, unlike the clip lengths and delays around them, which are in
    // seconds. The pattern moves along this list as failed checks add up.
    s.progressiveDifficulty = std::move(tolerances);
    s.dotClip = {"dot", 0.2f};
    s.lineClip = {"line", 0.6f};
    // All three spaces must have an entry, even those a pattern does not use, or the manager does
    // not initialise. With SymbolSpace at 0.2, Dot then SymbolSpace puts the next symbol's start
    // at 200 + 200 = 400 ms.
    s.morseDelaysDict = {{SymbolSpace, 0.2f}, {LetterSpace, 0.6f}, {WordSpace, 1.4f}};
    return s;
}

// The door prop: manager, decoder, emitter and pattern with their feedback,
// configured while inactive and woken at once, as a scene builder does.
struct DoorProp {
    // The manager keeps a pointer to this member, and the callbacks below capture the prop itself,
    // so a DoorProp must not be copied or moved once built.
    SettingsSO settings;
    Manager* manager = nullptr;
    MorseDecoder* decoder = nullptr;
    SignalEmitter* emitter = nullptr;
    DoorKnockPattern* pattern = nullptr;
    Counted signal, repetition, radioSolved, leftEye, rightEye, bothEyes, hideZoom, openDoor, unlocked;
    int knockLines = 0;
    std::vector<std::pair<LoadableLevel, Music::LevelMusicTitle>> cutscenes;
    // The manager reads these two flags through callbacks, so a test steps the cutscene forward by
    // setting them and pumping frames.
    bool allStarted = false;
    bool allFinished = false;
    Core::GameObject* root = nullptr;

    DoorProp(Core::Engine& engine, SettingsSO s) : settings(std::move(s))
    {
        // Created inactive so that no component wakes before its references are set. The call that
        // activates it has to stay last in this constructor.
        root = &engine.CreateObject("Door", false);
        decoder = &root->AddComponent<MorseDecoder>();
        emitter = &root->AddComponent<SignalEmitter>();
        pattern = &root->AddComponent<DoorKnockPattern>();
        auto& fx = root->CreateChild("Feedback");
        for (Counted* c : {&signal, &repetition, &radioSolved, &leftEye, &rightEye, &bothEyes, &hideZoom, &openDoor,
                           &unlocked})
            c->Attach(fx);
        // Only the signal sequence gets a sound effect. LastClip looks it up and dereferences the
        // result unchecked, so it depends on this line.
        signal.sequence->Add<Effects::SoundEffect>();
        emitter->_playSignalFeedback = signal.sequence;
        emitter->_playPatternFeedback = repetition.sequence;
        manager = &root->AddComponent<Manager>();
        manager->_settings = &settings;
        manager->_morseDecoder = decoder;
        manager->_signalEmitter = emitter;
        manager->_doorKnockPattern = pattern;
        manager->_knockLine = [this] { ++knockLines; };
        manager->_walkieTalkieSolvedFeedback = radioSolved.sequence;
        manager->_leftEyeLight = leftEye.sequence;
        manager->_rightEyeLight = rightEye.sequence;
        manager->_bothEyesLight = bothEyes.sequence;
        manager->_hideZoomFeedback = hideZoom.sequence;
        manager->_openDoorFeedback = openDoor.sequence;
        manager->_doorUnlockedFeedback = unlocked.sequence;
        // Records the requested level and music instead of starting a cutscene, which lets a test
        // check the request on its own.
        manager->_cutscenes.initCutscene = [this](LoadableLevel l, Music::LevelMusicTitle m) {
            cutscenes.emplace_back(l, m);
        };
        manager->_cutscenes.allPlayersStartedCutscene = [this] { return allStarted; };
        manager->_cutscenes.allPlayersFinishedCutscene = [this] { return allFinished; };
        // Waking the root runs the initialisation, with the wiring complete. Tests read the
        // pattern's times and the manager's state straight after construction, without pumping a
        // frame.
        root->SetActive(true);
    }

    [[nodiscard]] std::string LastClip() const
    {
        // The emitter leaves the name of the clip it played in the effect, so this still gives the
        // latest symbol after its sound has completed.
        return signal.sequence->Find<Effects::SoundEffect>()->clip;
    }
};

// Moves the manual clock in 10 ms frames, which the pattern's millisecond
// timer counts exactly. A timed wait resumes on the first frame at or after
// its end, so the emitter's checks sit 50 ms away from any due time.
constexpr int kFrameMs = 10;
// Rounds up to whole frames: 1234 ms takes 124 frames and moves the clock 1240 ms. Zero or less
// moves nothing.
void Wait(TestSupport::ClientHarness& harness, int milliseconds)
{
    for (; milliseconds > 0; milliseconds -= kFrameMs) harness.Advance(kFrameMs / 1000.0);
}

// Knocks once, then once after each interval.
void Knock(TestSupport::ClientHarness& harness, DoorKnockPattern& pattern, const std::vector<int>& intervals)
{
    pattern.KnockDoor();
    // A list of n intervals gives n + 1 knocks, and an empty list gives one. An interval that is
    // not a multiple of 10 ms comes out up to 9 ms long, which uses up part of the pattern's
    // tolerance.
    for (int interval : intervals) {
        Wait(harness, interval);
        pattern.KnockDoor();
    }
}

// ---- The rules, in process --------------------------------------------------

TEST(DoorKnockRules, ExpectedKnocksAreTheStartsOfDotsAndLines)
{
    TestSupport::ClientHarness harness;
    DoorProp door(harness.GetEngine(), ExampleSettings({Dot, SymbolSpace, Line, SymbolSpace, Dot}));
    // The dot sounds from 0 to 200 and its space ends at 400. The line runs from 400 to 1000 and
    // its space ends at 1200, where the last dot starts. Spaces add time but no knock.
    EXPECT_EQ(door.pattern->patternTimes, (std::vector<int>{0, 400, 1200}));
    EXPECT_EQ(door.pattern->BetweenKnockTimes(), (std::vector<int>{400, 800}));
    EXPECT_EQ(harness.Count(kStarted), 1);
}

TEST(DoorKnockRules, MillisecondsRoundHalfToEvenInFloat)
{
    // Preconditions: these products are exact halves in 32-bit float.
    ASSERT_EQ(0.0025f * 1000.0f, 2.5f);
    ASSERT_EQ(0.0035f * 1000.0f, 3.5f);
    // The two halves together pin the rounding mode. Rounding halves up would turn 2.5 into 3, and
    // truncation would turn 3.5 into 3; only half-to-even gives 2 and 4.
    EXPECT_EQ(ToMilliseconds(0.0025f), 2);
    EXPECT_EQ(ToMilliseconds(0.0035f), 4);
    EXPECT_EQ(ToMilliseconds(0.2f), 200);
}

TEST(DoorKnockRules, DecodingNeedsAllThreeSpaces)
{
    TestSupport::ClientHarness harness;
    auto settings = ExampleSettings({Dot, WordSpace, Dot});
    settings.morseDelaysDict.erase(WordSpace);
    DoorProp door(harness.GetEngine(), settings);
    EXPECT_FALSE(door.manager->Initialized());
    // A dot still decodes although the manager refused to initialise, because its sound and length
    // come from the clip and not from the delay map.
    const auto [sound, duration] = door.decoder->DecodeSymbol(Dot);
    EXPECT_EQ(sound->name, "dot");
    EXPECT_FLOAT_EQ(duration, 0.2f);
    EXPECT_THROW((void)door.decoder->DecodeSymbol(WordSpace), std::out_of_range);
}

TEST(DoorKnockRules, ToleranceMovesOnAfterEveryRunOfFailuresAsLongAsTheIntervals)
{
    TestSupport::ClientHarness harness;
    // Five dots: four intervals of 400 ms.
    const std::vector<float> tolerances{50.0f, 100.0f, 150.0f};
    DoorProp door(harness.GetEngine(),
                  ExampleSettings({Dot, SymbolSpace, Dot, SymbolSpace, Dot, SymbolSpace, Dot, SymbolSpace, Dot},
                                  tolerances));
    auto& p = *door.pattern;
    const auto intervals = p.BetweenKnockTimes();
    // The counts of four below come from this size: the tolerance moves on after as many failures
    // as there are intervals. A different rhythm would need different loop counts.
    ASSERT_EQ(intervals.size(), 4u);
    // A window whose first interval is off by `deviation`.
    auto check = [&](int deviation) {
        // Replaces the recorded knocks with a full window of absolute times and checks it
        // directly, without the clock. A deviation of 75 gives 0, 475, 875, 1275, 1675, so just
        // the first interval is wrong, at 475 instead of 400.
        p.knockTimes = {0};
        for (std::size_t i = 0; i < intervals.size(); ++i)
            p.knockTimes.push_back(p.knockTimes.back() + intervals[i] + (i == 0 ? deviation : 0));
        return p.CheckPattern();
    };
    // Midpoints between neighbouring tolerances, here 75 and 125, fail under one entry and pass
    // under the next. The result of a check therefore shows which entry was in use.
    const int between01 = static_cast<int>((tolerances[0] + tolerances[1]) / 2);
    const int between12 = static_cast<int>((tolerances[1] + tolerances[2]) / 2);
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(check(between01)) << "check " << i + 1 << " uses the first entry";
    EXPECT_TRUE(check(between01)) << "check 5 uses the second entry";
    // Five checks have run, but the fifth succeeded and left the count at four. The second entry
    // therefore still has its full run of four failures ahead.
    EXPECT_EQ(p.NumberOfTries(), 4) << "only failed checks count";
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(check(between12)) << "the second entry holds for four failures";
    EXPECT_TRUE(check(between12)) << "then the third";
    // Twenty failures are five more runs of four, enough to step past the end of a three-entry
    // list if the position were not held at the last one. 151 fails and exactly 150 passes.
    for (int i = 0; i < 20; ++i) EXPECT_FALSE(check(static_cast<int>(tolerances[2]) + 1));
    EXPECT_TRUE(check(static_cast<int>(tolerances[2]))) << "the last entry holds for ever, bounds included";
}

TEST(DoorKnockRules, AKnockBeforeInitialisationIsLoggedAndIgnored)
{
    TestSupport::ClientHarness harness;
    // There is no manager on this object, so nothing hands the pattern its settings. The knock
    // must leave no trace in the recorded times, or it would count towards a later window.
    auto& pattern = harness.GetEngine().CreateObject("Loose").AddComponent<DoorKnockPattern>();
    pattern.KnockDoor();
    EXPECT_EQ(harness.Count(kNotInitialized), 1);
    EXPECT_TRUE(pattern.knockTimes.empty());
}

TEST(DoorKnockRules, EyesLitThenBothLitOpenTheDoorAfterTheCutscene)
{
    TestSupport::ClientHarness harness;
    DoorProp door(harness.GetEngine(), ExampleSettings({Dot}));
    // Calls the handler directly, with no room or knocks. It requests the cutscene at once; the
    // zoom then waits for all players to have started, and the door for all to have finished.
    door.manager->OnBothEyesLit();
    ASSERT_EQ(door.cutscenes.size(), 1u);
    EXPECT_EQ(door.cutscenes[0].first, LoadableLevel::Cutscene2);
    EXPECT_EQ(door.cutscenes[0].second, Music::LevelMusicTitle::MainRoom);
    harness.PumpFrames(3);
    EXPECT_EQ(door.hideZoom.Plays(), 0) << "waits for every player to start the cutscene";
    door.allStarted = true;
    harness.PumpFrames(3);
    EXPECT_EQ(door.hideZoom.Plays(), 1);
    EXPECT_EQ(door.openDoor.Plays(), 0);
    door.allFinished = true;
    harness.PumpFrames(3);
    EXPECT_EQ(door.openDoor.Plays(), 1);
    door.manager->OnDoorOpened();
    EXPECT_EQ(door.unlocked.Plays(), 1);
}

// ---- The signal emitter on the manual clock ---------------------------------

TEST(SignalEmitter, PowerOffStopsTheRhythmAtOncePowerOnRestartsItAfterOneSecond)
{
    TestSupport::ClientHarness harness;
    // Dot at 0, line at 400 ms, dot at 1200 ms of each repetition.
    const auto settings = ExampleSettings({Dot, SymbolSpace, Line, SymbolSpace, Dot});
    DoorProp door(harness.GetEngine(), settings);
    auto& e = *door.emitter;
    const double t0 = harness.GetEngine().Time();
    const int delay = ToMilliseconds(settings.emitterSignalsDelay);
    e.SetupSignal();
    EXPECT_TRUE(e.active);
    // Stops at 2950 ms, just short of the 3000 ms delay. The next wait ends at 3050, after the
    // first dot, and the 400 ms after that reach 3450, past the line due at 3400.
    Wait(harness, delay - 50);
    EXPECT_EQ(door.repetition.Plays(), 0) << "the first repetition waits the signals delay";
    Wait(harness, 100);
    ASSERT_EQ(door.repetition.Plays(), 1);
    ASSERT_EQ(door.signal.Plays(), 1);
    EXPECT_EQ(door.LastClip(), settings.dotClip.name);
    EXPECT_NEAR(door.signal.times[0] - t0, settings.emitterSignalsDelay, kFrameMs / 1000.0);
    Wait(harness, 400);
    ASSERT_EQ(door.signal.Plays(), 2);
    EXPECT_EQ(door.LastClip(), settings.lineClip.name);

    e.WalkieTalkiePowerChanged(false);
    EXPECT_FALSE(e.IsLooping());
    // Long enough to pass both the dot still due in this repetition, about 750 ms away, and the
    // start of the next repetition, about 3950 ms away. A loop that had merely been delayed would
    // be heard.
    Wait(harness, 5000);
    EXPECT_EQ(door.signal.Plays(), 2) << "silent while the radio is off";

    const double on = harness.GetEngine().Time();
    e.WalkieTalkiePowerChanged(true);
    Wait(harness, 950);
    EXPECT_EQ(door.signal.Plays(), 2);
    Wait(harness, 100);
    ASSERT_EQ(door.signal.Plays(), 3) << "restarts after 1.0 s";
    // After a power-on the emitter uses its short first delay and not the 3 s signals delay that
    // SetupSignal starts with.
    EXPECT_NEAR(door.signal.times[2] - on, e._shortFirstDelay, kFrameMs / 1000.0);
    EXPECT_EQ(door.LastClip(), settings.dotClip.name) << "from the first symbol";
    // The restart counts as a new repetition, although the one before was cut off after two of its
    // three symbols.
    EXPECT_EQ(door.repetition.Plays(), 2);

    // Inactive (the local side solved): the rhythm ends after its current symbol.
    e.active = false;
    Wait(harness, 1000);
    EXPECT_EQ(door.signal.Plays(), 3);
    EXPECT_FALSE(e.IsLooping());
    e.WalkieTalkiePowerChanged(true);
    Wait(harness, 5000);
    EXPECT_EQ(door.signal.Plays(), 3) << "switching on an inactive emitter starts nothing";
}

TEST(SignalEmitter, RepeatsTheRhythmWithTheSignalsDelayBetween)
{
    TestSupport::ClientHarness harness;
    const auto settings = ExampleSettings({Dot, SymbolSpace, Dot});
    DoorProp door(harness.GetEngine(), settings);
    door.emitter->SetupSignal();
    // Two dots and one space make 600 ms, so repetitions start 3600 ms apart: at 3000, 6600 and
    // 10200. The wait below ends at 10350, before the third repetition's second dot at 10600,
    // which gives five signals.
    const int rhythm = 2 * ToMilliseconds(settings.dotClip.length) + ToMilliseconds(0.2f);
    const int delay = ToMilliseconds(settings.emitterSignalsDelay);
    Wait(harness, delay + 2 * (rhythm + delay) + 150); // eight waits, each up to a frame late
    ASSERT_EQ(door.repetition.Plays(), 3);
    EXPECT_NEAR(door.repetition.times[1] - door.repetition.times[0], (rhythm + delay) / 1000.0, 0.05);
    EXPECT_EQ(door.signal.Plays(), 2 * 2 + 1) << "two dots a repetition; the third has just begun";
}

TEST(SignalEmitter, SetupBeforeInitialisationWarnsAndStaysInactive)
{
    TestSupport::ClientHarness harness;
    // Without a manager the emitter has no settings. SetupSignal must then warn and leave it
    // inactive, so that a later power-on starts nothing.
    auto& e = harness.GetEngine().CreateObject("Loose").AddComponent<SignalEmitter>();
    e.SetupSignal();
    EXPECT_FALSE(e.active);
    EXPECT_EQ(harness.Count("SignalEmitter not initialized"), 1);
}

// ---- Against the real game server -------------------------------------------

class DoorKnockRoom : public ::testing::Test, protected GameRoomFixture {
protected:
    explicit DoorKnockRoom(bool development = false) : GameRoomFixture(development) {}
    // Reads the partner client's copy of the room state, so a solved flag seen here has travelled
    // from the local client through the server.
    Schema::DoorKnock& PartnerDoor() { return PartnerState().level1().doorKnock(); }
    // Pumps until the flag for that side is set in the partner's state: solved1 belongs to Ally
    // and solved2 to OldDog.
    bool PartnerSees(Detective side)
    {
        return PumpUntil([&] { return side == Detective::Ally ? PartnerDoor().solved1() : PartnerDoor().solved2(); });
    }
    // The shipped rhythm's intervals, as the door expects them.
    std::vector<int> ShippedIntervals(Detective detective)
    {
        DoorProp probe(harness.GetEngine(), DefaultLevel1Data().Knock(detective));
        // Builds a whole door just to have the real decoder and pattern compute the intervals.
        // They are returned by value, so they outlast the probe.
        return probe.pattern->BetweenKnockTimes();
    }
    // Tests create it after opening the room, so that the manager wakes with a connection and its
    // state in place. As a member of this class it is destroyed before the fixture base that holds
    // the engine.
    std::unique_ptr<DoorProp> door;
};

class DoorKnockSides : public DoorKnockRoom, public ::testing::WithParamInterface<Detective> {};

TEST_P(DoorKnockSides, KnockingTheShippedRhythmAfterWrongKnocksSolvesOwnSide)
{
    const Detective local = GetParam();
    Open(local);
    door = std::make_unique<DoorProp>(harness.GetEngine(), DefaultLevel1Data().Knock(local));
    const auto intervals = door->pattern->BetweenKnockTimes();
    ASSERT_FALSE(intervals.empty());

    // Two knocks far too quick, then the rhythm: the window slides onto it.
    door->pattern->KnockDoor();
    Wait(harness, 50);
    // The first knock made here is both the second quick one and the first of the rhythm. After n
    // + 1 knocks the window starts with the 50 ms interval and is wrong; the last knock pushes
    // that interval out and the rhythm matches.
    Knock(harness, *door->pattern, intervals);
    EXPECT_GE(harness.Count(kWrong), 1);
    EXPECT_TRUE(PartnerSees(local));
    // The knock must solve the local detective's side alone.
    EXPECT_FALSE(local == Detective::Ally ? PartnerDoor().solved2() : PartnerDoor().solved1());

    // Ally's side lights the right eye and OldDog's the left. Pumping is needed because the light
    // follows the room's state and not the knock itself.
    ASSERT_TRUE(PumpUntil([&] { return local == Detective::Ally ? door->rightEye.Plays() == 1 : door->leftEye.Plays() == 1; }));
    EXPECT_FALSE(door->emitter->active);
}

TEST_P(DoorKnockSides, TheRhythmsOfTheTwoDetectivesDiffer)
{
    const Detective local = GetParam();
    EXPECT_NE(ShippedIntervals(local), ShippedIntervals(Other(local)));
}

INSTANTIATE_TEST_SUITE_P(Detectives, DoorKnockSides, ::testing::Values(Detective::Ally, Detective::OldDog));

TEST_F(DoorKnockRoom, ARhythmOfOneSymbolMatchesAnySingleKnock)
{
    Open(Detective::OldDog);
    door = std::make_unique<DoorProp>(harness.GetEngine(), ExampleSettings({Line}));
    // One start gives no intervals, so a window is a single knock with nothing to compare. The odd
    // wait below shows that the moment of the knock does not matter.
    EXPECT_TRUE(door->pattern->BetweenKnockTimes().empty());
    Wait(harness, 1234);
    door->pattern->KnockDoor();
    EXPECT_TRUE(PartnerSees(Detective::OldDog));
}

TEST_F(DoorKnockRoom, AfterTheOwnEyeIsLitKnocksPlayTheLineAndSendAgain)
{
    Open(Detective::Ally);
    door = std::make_unique<DoorProp>(harness.GetEngine(), ExampleSettings({Dot}));
    door->pattern->KnockDoor();
    ASSERT_TRUE(PartnerSees(Detective::Ally));
    EXPECT_EQ(door->knockLines, 0);
    // The eye handlers are called by hand to fix their order. For Ally the right eye is the own
    // one, so the line must stay silent after the left eye and play after the right.
    door->manager->OnLeftEyeLit();
    door->pattern->KnockDoor();
    EXPECT_EQ(door->knockLines, 0) << "the partner's eye is not ours";
    door->manager->OnRightEyeLit();
    door->pattern->KnockDoor();
    EXPECT_EQ(door->knockLines, 1);
}

TEST_F(DoorKnockRoom, TheTestKnockerKnocksTheChosenCaseOnItsOwn)
{
    Open(Detective::Ally);
    door = std::make_unique<DoorProp>(harness.GetEngine(), DefaultLevel1Data().Knock(Detective::Ally));
    const auto intervals = door->pattern->BetweenKnockTimes();
    // Test cases hold absolute times from the first knock, so the intervals are summed: 400 and
    // 800 would become 0, 400, 1200.
    TestKnocker::TestCase right{{0}};
    for (int interval : intervals) right.values.push_back(right.values.back() + interval);
    auto wrong = right;
    // Moving just the last knock keeps the earlier ones correct. The window first fills on that
    // knock, so the run gives exactly one wrong-pattern message.
    wrong.values.back() += 1000;
    auto& knocker = harness.GetEngine().CreateObject("TestKnocker").AddComponent<TestKnocker>();
    knocker._doorKnockPattern = door->pattern;
    knocker.correctKnocks = {right};
    knocker.wrongKnocks = {wrong};

    knocker._correctKnocksList = false;
    knocker.Invoke();
    Wait(harness, wrong.values.back() + 100);
    EXPECT_EQ(harness.Count(kWrong), 1);
    EXPECT_FALSE(PartnerDoor().solved1());
    knocker._correctKnocksList = true;
    knocker._choosenPatternIndex = 3;
    knocker.Invoke(); // no such case
    knocker._choosenPatternIndex = 0;
    // Knocks left from the wrong run are still recorded, but a complete correct run slides them
    // out of the window by its last knock.
    knocker.Invoke();
    Wait(harness, right.values.back() + 100);
    EXPECT_TRUE(PartnerSees(Detective::Ally));
}

// The same room with the fixture's development flag set, used by the tests that send ForceSolve
// commands.
class DoorKnockDevelopmentRoom : public DoorKnockRoom {
protected:
    DoorKnockDevelopmentRoom() : DoorKnockRoom(true) {}
};

TEST_F(DoorKnockDevelopmentRoom, SolvedRadiosStartTheRhythmOfASceneLoadedLater)
{
    Open(Detective::Ally);
    PartnerSend("ForceSolveWalkieTalkieCommand");
    // Waits on the local state and not the partner's, because the door about to be created takes
    // its starting state from the local client.
    ASSERT_TRUE(PumpUntil([&] { return LocalState().level1().walkieTalkie().solved(); }));
    door = std::make_unique<DoorProp>(harness.GetEngine(), DefaultLevel1Data().Knock(Detective::Ally));
    EXPECT_TRUE(door->manager->WalkieTalkieSolved());
    // Checked without pumping a frame: a manager that wakes after the radios were solved must act
    // on the state it finds, since no further change will arrive to trigger it.
    EXPECT_EQ(door->radioSolved.Plays(), 1);
    EXPECT_TRUE(door->emitter->active);
    EXPECT_TRUE(door->emitter->IsLooping());
}

TEST_F(DoorKnockDevelopmentRoom, BothSidesSolvedAtConnectionOpenTheDoorWithoutStartingTheRhythm)
{
    OpenPartnerOnly(Detective::OldDog);
    PartnerSend("ForceSolveWalkieTalkieCommand");
    PartnerSend("ForceSolveDoorCommand");
    ASSERT_TRUE(PumpUntil([&] { return PartnerDoor().solved1() && PartnerDoor().solved2(); }));
    // The local client joins after everything is solved, so it meets both flags in its first state
    // and never sees them change.
    JoinLocal(Detective::Ally);
    door = std::make_unique<DoorProp>(harness.GetEngine(), DefaultLevel1Data().Knock(Detective::Ally));
    EXPECT_TRUE(door->manager->DoorOpen());
    EXPECT_EQ(door->bothEyes.Plays(), 1);
    EXPECT_EQ(door->leftEye.Plays(), 1);
    EXPECT_EQ(door->rightEye.Plays(), 1);
    EXPECT_EQ(harness.Count(kDoorOpened), 1);
    // The radios are solved as well, but an open door takes precedence: neither the radio feedback
    // nor the rhythm may start.
    EXPECT_EQ(door->radioSolved.Plays(), 0);
    EXPECT_FALSE(door->emitter->active);
    EXPECT_FALSE(door->emitter->IsLooping());

    // Once open, the door stays as it is through deactivation and back.
    door->root->SetActive(false);
    // Waking again finds the same solved state. The opening must not run a second time, so the
    // feedback count stays at one.
    door->root->SetActive(true);
    harness.PumpFrames(3);
    EXPECT_EQ(door->bothEyes.Plays(), 1);
}

TEST_F(DoorKnockDevelopmentRoom, BothSidesKnockedInPlayOpenTheDoorOnBothEyes)
{
    Open(Detective::OldDog);
    door = std::make_unique<DoorProp>(harness.GetEngine(), DefaultLevel1Data().Knock(Detective::OldDog));
    // The partner is Ally here, so this sets solved1, Ally's own side, and lights the right eye on
    // the local door. One solved side must not open it.
    PartnerSend("SetDoorKnockSolvedCommand", Rooms::Payload().Set("value", true).Set("isSolved1", true));
    ASSERT_TRUE(PumpUntil([&] { return door->rightEye.Plays() == 1; }));
    EXPECT_FALSE(door->manager->DoorOpen());
    // OldDog's knocks supply the second side through the ordinary path, so the door opens from a
    // change during play and not from the state found on waking.
    Knock(harness, *door->pattern, door->pattern->BetweenKnockTimes());
    ASSERT_TRUE(PumpUntil([&] { return door->bothEyes.Plays() == 1; }));
    EXPECT_TRUE(door->manager->DoorOpen());
    EXPECT_EQ(door->leftEye.Plays(), 1);
}

} // namespace
} // namespace Brindlecove::Level1::DoorKnock
