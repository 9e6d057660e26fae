// SPDX-License-Identifier: MIT
#include "game/interaction/one_liners/one_liner.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_device.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/effects/effect_sequence.hpp"
#include "engine/localization/localized_text.hpp"
#include "engine/render/text_renderer.hpp"
#include "game/flow/player/player.hpp"
#include "game/interaction/one_liners/one_liner_feedback.hpp"
#include "game/interaction/one_liners/one_liner_handler.hpp"
#include "game/interaction/one_liners/one_liner_limiter.hpp"
#include "game/services/accessibility/accessibility.hpp"
#include "tests/game/flow/support/flow_harness.hpp"

namespace Brindlecove::OneLiners {
namespace {

using FlowTesting::FlowHarness;

// Exercises spoken one-liners from call to silence: a static Say puts up a bubble, plays the clip
// registered for its key and hands back a task, and the tests advance the harness's time to see
// when bubble, sound and task end. The fixture activates its service with a clip folder that is
// not there, so a key has a voice here only after AddClip registers one. The later suites cover
// the real voice folder, the feedback entry's choice of key and the limiter that counts plays, and
// each of them builds its own harness.
class OneLinerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The object is created inactive so that clipFolder is already set when the service is
        // activated at the end of SetUp.
        auto& object = harness.Object("OneLiner", false);
        service = &object.AddComponent<OneLiner>();
        service->clipFolder = "no-such-folder";
        object.SetActive(true);
    }

    // Builds a mono clip of constant samples and registers it with the service under the key. The
    // length is rounded to the nearest whole frame, so it can differ slightly from the seconds
    // asked for; tests that depend on it read it back from the returned clip.
    std::shared_ptr<Audio::AudioClip> AddClip(OneLinerKeys key, double seconds)
    {
        const int rate = harness.Audio().SampleRate();
        const auto frames = static_cast<std::size_t>(std::llround(seconds * rate));
        std::vector<float> samples(frames, 0.25f);
        auto clip = harness.Audio().CreateClip(std::string(ToName(key)), samples, 1, rate);
        service->AddClip(key, clip);
        return clip;
    }

    // Gives an empty string when no bubble is up, so a comparison with a key name fails as an
    // ordinary mismatch instead of dereferencing null.
    [[nodiscard]] static std::string ShownKey()
    {
        OneLinerHandler* bubble = OneLiner::VisibleOneLiner();
        return bubble != nullptr ? bubble->translator->Key() : std::string();
    }

    FlowHarness harness{false};
    OneLiner* service = nullptr;
};

TEST_F(OneLinerTest, BubbleStaysForTheClipLengthRoundedDownPlusTheDelay)
{
    auto clip = AddClip(OneLinerKeys::OL_A_LOCKED_1, 1.2345);
    // The clip length is cut to whole milliseconds before the delay is added: 1.2345 s gives 1234
    // ms, and 1234 + 2000 = 3234. Rounding up would give 3235.
    const int shownMs = static_cast<int>(std::floor(clip->Length() * 1000.0)) + 2000;
    ASSERT_EQ(shownMs, 3234);

    auto task = OneLiner::Say(OneLinerKeys::OL_A_LOCKED_1, 2000, false);
    ASSERT_NE(OneLiner::VisibleOneLiner(), nullptr);
    EXPECT_EQ(ShownKey(), "OL_A_LOCKED_1");
    EXPECT_TRUE(OneLiner::VisibleOneLiner()->audioSource->IsPlaying());

    // The first check falls 2 ms before the expected end, at 3.232 s, and the second 1 ms after
    // it, at 3.235 s, so the bubble has to vanish inside that window.
    harness.Advance(shownMs / 1000.0 - 0.002, 0.01);
    EXPECT_NE(OneLiner::VisibleOneLiner(), nullptr) << "gone before " << shownMs << " ms";
    EXPECT_FALSE(task.IsDone());
    harness.Advance(0.003, 0.001);
    EXPECT_EQ(OneLiner::VisibleOneLiner(), nullptr) << "still shown after " << shownMs << " ms";
    // The task is allowed one more frame after the bubble has gone before it must report that it
    // is done.
    harness.PumpFrames(1);
    EXPECT_TRUE(task.IsDone());
    EXPECT_EQ(harness.Count("Playing clip"), 1);
}

// Subtitles: the bubble names who speaks and grows with the chosen size,
// hanging from the same top edge so it never leaves the screen.
TEST_F(OneLinerTest, TheBubbleNamesItsSpeakerAndFollowsTheSubtitleSize)
{
    const auto file = std::filesystem::path(::testing::TempDir()) / "one-liner-accessibility.cfg";
    // A file left by an earlier run could bring its saved choices along, so it is removed before
    // the shared settings are pointed at it.
    std::filesystem::remove(file);
    Accessibility::Settings::SetSharedPath(file);
    auto& settings = Accessibility::Settings::Shared();
    struct Case {
        OneLinerKeys key;
        int percent;
        bool names;
        const char* speaker;  // nullptr: no name shown
    };
    // The last two rows say the same key, so the missing name in the third comes from the names
    // setting being off and not from the line itself.
    for (const Case& c : {Case{OneLinerKeys::OL_A_LOCKED_1, 100, true, "Ally"},
                          Case{OneLinerKeys::OL_O_DONE_1, 200, true, "Old Dog"},
                          Case{OneLinerKeys::OL_O_DONE_1, 125, false, nullptr}}) {
        SCOPED_TRACE(std::string(ToName(c.key)) + " at " + std::to_string(c.percent));
        settings.SetSubtitlePercent(c.percent);
        settings.SetSpeakerNames(c.names);
        auto task = OneLiner::Say(c.key, 500, false);
        OneLinerHandler* bubble = OneLiner::VisibleOneLiner();
        ASSERT_NE(bubble, nullptr);
        Core::GameObject& root = bubble->GetGameObject();
        const float scale = root.GetTransform().LocalScale().x;
        EXPECT_FLOAT_EQ(scale, static_cast<float>(c.percent) / 100.0f);
        // The bubble is 1.6 units high at scale 1 and its position is its centre, so half the
        // scaled height is added to reach the top. At 200 percent the centre has to sit at 2.8 for
        // the top to stay at 4.4; at 100 percent it sits at 3.6.
        const float top = root.GetTransform().Position().y + 1.6f * scale / 2.0f;
        EXPECT_NEAR(top, 4.4f, 1e-4f) << "the bubble's top moved";
        Core::GameObject* speaker = root.FindChild("Speaker");
        // The child must exist even when no name is shown: the name is hidden by deactivating the
        // object, not by leaving it out.
        ASSERT_NE(speaker, nullptr);
        EXPECT_EQ(speaker->ActiveSelf(), c.speaker != nullptr);
        if (c.speaker != nullptr) {
            EXPECT_EQ(speaker->GetComponent<Render::TextRenderer>()->GetText(), c.speaker);
        }
        // One second does not outlast a bubble without a clip, which stays for its delay plus 3000
        // ms, here 3.5 s. The next row's Say therefore replaces a bubble that is still showing.
        harness.Advance(1.0, 0.05);
    }
    // The path is shared by the whole process, so it is moved off this test's file before other
    // tests run.
    Accessibility::Settings::SetSharedPath(std::filesystem::path(::testing::TempDir()) / "one-liner-unused.cfg");
}

TEST_F(OneLinerTest, ASecondLineReplacesTheFirstUnlessItIsToBeIgnored)
{
    AddClip(OneLinerKeys::OL_O_DONE_1, 1.0);
    AddClip(OneLinerKeys::OL_O_DONE_2, 1.0);

    auto first = OneLiner::Say(OneLinerKeys::OL_O_DONE_1, 2000, false);
    OneLinerHandler* firstBubble = OneLiner::VisibleOneLiner();
    ASSERT_NE(firstBubble, nullptr);
    // Fetched while the first bubble is still up. The checks after the replacement use this source
    // and the hidden bubble again, so both have to outlive their time on screen.
    Audio::AudioSource* firstVoice = firstBubble->audioSource.Get();

    // With the last argument true, a new line gives way to the one already showing, and the first
    // bubble stays untouched.
    auto ignored = OneLiner::Say(OneLinerKeys::OL_O_DONE_2, 2000, true);
    EXPECT_TRUE(ignored.IsDone()) << "an ignored line finishes at once";
    EXPECT_EQ(OneLiner::VisibleOneLiner(), firstBubble);
    EXPECT_EQ(ShownKey(), "OL_O_DONE_1");

    auto second = OneLiner::Say(OneLinerKeys::OL_O_DONE_2, 2000, false);
    EXPECT_TRUE(firstBubble->IsHidden());
    EXPECT_FALSE(firstVoice->IsPlaying()) << "the replaced bubble's sound stops with it";
    EXPECT_EQ(ShownKey(), "OL_O_DONE_2");
    EXPECT_FALSE(second.IsDone());
}

TEST_F(OneLinerTest, KeyWithoutClipLogsAndShowsTextOnlyBubble)
{
    const int delay = 2000;
    auto task = OneLiner::Say(OneLinerKeys::OL_O_OTHER_EYE, delay, false);
    // Without a voice the task is over at once although its bubble stays up for seconds, so a
    // finished task does not mean that the bubble has gone.
    EXPECT_TRUE(task.IsDone());
    EXPECT_EQ(harness.Count("Audio clip not found; speechKey: OL_O_OTHER_EYE"), 2) << "the line and the exception's entry";
    ASSERT_NE(OneLiner::VisibleOneLiner(), nullptr);
    // Without a clip, 3000 ms stand in for its length: 2000 + 3000 = 5000 ms. The two checks fall
    // at 4.99 s and 5.01 s.
    harness.Advance((delay + 3000) / 1000.0 - 0.01, 0.02);
    EXPECT_NE(OneLiner::VisibleOneLiner(), nullptr);
    harness.Advance(0.02, 0.01);
    EXPECT_EQ(OneLiner::VisibleOneLiner(), nullptr);
}

TEST_F(OneLinerTest, FeedbackEntrySaysItsLineWithoutHoldingTheSequence)
{
    auto clip = AddClip(OneLinerKeys::OL_A_DONE_1, 0.5);
    auto& sequence = harness.Object("Feedbacks").AddComponent<Effects::EffectSequence>();
    auto& entry = sequence.Add<OneLinerFeedback>();
    entry.speechToPlayKey = OneLinerKeys::OL_A_DONE_1;
    EXPECT_FLOAT_EQ(entry.Duration(), 0.0f);

    sequence.Play();
    EXPECT_FALSE(sequence.IsPlaying());
    EXPECT_EQ(ShownKey(), "OL_A_DONE_1");
    // The same sum as for a direct Say, with TimeoutDelay as the delay. Both parts are
    // milliseconds turned into seconds, and the checks lie 20 ms to either side of the result.
    const double shown = std::floor(clip->Length() * 1000.0) / 1000.0 + OneLinerFeedback::TimeoutDelay / 1000.0;
    harness.Advance(shown - 0.02);
    EXPECT_NE(OneLiner::VisibleOneLiner(), nullptr);
    harness.Advance(0.04);
    EXPECT_EQ(OneLiner::VisibleOneLiner(), nullptr);
}

TEST(OneLinerVoices, EveryKeyHasItsSpokenClip)
{
    FlowHarness harness(false);
    auto& object = harness.Object("OneLiner", false);
    auto& service = object.AddComponent<OneLiner>();
    service.clipFolder = BC_ONE_LINERS_DIR;
    object.SetActive(true);
    // Indexed by the key's numeric value, so the enum has to count from zero in the order of
    // OneLinerKeyNames; otherwise the report below would name the wrong key.
    std::vector<bool> found(OneLinerKeyNames.size(), false);
    for (const ClipEntry& entry : service.VoiceClips()) {
        found[static_cast<std::size_t>(entry.key)] = true;
        EXPECT_GT(entry.clip->Length(), 0.3) << ToName(entry.key);
        EXPECT_LT(entry.clip->Length(), 8.0) << ToName(entry.key);
    }
    for (std::size_t i = 0; i < found.size(); ++i)
        EXPECT_TRUE(found[i]) << OneLinerKeyNames[i] << " has no clip";
    // Once every key has been found, an equal count also rules out a second clip for the same key.
    EXPECT_EQ(service.VoiceClips().size(), OneLinerKeyNames.size());
}

struct KeyChoice {
    bool overrideAlly;
    bool overrideOldDog;
    Detective detective;
};

class FeedbackKeyTest : public ::testing::TestWithParam<KeyChoice> {
protected:
    FlowHarness harness{false};
};

TEST_P(FeedbackKeyTest, OverrideForTheLocalDetectiveWinsOverTheCommonKey)
{
    const KeyChoice choice = GetParam();
    harness.LocalPlayer().detective = choice.detective;
    OneLinerFeedback entry;
    entry.speechToPlayKey = OneLinerKeys::OL_A_DONE_3;
    entry.overrideAlly = choice.overrideAlly;
    entry.speechToPlayKeyAlly = OneLinerKeys::OL_A_DONE_1;
    entry.overrideOldDog = choice.overrideOldDog;
    entry.speechToPlayKeyOldDog = OneLinerKeys::OL_O_DONE_1;

    // An override counts only when it is switched on and belongs to the local player's detective.
    // With just the Ally override on and Old Dog playing, the common key OL_A_DONE_3 is still
    // expected.
    OneLinerKeys expected = entry.speechToPlayKey;
    if (choice.overrideAlly && choice.detective == Detective::Ally)
        expected = entry.speechToPlayKeyAlly;
    else if (choice.overrideOldDog && choice.detective == Detective::OldDog)
        expected = entry.speechToPlayKeyOldDog;
    EXPECT_EQ(entry.ChooseKey(), expected);

    // A random choice ignores the overrides and stays inside its list.
    entry.randomSpeech = true;
    entry.randomSpeechKeys = {OneLinerKeys::OL_O_DONE_2, OneLinerKeys::OL_O_DONE_3};
    // A single draw could land in the list by luck, so the choice is repeated.
    for (int i = 0; i < 20; ++i) {
        const OneLinerKeys key = entry.ChooseKey();
        EXPECT_TRUE(key == OneLinerKeys::OL_O_DONE_2 || key == OneLinerKeys::OL_O_DONE_3);
    }
}

INSTANTIATE_TEST_SUITE_P(Overrides, FeedbackKeyTest,
                         ::testing::Values(KeyChoice{false, false, Detective::Ally},
                                           KeyChoice{true, false, Detective::Ally},
                                           KeyChoice{true, false, Detective::OldDog},
                                           KeyChoice{false, true, Detective::OldDog},
                                           KeyChoice{true, true, Detective::Ally},
                                           KeyChoice{true, true, Detective::OldDog}));

struct LimiterCase {
    int maxTimesPlayed;
    int timesIgnored;
};

class LimiterTest : public ::testing::TestWithParam<LimiterCase> {
protected:
    FlowHarness harness{false};
};

TEST_P(LimiterTest, PlaysOnlyAfterTheIgnoredCallsAndUpToItsMaximumUntilReset)
{
    const LimiterCase c = GetParam();
    auto& object = harness.Object("Limiter");
    auto& limiter = object.AddComponent<OneLinerLimiter>();
    limiter._maxTimesPlayed = c.maxTimesPlayed;
    limiter._timesIgnored = c.timesIgnored;
    limiter._resetOnDisable = true;
    std::vector<int> fired;
    // Declared outside the loops because the listener captures it by reference: each firing
    // records the number of the Play call that caused it.
    int call = 0;
    auto listening = limiter._playEvent.Subscribe([&] { fired.push_back(call); });

    // Three calls beyond the last one that may fire show that the limiter then stays quiet. With
    // one ignored call and a maximum of 3 there are 7 calls, of which 2, 3 and 4 fire.
    const int calls = c.timesIgnored + c.maxTimesPlayed + 3;
    std::vector<int> expected;
    for (call = 1; call <= calls; ++call) {
        if (call > c.timesIgnored && call <= c.timesIgnored + c.maxTimesPlayed)
            expected.push_back(call);
        limiter.Play();
    }
    EXPECT_EQ(fired, expected);

    // Switching the object off has to clear the ignored calls as well as the plays, which is why
    // the second run is held against the same list.
    object.SetActive(false);
    object.SetActive(true);
    fired.clear();
    for (call = 1; call <= calls; ++call)
        limiter.Play();
    EXPECT_EQ(fired, expected) << "deactivation with reset starts the count again";
}

// The last row sets a maximum of zero, and none of its three calls may fire: zero means never, not
// unlimited.
INSTANTIATE_TEST_SUITE_P(Table, LimiterTest,
                         ::testing::Values(LimiterCase{1, 0}, LimiterCase{1, 2}, LimiterCase{3, 1}, LimiterCase{0, 0}));

} // namespace
} // namespace Brindlecove::OneLiners
