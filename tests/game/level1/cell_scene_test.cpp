// SPDX-License-Identifier: MIT
#include "content/level1/scene/cell_scene.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "content/level1/data/level1_data.hpp"
#include "content/level1/scene/cell_texts.hpp"
#include "content/level1/scene/level1_driver.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/input/input_runtime.hpp"
#include "engine/localization/string_store.hpp"
#include "engine/render/font.hpp"
#include "engine/render/image.hpp"
#include "engine/render/image_store.hpp"
#include "engine/render/render_system.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/text_renderer.hpp"
#include "engine/testdriver/test_driver.hpp"
#include "game/flow/levels/level_switcher.hpp"
#include "engine/audio/audio_device.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/audio/clip_folder.hpp"
#include "engine/effects/effect_sequence.hpp"
#include "engine/effects/standard_effects.hpp"
#include "engine/render/shape_renderer.hpp"
#include "game/interaction/cross_sounds/players_cross_sounds.hpp"
#include "game/interaction/hints/dismissible_tutorial.hpp"
#include "game/interaction/pointer/cursor_changer.hpp"
#include "game/interaction/pointer/press_look.hpp"
#include "engine/input/pointer_target.hpp"
#include "game/flow/views/views_switch.hpp"
#include "game/level1/door_knock/door_knock_pattern.hpp"
#include "game/level1/walkie_talkie/manager.hpp"
#include "game/level1/walkie_talkie/screen_number.hpp"
#include "game/network/level1_enums.hpp"
#include "game/network/network_manager.hpp"
#include "schema/game_state.hpp"
#include "tests/engine/effects/effects_fixture.hpp"
#include "tests/game/level1/level1_scene_fixture.hpp"
#include "tests/game/level1/level1_screenshots.hpp"

namespace Brindlecove::Content::Level1 {
namespace {

using Testing::Level1Scene;

// The suite takes a Detective as its parameter, so each test below runs once as Ally and once as
// OldDog. It leaves EnterTogether as the base has it, unlike CoveredCell, so these tests begin
// with the partner in and the cover off.
class CellScene : public Level1Scene {};

// The walls form a ring: door, window, sink. Right steps forward and wraps from the sink to the
// door, while Left from the door wraps straight back to the sink.
TEST_P(CellScene, ArrowsTurnBetweenTheThreeWallsAndReportWhereThePlayerStands)
{
    EXPECT_TRUE(Find(Paths::DoorView).ActiveSelf());
    Turn(Paths::Right);
    ASSERT_TRUE(PumpUntil([&] { return Find(Paths::WindowView).ActiveSelf(); }));
    EXPECT_FALSE(Find(Paths::DoorView).ActiveSelf());
    // Ally's place is kept in location1 and OldDog's in location2. It is read from the partner's
    // copy of the state, so the check passes only when the turn has travelled through the room and
    // not just changed the local view.
    const bool ally = GetParam() == Detective::Ally;
    EXPECT_TRUE(PumpUntil([&] {
        const auto& world = PartnerState().gameWorld().playerLocation();
        return (ally ? world.location1() : world.location2()) == static_cast<int>(PlayerStayLocation::CrossWindow);
    }));
    Turn(Paths::Right);
    Turn(Paths::Right);
    EXPECT_TRUE(PumpUntil([&] { return Find(Paths::DoorView).ActiveSelf(); })) << "three walls, then round again";
    Turn(Paths::Left);
    EXPECT_TRUE(PumpUntil([&] { return Find(Paths::SinkView).ActiveSelf(); }));
}

// Neither player can read their own number alone: Ally's scene holds the note with target2,
// OldDog's holds the tally with target1. The test checks both halves, that the partner's number is
// there and that the player's own is not built into the scene at all.
TEST_P(CellScene, EachPlayersNumberIsOnlyInThePartnersCell)
{
    const bool ally = GetParam() == Detective::Ally;
    auto* tally = Find(Paths::WindowView).FindChild("Tally");
    auto* note = Find(Paths::SinkView).FindChild("Sink/Note/Number");
    if (ally) {
        EXPECT_EQ(tally, nullptr) << "Ally's own channel is scratched in OldDog's cell";
        ASSERT_NE(note, nullptr);
        EXPECT_EQ(note->GetComponent<Render::TextRenderer>()->GetText(), std::to_string(Data().walkieTalkie.target2));
    } else {
        EXPECT_EQ(note, nullptr) << "OldDog's own channel is on the note in Ally's sink";
        ASSERT_NE(tally, nullptr);
        // The tally has no text to read, so its value is its number of child objects. A target1 of
        // 7, for instance, needs exactly seven children under Tally.
        EXPECT_EQ(static_cast<int>(tally->Children().size()), Data().walkieTalkie.target1);
    }
}

TEST_P(CellScene, TheRadioOnTheSillDialsThroughTheServer)
{
    // The radio belongs to the window view, so that wall has to be showing before its keys can be
    // clicked.
    Turn(Paths::Right); // the window wall
    harness.PumpFrames(2);
    // Three clicks on the up key are made but only the two after the power key should count. The
    // expected value is therefore start + 2; had the first click been sent as well, the number
    // would go on to start + 3.
    Click(Paths::RadioUp); // off: nothing is sent
    Click(Paths::RadioPower);
    Click(Paths::RadioUp);
    Click(Paths::RadioUp);
    const bool ally = GetParam() == Detective::Ally;
    const int start = ally ? Data().walkieTalkie.start1 : Data().walkieTalkie.start2;
    ASSERT_TRUE(PumpUntil([&] {
        const auto& radios = LocalState().level1().walkieTalkie();
        return (ally ? radios.number1() : radios.number2()) == start + 2;
    }));
    // Each player's number has its own readout on the screen, the first for Ally and the second
    // for OldDog. The expected text comes from ScreenNumber::Format, so the test follows the
    // display's own layout of digits.
    const char* own = ally ? Paths::Number1 : Paths::Number2;
    EXPECT_TRUE(PumpUntil([&] {
        return Find(own).GetComponent<Render::TextRenderer>()->GetText() ==
               Brindlecove::Level1::WalkieTalkie::ScreenNumber::Format(start + 2);
    }));
}

// The radio looks off while off (dark glass, no digits), lit while on, and
// answers the right pair with a green screen and a chime the level carries.
TEST_P(CellScene, TheRadioScreenIsDarkWhileOffAndGlowsAndChimesWhenSolved)
{
    Turn(Paths::Right); // the window wall
    harness.PumpFrames(2);
    auto& glass = *Find("Cell/Views/WindowView/WalkieTalkie/Screen/Glass").GetComponent<Render::ShapeRenderer>();
    // Sums the three colour channels and leaves alpha out, giving one figure to compare across the
    // off, on and solved states. It reads the glass anew on each call, so a result must be stored
    // before the radio changes state.
    const auto brightness = [&] {
        const Render::Color c = glass.GetColor();
        return c.r + c.g + c.b;
    };
    // Taken before the power key is touched, as this is the reference for both the lit screen and
    // the return to dark at the end.
    const float off = brightness();
    EXPECT_FALSE(Find(Paths::Number1).ActiveSelf());
    EXPECT_FALSE(Find(Paths::Number2).ActiveSelf());

    Click(Paths::RadioPower);
    harness.PumpFrames(2);
    const float on = brightness();
    EXPECT_GT(on, off + 0.5f) << "the lit screen is clearly brighter than the dark one";
    EXPECT_TRUE(Find(Paths::Number1).ActiveSelf());
    EXPECT_TRUE(Find(Paths::Number2).ActiveSelf());

    const auto& radio = Data().walkieTalkie;
    const bool ally = GetParam() == Detective::Ally;
    // The signed distance from start to target for the player under test. The next value is the
    // same distance for the partner, with the roles swapped.
    const int own = (ally ? radio.target1 : radio.target2) - (ally ? radio.start1 : radio.start2);
    int partner = (ally ? radio.target2 : radio.target1) - (ally ? radio.start2 : radio.start1);
    // The partner's number is moved by commands, in steps no larger than maxChange either way.
    // With a distance of -7 and a maxChange of 3 the steps are -3, -3 and -1. The loop ends only
    // if maxChange is at least 1, since a zero step would leave the distance as it was.
    while (partner != 0) {
        const int step = std::clamp(partner, -radio.maxChange, radio.maxChange);
        // The flag names whose number changes. When the test plays Ally, the partner is OldDog
        // with the second number, so isNumber1 is false; as OldDog it is true.
        PartnerSend("ChangeWalkieTalkieNumberCommand", Rooms::Payload().Set("change", step).Set("isNumber1", !ally));
        partner -= step;
    }
    // The player's own number goes by real key clicks, one per unit, with the sign choosing the
    // key. A distance of zero gives no clicks.
    for (int i = 0; i < std::abs(own); ++i)
        Click(own > 0 ? Paths::RadioUp : Paths::RadioDown);
    auto& manager = *Find(Paths::Radio).GetComponent<Brindlecove::Level1::WalkieTalkie::Manager>();
    // The final change has to come back through the room's state before the manager can see the
    // right pair, so the test waits here before it reads the glass.
    ASSERT_TRUE(PumpUntil([&] { return manager.Solved(); }));
    harness.PumpFrames(2);
    const Render::Color solved = glass.GetColor();
    EXPECT_GT(solved.g, solved.r + 0.3f) << "the solved screen is green";
    EXPECT_NE(brightness(), on);

    // The clip is checked in two stages: the effect sequence must hold a sound effect, and the
    // name in it must match a clip in the level's sounds folder. A clip that is renamed on one
    // side only fails the second check.
    auto* chime = Find("Cell/Radio/Solved").GetComponent<Effects::EffectSequence>()->Find<Effects::SoundEffect>();
    ASSERT_NE(chime, nullptr) << "the solved moment is heard";
    const Audio::ClipFolder sounds(Audio::AudioDevice::Shared(), std::filesystem::path(BC_CONTENT_DIR) / "level1/sounds");
    EXPECT_NE(sounds.Find(chime->clip), nullptr) << chime->clip;
    auto* unlock = Find("Cell/DoorKnock/Feedback/BothEyes").GetComponent<Effects::EffectSequence>()->Find<Effects::SoundEffect>();
    ASSERT_NE(unlock, nullptr) << "the door's solved moment is heard";
    EXPECT_NE(sounds.Find(unlock->clip), nullptr) << unlock->clip;

    Click(Paths::RadioPower);
    harness.PumpFrames(2);
    // This is an exact comparison with the first reading, so switching off must restore the very
    // same dark colour and leave no trace of the green.
    EXPECT_EQ(brightness(), off) << "off again, the solved radio is dark";
    EXPECT_FALSE(Find(Paths::Number1).ActiveSelf());
}

// Arrows, the door and the radio's keys answer the pointer: larger while
// hovered, smaller while pressed, a pushing hand over them, and the place
// that takes the press does not shrink away under it.
TEST_P(CellScene, PropsAndArrowsShowHoverAndPressAndAskForThePointerCursor)
{
    Turn(Paths::Right); // the window wall, where the radio is
    harness.PumpFrames(2);
    // One arrow and two radio keys stand for the clickable props. Each pass must leave its object
    // back at rest, because the pointer is shared and goes on to the next one.
    for (const char* path : {Paths::Left, Paths::RadioPower, Paths::RadioUp}) {
        auto& object = Find(path);
        auto* look = object.GetComponent<PressLook>();
        auto* cursor = object.GetComponent<CursorChanger>();
        ASSERT_NE(look, nullptr) << path;
        ASSERT_NE(cursor, nullptr) << path;
        // The scale and the hit width at rest are stored before the pointer moves, since hovering
        // and pressing are judged against them and the release must bring both back.
        const float rest = object.GetTransform().LocalScale().x;
        auto* target = object.GetComponent<Input::PointerTarget>();
        const float restWidth = target->size.x;
        const auto at = object.GetTransform().Position();
        input->Pointers().PointerMove(Input::kMousePointerId, at, Now());
        // One short frame lets the press look and the cursor changer act on the pointer event that
        // was just fed in.
        harness.Advance(0.01);
        EXPECT_TRUE(look->Hovered()) << path;
        EXPECT_TRUE(cursor->isHovering) << path;
        EXPECT_EQ(cursor->changeToCursor, CursorType::Push) << path;
        const float hovered = object.GetTransform().LocalScale().x;
        EXPECT_GT(hovered, rest) << path;

        input->Pointers().PointerDown(Input::kMousePointerId, at, Input::PointerButton::Left, Now());
        harness.Advance(0.01);
        const float pressed = object.GetTransform().LocalScale().x;
        EXPECT_LT(pressed, rest) << path << ": the pressed look differs from the hover look";
        EXPECT_TRUE(cursor->changeCursorOnPress) << path;
        // The width that takes the press is the target's size times the object's scale, so the
        // size must grow as the scale shrinks. With a rest scale of 1, a width of 2 and a pressed
        // scale of 0.8, the size has to become 2.5, as 2.5 × 0.8 is 2 again.
        EXPECT_NEAR(target->size.x * pressed, restWidth * rest, 1e-4f) << path << ": the hit area keeps its size";
        input->Pointers().PointerUp(Input::kMousePointerId, at, Input::PointerButton::Left, Now());
        // The pointer is sent far from the props so that hovering ends. The checks that follow ask
        // for the stored rest values, so repeated presses can't make a prop or its hit area drift
        // in size.
        input->Pointers().PointerMove(Input::kMousePointerId, {100.0f, 100.0f}, Now());
        harness.Advance(0.01);
        EXPECT_FALSE(look->Hovered()) << path;
        EXPECT_FLOAT_EQ(object.GetTransform().LocalScale().x, rest) << path;
        EXPECT_FLOAT_EQ(target->size.x, restWidth) << path;
    }
}

TEST_P(CellScene, AHoldGoesOnWhenThePointerSlidesOffTheButtonAndEndsAtTheRelease)
{
    Turn(Paths::Right);
    harness.PumpFrames(2);
    Click(Paths::RadioPower);
    const bool ally = GetParam() == Detective::Ally;
    const int start = ally ? Data().walkieTalkie.start1 : Data().walkieTalkie.start2;
    Press(Paths::RadioDown);
    // A point off the down key. The pointer gets there while the button is still held, so the
    // repeats must depend on the press and not on hovering.
    const Core::Vec2 away{-8.0f, 3.0f};
    input->Pointers().PointerMove(Input::kMousePointerId, away, Now());
    // 0.99 s held in all: steps at 0, 0.5 and 0.9 s.
    for (int i = 0; i < 98; ++i) harness.Advance(0.01);
    input->Pointers().PointerUp(Input::kMousePointerId, away, Input::PointerButton::Left, Now());
    // A full second of frames after the release, long enough for further repeats to show if the
    // hold were still running.
    for (int i = 0; i < 100; ++i) harness.Advance(0.01);
    const auto own = [&] {
        const auto& radios = LocalState().level1().walkieTalkie();
        return static_cast<int>(ally ? radios.number1() : radios.number2());
    };
    // Three steps fit in the hold, so the number must fall by exactly three. The extra frames that
    // follow give a late change time to arrive before the value is read again.
    EXPECT_TRUE(PumpUntil([&] { return own() == start - 3; })) << own();
    harness.PumpFrames(20);
    EXPECT_EQ(own(), start - 3) << "the release ended the hold";
}

// The rhythm is defined by the gaps between knocks, so n intervals take n + 1 knocks. That is why
// one knock is made before the loop and one at the end of each pass.
TEST_P(CellScene, KnockingTheRhythmOnTheDoorSolvesThisSide)
{
    // The gaps come from the door's own pattern component, so the test keeps up with the data and
    // with the side being played. An empty list would reduce the rhythm to a single knock and
    // prove nothing, hence the assertion.
    const auto& pattern = *Find(Paths::Door).GetComponent<Brindlecove::Level1::DoorKnock::DoorKnockPattern>();
    const auto intervals = pattern.BetweenKnockTimes();
    ASSERT_FALSE(intervals.empty());
    Press(Paths::DoorLeaf);
    Release(Paths::DoorLeaf);
    for (int interval : intervals) {
        // Two 10 ms frames went by in the press and the release.
        for (int waited = 20; waited < interval; waited += 10) harness.Advance(0.01);
        // For an interval of 300 ms the count starts at 20 and the loop adds 28 frames of 10 ms,
        // so this press lands 300 ms after the previous one. An interval that is not a multiple of
        // 10 is rounded up to the next frame.
        Press(Paths::DoorLeaf);
        Release(Paths::DoorLeaf);
    }
    const bool ally = GetParam() == Detective::Ally;
    // Each side has its own solved flag, solved1 for Ally and solved2 for OldDog. Seeing it in the
    // partner's state shows that the result was shared.
    EXPECT_TRUE(PumpUntil([&] {
        const auto& door = PartnerState().level1().doorKnock();
        return ally ? door.solved1() : door.solved2();
    }));
}

// Every wall of the cell drawn offscreen at 1920x1080 (the partner has
// arrived and the cover is gone). The pictures go to BC_SCREENSHOT_DIR when it
// is set (docs/screenshots/ holds the committed set), else to the temp folder.
TEST_P(CellScene, EveryWallDrawsItsPropsOnceThePartnerArrives)
{
    Level1Screenshots screenshots(harness.GetEngine());
    // If the cover were still on, the pictures would show it in place of the walls, so the test
    // stops here instead of shooting them.
    ASSERT_TRUE(Switcher().IsLevelVisible());
    const std::string who(ToName(GetParam()));
    const char* walls[] = {"door", "window", "sink"};
    // The view numbers match the order of the names above: 0 is the door, 1 the window and 2 the
    // sink. The view is set directly, without the arrows, and a few frames pass before each shot.
    for (int view = 0; view < 3; ++view) {
        Views().UpdateView(view);
        for (int i = 0; i < 3; ++i) harness.Advance(0.05);
        // The player's name and the wall both go into the file name, so the two runs of this test
        // do not overwrite each other's pictures.
        screenshots.Shoot("level1_cell_" + who + "_" + walls[view], 600);
    }
}

TEST_P(CellScene, KnocksOnTheDoorOrTheSharedWallAreHeardNextDoor)
{
    const bool ally = GetParam() == Detective::Ally;
    // Ally's knocks are counted in knockA and OldDog's in knockB. These are running totals, which
    // is why the second knock is awaited as 2.
    auto partnerHeard = [&] {
        const auto& knocks = PartnerState().gameWorld().playerKnock();
        return ally ? knocks.knockA() : knocks.knockB();
    };
    // The knocker hears each knock of their own as well, as the clip the cell carries.
    Effects::Testing::RecordingPorts heard;
    // The port takes the place of the audio output and records the requests. It points at a local
    // object, so it has to be taken out again before that object goes away.
    Effects::SetAudioPort(&heard);
    // Counts only requests for the knock clip, so other sounds played while clicking and turning
    // do not disturb the totals.
    const auto ownKnocks = [&] {
        return std::count_if(heard.played.begin(), heard.played.end(),
                             [](const Effects::SoundRequest& r) { return r.clip == "knock"; });
    };
    Click(Paths::DoorLeaf);
    EXPECT_TRUE(PumpUntil([&] { return partnerHeard() == 1; }));
    EXPECT_EQ(ownKnocks(), 1);
    // From the door, Left wraps round to the sink, the wall shared with the neighbour. The player
    // stays there for the rest of the test, and the Front filter checked below depends on it.
    Turn(Paths::Left); // the sink wall
    ASSERT_TRUE(PumpUntil([&] { return Find(Paths::SinkView).ActiveSelf(); }));
    Click("Cell/Views/SinkView/SharedWall");
    EXPECT_TRUE(PumpUntil([&] { return partnerHeard() == 2; }));
    EXPECT_EQ(ownKnocks(), 2);
    Effects::SetAudioPort(nullptr);
    const Audio::ClipFolder sounds(Audio::AudioDevice::Shared(), std::filesystem::path(BC_CONTENT_DIR) / "level1/sounds");
    EXPECT_NE(sounds.Find("knock"), nullptr);

    auto& cross = *Find("CrossSounds").GetComponent<PlayersCrossSounds>();
    ASSERT_NE(cross._clip, nullptr) << "the knock clip of the cell";
    EXPECT_EQ(cross._audioFilterType, PlayersCrossSounds::PlayersAudioFilter::Front) << "at the shared wall";
    PartnerSend("PlayerKnockedCommand");
    // The message must have been counted exactly once. The player knocked twice before this, so a
    // count of 1 also shows that their own knocks are not taken for the partner's.
    EXPECT_TRUE(PumpUntil([&] { return harness.Count("Other player made sound") == 1; }));
    EXPECT_TRUE(cross._audioSource.Get()->IsPlaying());
}

// The hints key opens the set that belongs to the wall in view, and the cell starts at the door.
// Both keys are toggles, so each is tapped twice to leave the screen clear for the next step.
TEST_P(CellScene, KeysOpenTheHintsInSightAndDrawingAndTheTutorialGoesWithTheFirstTurn)
{
    TapKey(Input::Key::I);
    EXPECT_TRUE(Find("Hud/DoorHints").ActiveSelf()) << "at the door, the door's hints";
    EXPECT_FALSE(Find("Hud/WalkieHints").ActiveSelf());
    TapKey(Input::Key::I);
    EXPECT_FALSE(Find("Hud/DoorHints").ActiveSelf());

    TapKey(Input::Key::D);
    EXPECT_TRUE(Find("DrawSurface").ActiveSelf());
    TapKey(Input::Key::D);
    EXPECT_FALSE(Find("DrawSurface").ActiveSelf());

    auto& tutorial = *Find("Hud/Tutorial").GetComponent<UI::DismissibleTutorial>();
    // Four seconds of frames give the tutorial time to appear. No arrow may be used before this
    // point, because the first turn is what dismisses it.
    for (int i = 0; i < 40; ++i) harness.Advance(0.1);
    EXPECT_TRUE(tutorial.visible);
    Turn(Paths::Right);
    EXPECT_TRUE(tutorial.dismissed);
}

// The "level1" query the end-to-end tests read: the level's keys and each
// puzzle's, taken from the scene's objects and the room's state.
TEST_P(CellScene, TheLevel1DriverQueryReportsTheLevelAndEachPuzzle)
{
    TestDriver::TestDriver driver(harness.GetEngine());
    std::vector<TestDriver::Json> answers;
    // The driver answers in lines of JSON, and each is parsed and kept here, so the test speaks to
    // it by text just as an outside client would.
    driver.AttachWriter([&](std::string_view line) { answers.push_back(TestDriver::Json::parse(line)); });
    RegisterLevel1Driver(driver);
    // Sends one query and returns its result. The list is cleared first so that exactly one answer
    // must belong to this query; with no answer it returns a null value instead of reading the end
    // of an empty list.
    const auto ask = [&] {
        answers.clear();
        driver.Feed(TestDriver::Json{{"id", 1}, {"cmd", "query"}, {"name", "level1"}}.dump());
        driver.Pump();
        EXPECT_EQ(answers.size(), 1u);
        return answers.empty() ? TestDriver::Json() : answers.back().value("result", TestDriver::Json());
    };

    // The radio is switched on and moved by one step first, so that powerOn and numbers differ
    // from their starting values and the query can't pass by reporting defaults.
    Turn(Paths::Right);
    harness.PumpFrames(2);
    Click(Paths::RadioPower);
    Click(Paths::RadioUp);
    const bool ally = GetParam() == Detective::Ally;
    const int start = ally ? Data().walkieTalkie.start1 : Data().walkieTalkie.start2;
    ASSERT_TRUE(PumpUntil([&] {
        const auto& radios = LocalState().level1().walkieTalkie();
        return (ally ? radios.number1() : radios.number2()) == start + 1;
    }));

    const TestDriver::Json level = ask();
    std::vector<std::string> keys;
    for (const auto& item : level.items()) keys.push_back(item.key());
    // Every puzzle of the level reports its keys (one line each below, so each puzzle adds its own):
    // the main room's computer (not yet shown, so no board is loaded) its level and the room's, the
    // final door its locks, the UV light its flags, the cell's sink its water, the crane its hall on
    // OldDog's side and its desk on Ally's, the final device and light theirs; OldDog's brick board
    // and loose brick theirs; the maze its ball on Ally's side, OldDog's plug on his; the water wall's
    // valve, safe and platforms theirs.
    std::vector<std::string> expected{"active",  "doorOpen",   "loaded",  "numbers", "playedCutscene", "playedCutscenes",
                                      "powerOn", "radioSolved", "solved1", "solved2", "view",           "visible"};
    // Appends a group of keys to the expected list. The groups are kept apart because some of them
    // apply to one player only.
    const auto add = [&expected](std::initializer_list<const char*> more) { expected.insert(expected.end(), more.begin(), more.end()); };
    add({"catMouseBonus", "catMouseBonusCleared", "catMouseCleared", "catMouseLevel", "catMouseRoomLevel",
         "catMouseScreen", "catMouseSolved", "catMouseStarted"});
    add({"canEnterFinalRoom", "finalDoorLocks", "finalDoorOpen"});
    add({"uvHolding", "uvLightOn", "uvSolved"});
    add({"sinkAchievement", "sinkWater"});
    add({"finalDeviceArms", "finalDeviceCutsceneRequests", "finalDeviceDoorClosed", "finalDeviceHolding",
         "finalDeviceRoomArms", "finalDeviceStages", "finalDeviceTargets", "finalLightProgress", "finalLightSolved"});
    // Only OldDog's scene has the brick board and the loose brick, so these keys must be absent
    // for Ally. The crane and the maze differ by side in the same way below.
    if (!ally)
        add({"looseBrickNoteShown", "looseBrickSteps", "sliderBricks", "sliderNoteTaken", "sliderRoomSolved",
             "sliderSolved", "sliderWiggles"});
    add({ally ? "craneDesk" : "crane"});
    add({"platforms", "platformsFinished", "platformsInFlight", "platformsPouring", "platformsSolved", "safeMoves",
         "safeOpened", "safeUnlocked", "valvePressures", "valveSolved", "valveSolvedSides"});
    if (ally)
        add({"mazeBall", "mazeBallFinished", "mazeBallInPlay", "mazeSide", "mazeSolved"});
    else
        add({"mazePlug", "mazePlugFree", "mazePluggedSide"});
    // Whole lists are compared, so order matters: the groups were added puzzle by puzzle, while
    // the query's keys come out in alphabetical order. A missing, extra or repeated key fails the
    // comparison.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(keys, expected);
    const auto& radios = LocalState().level1().walkieTalkie();
    EXPECT_EQ(level["numbers"], TestDriver::Json::array({radios.number1(), radios.number2()}));
    EXPECT_EQ(level["powerOn"], true);
    // The player is one step from the start and the partner has not dialled, so the pair is still
    // wrong. This relies on data whose targets do not happen to be that pair.
    EXPECT_EQ(level["radioSolved"], false);
    EXPECT_EQ(level["doorOpen"], false);
    EXPECT_EQ(level["solved1"], false);
    EXPECT_EQ(level["solved2"], false);
    EXPECT_EQ(level["view"], TestDriver::Json(Views().CurrentView()));
    EXPECT_EQ(level["loaded"], true);
    EXPECT_EQ(level["active"], true);
    EXPECT_EQ(level["visible"], true);
    EXPECT_EQ(level["playedCutscenes"], TestDriver::Json::array());
}

// The generator turns each Detective into the suffix of its test name. GoogleTest needs these
// suffixes to be unique and made of letters, digits or underscores, which ToName has to respect.
INSTANTIATE_TEST_SUITE_P(Detectives, CellScene, ::testing::Values(Detective::Ally, Detective::OldDog),
                         [](const auto& info) { return std::string(ToName(info.param)); });

// The cell before the partner has arrived: the cover is still on.
class CoveredCell : public Level1Scene {
protected:
    // Left empty so that set-up does not bring the partner in. The test calls the base version
    // itself when it wants the cover to lift.
    void EnterTogether() override {}
};

TEST_P(CoveredCell, TakesNoClickNorShortcutButTheMenusUntilThePartnerArrives)
{
    const bool ally = GetParam() == Detective::Ally;
    auto partnerHeard = [&] {
        const auto& knocks = PartnerState().gameWorld().playerKnock();
        return static_cast<int>(ally ? knocks.knockA() : knocks.knockB());
    };
    // Waits until the given place has been reported for this player. It is used at the end, once
    // the arrows work again.
    auto reported = [&](PlayerStayLocation where) {
        return PumpUntil([&] { return ReportedLocation() == static_cast<int>(where); });
    };
    ASSERT_FALSE(Switcher().IsLevelVisible());
    // The first one in is told why the screen stays dark.
    ASSERT_TRUE(PumpUntil([&] { return Find("Cover/WaitingNotice").ActiveSelf(); }));
    // The expected notice is looked up in the string store, so the check holds whichever language
    // is loaded.
    EXPECT_EQ(Find("Cover/WaitingNotice").GetComponent<Render::TextRenderer>()->GetText(),
              L10n::StringStore::Shared().GetText("Main", "UI_WAITING"));
    // A knock, a turn and both shortcuts are tried in a row. The view, the hints and the drawing
    // surface can be checked at once, but a leaked knock would show only in the partner's count,
    // which is checked near the end.
    Click(Paths::DoorLeaf);
    Turn(Paths::Right);
    EXPECT_TRUE(Find(Paths::DoorView).ActiveSelf()) << "the arrow is behind the cover";
    TapKey(Input::Key::I);
    TapKey(Input::Key::D);
    EXPECT_FALSE(Find("Hud/DoorHints").ActiveSelf()) << "hints opened behind the cover";
    EXPECT_FALSE(Find("DrawSurface").ActiveSelf()) << "drawing started behind the cover";
    // The way out stays open above the cover.
    Click(Paths::MenuButton);
    EXPECT_TRUE(Find("GameMenu/Menu").ActiveSelf());
    Click("GameMenu/Menu/Resume");
    EXPECT_FALSE(Find("GameMenu/Menu").ActiveSelf());

    // The qualified name is needed because a plain call would reach the empty override above and
    // the cover would stay on.
    Level1Scene::EnterTogether();
    EXPECT_FALSE(Find("Cover/WaitingNotice").ActiveSelf());
    // At the door, the partner hears this knock as the first: the one behind
    // the cover went nowhere. And the arrows turn now.
    Views().UpdateView(0);
    Click(Paths::DoorLeaf);
    // The wait accepts one or more, and ten further frames let a second knock arrive. Only then is
    // the count held to exactly 1; had the earlier knock gone through the cover, it would be 2.
    EXPECT_TRUE(PumpUntil([&] { return partnerHeard() >= 1; }));
    harness.PumpFrames(10);
    EXPECT_EQ(partnerHeard(), 1) << "a knock went through the cover";
    Turn(Paths::Right);
    EXPECT_TRUE(Find(Paths::WindowView).ActiveSelf());
    EXPECT_TRUE(reported(PlayerStayLocation::CrossWindow));
}

INSTANTIATE_TEST_SUITE_P(Detectives, CoveredCell, ::testing::Values(Detective::Ally, Detective::OldDog),
                         [](const auto& info) { return std::string(ToName(info.param)); });

// The parameter is the name of a language, so the hint texts are checked once in each. No scene is
// started, as the hints are built from the data and the string store alone.
class CellTexts : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        auto& store = L10n::StringStore::Shared();
        store.LoadFolder(std::filesystem::path(BC_CONTENT_DIR) / "localization");
        // Setting the language may return false when the store already uses it, as with English at
        // the start, so the current language is compared by name before the set-up counts as
        // failed.
        ASSERT_TRUE(store.SetTargetLanguage(GetParam()) || store.TargetLanguage()->name == GetParam());
    }
    // The string store is shared by the whole test program, so the language is put back for the
    // tests that run after this one.
    void TearDown() override { L10n::StringStore::Shared().SetTargetLanguage("English"); }
};

TEST_P(CellTexts, TheSolutionHintsNameThePairAndTheRhythmFromTheDataInEachLanguage)
{
    const auto& data = DefaultLevel1Data();
    const auto radio = WalkieTalkieHints(data);
    ASSERT_EQ(radio.ally.size(), radio.oldDog.size());
    // The last hint is the one that gives the solution away. Each player's must contain the number
    // they have to dial themselves: target1 for Ally and target2 for OldDog.
    EXPECT_NE(radio.ally.back().find(std::to_string(data.walkieTalkie.target1)), std::string::npos);
    EXPECT_NE(radio.oldDog.back().find(std::to_string(data.walkieTalkie.target2)), std::string::npos);
    const auto door = DoorKnockHints(data);
    // The two doors have different rhythms, so the final hints must differ. Equal texts would mean
    // that both players were told the same one.
    EXPECT_NE(door.ally.back(), door.oldDog.back());
    for (const auto* texts : {&radio, &door}) {
        // Keys in the string table begin with L1_, so that prefix in a finished text means a key
        // was shown in place of its translation.
        for (const auto& text : texts->ally) EXPECT_EQ(text.find("L1_"), std::string::npos) << "untranslated: " << text;
        EXPECT_EQ(texts->intro.find("L1_"), std::string::npos);
    }
    using enum Brindlecove::Level1::DoorKnock::MorseCode;
    const auto& store = L10n::StringStore::Shared();
    const std::string s = store.GetText("Main", "L1_RHYTHM_SHORT");
    const std::string l = store.GetText("Main", "L1_RHYTHM_LONG");
    // The spaces between symbols and between letters add no words of their own: five codes give
    // just three words, short, long, short, joined by commas. The words come from the store, so
    // the same check works in both languages.
    EXPECT_EQ(SpokenRhythm({Dot, SymbolSpace, Line, LetterSpace, Dot}), s + ", " + l + ", " + s);
}

INSTANTIATE_TEST_SUITE_P(Languages, CellTexts, ::testing::Values("English", "French"));

} // namespace
} // namespace Brindlecove::Content::Level1
