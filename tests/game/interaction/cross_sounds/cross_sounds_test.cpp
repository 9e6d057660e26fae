// SPDX-License-Identifier: MIT
#include "game/interaction/cross_sounds/players_cross_sounds.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_device.hpp"
#include "engine/audio/audio_reverb_filter.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/effects/effect_sequence.hpp"
#include "engine/effects/standard_effects.hpp"
#include "game/flow/player/player.hpp"
#include "game/interaction/cross_sounds/sound_triggers.hpp"
#include "schema/game_state.hpp"
#include "tests/game/flow/support/flow_harness.hpp"

namespace Brindlecove {
namespace {

using Filter = PlayersCrossSounds::PlayersAudioFilter;
using FlowTesting::FlowHarness;

// Feeds knock counters to the listener, either through the real server with a partner or by
// calling CanPlay directly, and checks that each rise gives one sound and old values give none.
// The filter tests change the same component's pan, volume and reverb, by direct calls and by
// views opening and closing. MakeSounds has to run before source or reverb is used, because it is
// what fills them; tests that need the partner join the room first.
class CrossSoundsTest : public ::testing::Test {
protected:
    PlayersCrossSounds& MakeSounds()
    {
        // The object stays inactive until the source, the reverb and the clip are in place, so the
        // listener does not begin with half of its parts.
        auto& object = harness.Object("CrossSounds", false);
        source = &object.AddComponent<Audio::AudioSource>();
        reverb = &object.AddComponent<Audio::AudioReverbFilter>();
        auto& sounds = object.AddComponent<PlayersCrossSounds>();
        sounds._audioSource = source;
        sounds._reverb = reverb;
        // 2400 equal samples in one channel at the device's own rate: at 48000 samples a second
        // that would be 50 ms.
        std::vector<float> knock(2400, 0.5f);
        sounds._clip = harness.Audio().CreateClip("knock", knock, 1, harness.Audio().SampleRate());
        object.SetActive(true);
        return sounds;
    }

    FlowHarness harness;
    Audio::AudioSource* source = nullptr;
    Audio::AudioReverbFilter* reverb = nullptr;
};

TEST_F(CrossSoundsTest, EachCounterRiseOfThePartnerPlaysOneSoundHoweverFarItGrew)
{
    harness.Join(Detective::Ally);
    auto& partner = harness.AddPartner();
    // Two knocks before this scene listens: one sound when it subscribes.
    partner.Send("PlayerKnockedCommand");
    partner.Send("PlayerKnockedCommand");
    ASSERT_TRUE(harness.PumpUntil([&] { return harness.State().gameWorld().playerKnock().knockB() == 2; }));

    PlayersCrossSounds& sounds = MakeSounds();
    auto& echo = harness.Object("Echo").AddComponent<Effects::EffectSequence>();
    // Ten seconds of waiting keep the sequence running, so IsPlaying is still true when it is
    // checked two frames later.
    echo.Add<Effects::WaitEffect>(10.0f);
    auto& invoker = echo.GetGameObject().AddComponent<ConnectedActionsInvoker>();
    invoker._player = &echo;
    int heard = 0;
    // Subscribed after the component is activated but before a frame is pumped. The catch-up sound
    // is still counted because it comes during those frames.
    auto counting = sounds._connectedActions.Subscribe([&] { ++heard; });
    harness.PumpFrames(2);
    // The counter was already at 2, so the listener catches up with a single sound and stores 2,
    // not one sound for each missed knock.
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(sounds.LocalSoundCounter(), 2);
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_TRUE(echo.IsPlaying()) << "the invoker plays its sequence on the partner's sound";

    // Three knocks sent together; the partner's own tree sees the same
    // patches, so it tells how many changes reach us.
    int changes = 0;
    auto watching = partner.State().gameWorld().playerKnock().OnKnockBChange(
        [&](const std::int8_t&, const std::int8_t&) { ++changes; }, false);
    // The server may send the three knocks in one to three patches. If they arrive as one, the
    // counter goes from 2 to 5 in a single change and heard ends at 2; if separately, there are
    // three changes and heard ends at 4.
    for (int i = 0; i < 3; ++i)
        partner.Send("PlayerKnockedCommand");
    // Waits for both trees to reach 5. If only ours were awaited, the partner's could lag behind
    // and changes would be too low for the comparison below.
    ASSERT_TRUE(harness.PumpUntil([&] {
        return sounds.LocalSoundCounter() == 5 && partner.State().gameWorld().playerKnock().knockB() == 5;
    }));
    EXPECT_EQ(heard, 1 + changes);
    EXPECT_LE(changes, 3);
    EXPECT_EQ(harness.Count("<color=green>[Sound listener]</color> Other player made sound"), heard);
    // Ends the watch, whose callback writes to the local changes. The number then stays fixed for
    // the last comparison.
    watching();

    // Our own noise counts on our side only.
    SoundTrigger::SoundCommand();
    ASSERT_TRUE(harness.PumpUntil([&] { return harness.State().gameWorld().playerKnock().knockA() == 1; }));
    // The raised knockA shows that the command came back from the server. Settling then gives a
    // sound wrongly caused by it the time to turn up before heard is compared.
    harness.Settle();
    EXPECT_EQ(heard, 1 + changes);
}

TEST_F(CrossSoundsTest, OldValuesAreNotNews)
{
    PlayersCrossSounds& sounds = MakeSounds();
    // CanPlay is not a plain query: a value it accepts becomes the stored counter. The order of
    // these calls therefore matters, and asking for 5 twice gives true and then false.
    EXPECT_TRUE(sounds.CanPlay(2));
    EXPECT_TRUE(sounds.CanPlay(5)) << "2 -> 5 is one rise";
    EXPECT_FALSE(sounds.CanPlay(5));
    EXPECT_FALSE(sounds.CanPlay(3)) << "a re-delivered older value";
    EXPECT_EQ(sounds.LocalSoundCounter(), 5);
}

// The server counts 1..127 and starts again at 1: the listener follows it
// across the wrap with serial-number arithmetic.
TEST_F(CrossSoundsTest, TheCounterWrapsFrom127To1AndOlderValuesStayOld)
{
    PlayersCrossSounds& sounds = MakeSounds();
    struct Step {
        int value;
        bool news;
    };
    // Each step depends on the counter left by the one before. 127 to 1 is a step forward, while
    // 127 after 2 is a late value. 2 to 60 is 58 ahead, less than half of the 127-value cycle, so
    // it is news. -3, 0 and 200 lie outside 1..127 and are refused, and 61 passing afterwards
    // shows that they left the counter at 60.
    const Step steps[] = {{126, true}, {127, true}, {1, true},  {2, true},   {127, false}, {1, false},
                          {2, false},  {60, true},  {2, false}, {-3, false}, {0, false},   {200, false},
                          {61, true}};
    for (const Step& step : steps)
        EXPECT_EQ(sounds.CanPlay(step.value), step.news) << "after " << sounds.LocalSoundCounter() << ": " << step.value;
    EXPECT_EQ(sounds.LocalSoundCounter(), 61);
}

TEST_F(CrossSoundsTest, ThePartnersKnocksAreHeardPastTheServersCounterWrap)
{
    harness.Join(Detective::Ally);
    auto& partner = harness.AddPartner();
    PlayersCrossSounds& sounds = MakeSounds();
    int heard = 0;
    auto counting = sounds._connectedActions.Subscribe([&] { ++heard; });
    // Converted to int so that a failed assertion prints a number; a stream would write the
    // eight-bit value as a character.
    const auto knockB = [&] { return static_cast<int>(harness.State().gameWorld().playerKnock().knockB()); };
    // To 125: 100 at once, then one each 20 ms of real time, which the
    // server's rate limit (a burst of 120, then 60 a second) lets through.
    for (int i = 0; i < 100; ++i)
        partner.Send("PlayerKnockedCommand");
    ASSERT_TRUE(harness.PumpUntil([&] { return knockB() == 100; })) << knockB();
    // Sends one knock and waits until our own state shows it, so that no two knocks share a patch.
    // The 20 ms pause limits this to 50 a second, below the 60 at which the limit refills.
    const auto knockOnce = [&](int expected) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        partner.Send("PlayerKnockedCommand");
        return harness.PumpUntil([&] { return knockB() == expected; });
    };
    for (int sent = 101; sent <= 125; ++sent)
        ASSERT_TRUE(knockOnce(sent)) << knockB();
    harness.PumpFrames(2);
    // The cases below count from here, so a listener that has fallen behind ends the test now
    // instead of blurring the result at the wrap.
    ASSERT_EQ(sounds.LocalSoundCounter(), 125);
    // Two steps up to the top of the range and two after it. The step from 127 to 1 is the one
    // where a plain greater-than comparison would stay silent.
    for (int expected : {126, 127, 1, 2}) {
        const int before = heard;
        ASSERT_TRUE(knockOnce(expected)) << knockB();
        harness.PumpFrames(2);
        EXPECT_EQ(heard, before + 1) << "the knock that made the counter " << expected;
        EXPECT_EQ(sounds.LocalSoundCounter(), expected);
    }
}

class FilterTableTest : public CrossSoundsTest, public ::testing::WithParamInterface<Filter> {};

TEST_P(FilterTableTest, FilterSetsPanVolumeAndReverb)
{
    PlayersCrossSounds& sounds = MakeSounds();
    const Filter filter = GetParam();
    // The expected row comes from the same table that ChangeFilter is checked against, so this
    // test shows that a row is applied in full. The numbers themselves are checked in
    // FilterTableValues.
    const auto expected = PlayersCrossSounds::SettingsOf(filter);
    ASSERT_TRUE(expected.has_value());
    // Start from settings that differ in every column.
    source->SetPanStereo(0.3f);
    source->SetVolume(0.2f);
    // Starts as the opposite of what the row asks for, so the check fails if ChangeFilter leaves
    // the reverb alone. 0.3 and 0.2 above do the same for pan and volume, as no row contains them.
    reverb->SetEnabled(!expected->reverb);

    sounds.ChangeFilter(filter);
    EXPECT_EQ(sounds._audioFilterType, filter);
    EXPECT_FLOAT_EQ(source->PanStereo(), expected->pan);
    EXPECT_FLOAT_EQ(source->Volume(), expected->volume);
    EXPECT_EQ(reverb->Enabled(), expected->reverb);
}

INSTANTIATE_TEST_SUITE_P(Table, FilterTableTest,
                         ::testing::Values(Filter::Left, Filter::Right, Filter::Back, Filter::Front, Filter::OtherRoom));

TEST_F(CrossSoundsTest, FilterTableValues)
{
    struct Row {
        Filter filter;
        float pan, volume;
        bool reverb;
    };
    // Written out as literals, independent of the table under test. Back and Front share the same
    // values; only OtherRoom halves the volume and turns the reverb on.
    const Row rows[] = {{Filter::Left, -1, 1, false},
                        {Filter::Right, 1, 1, false},
                        {Filter::Back, 0, 1, false},
                        {Filter::Front, 0, 1, false},
                        {Filter::OtherRoom, 0, 0.5f, true}};
    for (const Row& row : rows) {
        const auto settings = PlayersCrossSounds::SettingsOf(row.filter);
        ASSERT_TRUE(settings);
        EXPECT_FLOAT_EQ(settings->pan, row.pan);
        EXPECT_FLOAT_EQ(settings->volume, row.volume);
        EXPECT_EQ(settings->reverb, row.reverb);
    }
}

TEST_F(CrossSoundsTest, UnknownFilterIsRefusedAndChangesNothing)
{
    PlayersCrossSounds& sounds = MakeSounds();
    sounds.ChangeFilter(Filter::Right);
    // Skip is a named value but has no settings to apply, and 9 is forced in by a cast. Both must
    // leave Right and its pan of 1 in place, and each must log one message, which gives the 2
    // counted at the end.
    for (Filter bad : {Filter::Skip, static_cast<Filter>(9)}) {
        sounds.ChangeFilter(bad);
        EXPECT_EQ(sounds._audioFilterType, Filter::Right);
        EXPECT_FLOAT_EQ(source->PanStereo(), 1.0f);
    }
    EXPECT_EQ(harness.Count("Unknown filter type"), 2);
}

TEST_F(CrossSoundsTest, ViewTriggersSetTheFilterOnOpenAndClose)
{
    PlayersCrossSounds& sounds = MakeSounds();
    // The views start inactive so that both filters are set before the first enabling. The filter
    // is then checked with no frame in between: opening and closing act at once.
    auto& view = harness.Object("View", false);
    auto& trigger = view.AddComponent<SoundFilterTrigger>();
    trigger._filterOnEnable = Filter::Left;
    trigger._filterOnDisable = Filter::Back;
    auto& closeUp = harness.Object("CloseUp", false);
    auto& skipping = closeUp.AddComponent<SoundFilterTrigger>();
    skipping._filterOnEnable = Filter::OtherRoom;
    skipping._filterOnDisable = Filter::Skip;

    view.SetActive(true);
    EXPECT_EQ(sounds._audioFilterType, Filter::Left);
    view.SetActive(false);
    EXPECT_EQ(sounds._audioFilterType, Filter::Back);

    closeUp.SetActive(true);
    closeUp.SetActive(false);
    EXPECT_EQ(sounds._audioFilterType, Filter::OtherRoom) << "Skip keeps the filter of the closed view";
}

TEST_F(CrossSoundsTest, InitialFilterWaitsUntilInTheRoom)
{
    PlayersCrossSounds& sounds = MakeSounds();
    sounds.ChangeFilter(Filter::Front);
    auto& view = harness.Object("View", false);
    auto& trigger = view.AddComponent<SoundFilterTrigger>();
    trigger._initialFilter = true;
    trigger._filterOnEnable = Filter::OtherRoom;
    view.SetActive(true);
    // Set again after the view opens, so whatever the opening did to the filter is overwritten.
    // Front still being there 0.1 s later shows that the waiting trigger has not fired, and
    // OtherRoom after the join can only come from it.
    sounds.ChangeFilter(Filter::Front);
    harness.Advance(0.1);
    EXPECT_EQ(sounds._audioFilterType, Filter::Front);
    harness.Join(Detective::OldDog);
    harness.Advance(0.1);
    EXPECT_EQ(sounds._audioFilterType, Filter::OtherRoom);
}

} // namespace
} // namespace Brindlecove
