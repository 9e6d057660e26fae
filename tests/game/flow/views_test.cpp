// SPDX-License-Identifier: MIT
#include "game/flow/views/views_switch.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "engine/effects/effect_sequence.hpp"
#include "engine/effects/standard_effects.hpp"
#include "engine/render/camera_component.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "game/flow/player/menu_hooks.hpp"
#include "game/flow/player/player.hpp"
#include "game/flow/views/camera_effects.hpp"
#include "game/flow/views/camera_follow.hpp"
#include "game/flow/views/detective_variants.hpp"
#include "game/flow/views/player_location.hpp"
#include "game/flow/views/zoom_handler.hpp"
#include "game/interaction/one_liners/one_liner_limiter.hpp"
#include "game/network/network_manager.hpp"
#include "rooms/client/client.hpp"
#include "schema/game_state.hpp"
#include "tests/game/flow/support/flow_harness.hpp"

namespace Brindlecove {
namespace {

using CameraEffects::Invoker;
using CameraEffects::Manager;
using FlowTesting::FlowHarness;
using LevelView::ViewsSwitch;

// Four walls of a room and the switch between them.
struct Room {
    // Index i here is also the view index, because the constructor fills this list and
    // _viewObjects in the same loop. The pointers do not own the walls.
    std::vector<Core::GameObject*> walls;
    ViewsSwitch* views = nullptr;

    // The switch sits on an inactive object so that its walls and its initial view are filled in
    // before activation, and one frame then lets it start. Calls to the switch are meant to come
    // after that frame.
    Room(FlowHarness& harness, int count, int initial)
    {
        auto& root = harness.Object("Views", false);
        views = &root.AddComponent<ViewsSwitch>();
        for (int i = 0; i < count; ++i) {
            walls.push_back(&harness.Object("Wall" + std::to_string(i), false));
            views->_viewObjects.emplace_back(walls.back());
        }
        views->_initialView = initial;
        root.SetActive(true);
        harness.PumpFrames(1); // Start
    }
    // Gives the index of the single active wall, -1 when none is active and -2 when more than one
    // is. With walls 0, 1 and 2 active the value goes 0, -2, -2: once at -2 it stays there, so a
    // third active wall cannot look like a valid index.
    [[nodiscard]] int Shown() const
    {
        int shown = -1;
        for (std::size_t i = 0; i < walls.size(); ++i)
            if (walls[i]->ActiveSelf())
                shown = shown == -1 ? static_cast<int>(i) : -2;
        return shown;
    }
};

class ViewsTest : public ::testing::Test {
protected:
    // A fresh harness for each test, built with its default argument and therefore with a server,
    // even for the tests that never join.
    FlowHarness harness;
};

TEST_F(ViewsTest, NavigationWrapsAndStartsFromTheInitialView)
{
    const int count = 4;
    // Covers both ends and a middle view. With four walls, initial 0 expects 1 for next and 3 for
    // previous, while initial 3 expects 0 and 2. Two separate rooms are built because the first
    // step already moves the switch away from its initial view.
    for (int initial : {0, 2, count - 1}) {
        Room next(harness, count, initial);
        EXPECT_EQ(next.Shown(), -1) << "starting shows nothing";
        next.views->NextView();
        EXPECT_EQ(next.Shown(), (initial + 1) % count);
        Room previous(harness, count, initial);
        previous.views->PreviousView();
        // Adding count before subtracting keeps the left side of % from going negative: for
        // initial 0 this is 3 % 4 = 3, while -1 % 4 would be -1 in C++.
        EXPECT_EQ(previous.Shown(), (initial + count - 1) % count);
    }
    Room room(harness, count, 0);
    room.views->UpdateView(count - 1);
    room.views->NextView();
    EXPECT_EQ(room.Shown(), 0);
    room.views->PreviousView();
    EXPECT_EQ(room.Shown(), count - 1);
    // One below the range, one past its end and one far outside. The previous step left wall 3
    // showing, so it must still be the only active wall after each call.
    for (int outside : {-1, count, 99}) {
        room.views->UpdateView(outside);
        EXPECT_EQ(room.Shown(), count - 1) << outside << " is ignored";
    }
    room.views->UpdateView(true);
    EXPECT_EQ(room.Shown(), 1);
}

TEST_F(ViewsTest, TransitionLocksNavigationSoADoubleClickQueuesOneChange)
{
    Room room(harness, 4, 0);
    // Starting shows no wall, so view 0 is picked by hand. Without it Shown() would be -1 during
    // the transition, not the 0 expected below.
    room.views->UpdateView(0);
    auto& managerObject = harness.Object("CameraEffects");
    auto& manager = managerObject.AddComponent<Manager>();
    auto& cover = harness.Object("Cover").AddComponent<Render::FadeOverlay>();
    auto& camera = harness.Object("Camera");
    camera.AddComponent<Render::CameraComponent>();
    manager.fadeInTarget = &harness.Object("FadeInTarget");
    manager.BuildStandardTransitions(&cover, &camera);

    // The arrow is given the switch but not the manager. That the press reaches the manager is
    // seen from its lock and from its queue.
    auto& arrow = harness.Object("RightArrow").AddComponent<Invoker>();
    arrow._viewsSwitch = room.views;
    arrow._viewSwitchType = Invoker::ViewSwitchType::Next;
    arrow._cameraEffectType = Manager::FadeTypes::TurnRight;

    // No frame runs between the two presses, so the second one meets the lock taken by the first.
    // One queued entry is the proof; a second entry would later turn the view from 1 on to 2.
    arrow.StartMovement();
    arrow.StartMovement();
    EXPECT_TRUE(manager.ActionsLocked());
    EXPECT_EQ(manager.actionsData.size(), 1u);
    EXPECT_EQ(room.Shown(), 0) << "the picture changes only when covered";
    // The turn is sampled twice. After 0.3 s the view has changed but the lock still holds, and
    // after 0.6 s in all the lock is gone and the queue is empty. Navigation therefore stays shut
    // for some time after the picture has changed.
    harness.Advance(0.3);
    EXPECT_EQ(room.Shown(), 1);
    EXPECT_TRUE(manager.ActionsLocked());
    harness.Advance(0.3);
    EXPECT_FALSE(manager.ActionsLocked());
    EXPECT_TRUE(manager.actionsData.empty());

    // A door: enter-room zooms into its point and shows a specific view.
    auto& door = harness.Object("Door").AddComponent<Invoker>();
    door._viewsSwitch = room.views;
    door._viewSwitchType = Invoker::ViewSwitchType::Specific;
    door._viewIndex = 3;
    door._cameraEffectType = Manager::FadeTypes::EnterRoom;
    door._zoomPoint = {2.5f, -1.0f};
    door.StartMovement();
    // Checked before any time passes: StartMovement itself puts the target on the zoom point, so
    // the effect has its goal before its first frame.
    EXPECT_FLOAT_EQ(manager.fadeInTarget->GetTransform().Position().x, 2.5f);
    EXPECT_FLOAT_EQ(manager.fadeInTarget->GetTransform().Position().y, -1.0f);
    harness.Advance(1.0);
    EXPECT_EQ(room.Shown(), 3);
    EXPECT_FALSE(manager.ActionsLocked());
    EXPECT_FLOAT_EQ(camera.GetTransform().Position().x, 0.0f) << "the new view is seen from the camera's place";

    // Default runs the change at once and leaves the lock to whoever unlocks.
    arrow._cameraEffectType = Manager::FadeTypes::Default;
    // The door left view 3 showing, so Next wraps to view 0. Time is not advanced before the
    // check, which is how the test tells an immediate change from a queued one.
    arrow.StartMovement();
    EXPECT_EQ(room.Shown(), 0);
    EXPECT_TRUE(manager.ActionsLocked());
    manager.UnlockActions();
    EXPECT_FALSE(manager.ActionsLocked());
}

TEST_F(ViewsTest, ViewsReportTheLocationAndTheViewerFollowsThePartner)
{
    harness.Join(Detective::Ally);
    auto& partner = harness.AddPartner();
    ASSERT_EQ(harness.LocalPlayer().detective, Detective::Ally);
    // From here on location1 is our own place and location2 the partner's, who sends with
    // isPlayer1 false. Both hold the place as a number: CrossWindow arrives as 5.
    auto& location = harness.State().gameWorld().playerLocation();

    // The partner stands at the window before this scene's viewer starts.
    partner.Send("ChangePlayerLocationCommand",
                 Rooms::Payload().Set("value", "CrossWindow").Set("isPlayer1", false));
    ASSERT_TRUE(harness.PumpUntil([&] { return location.location2() == 5; }));

    int linesSaid = 0;
    auto& lineObject = harness.Object("SeePartnerLine");
    auto& line = lineObject.AddComponent<OneLiners::OneLinerLimiter>();
    // A limit above one leaves room for the line to play again when the viewer is re-enabled
    // further down.
    line._maxTimesPlayed = 5;
    auto counting = line._playEvent.Subscribe([&] { ++linesSaid; });
    auto& window = harness.Object("OldDogAtWindow", false);
    auto& wall = harness.Object("OldDogAtWaterWall", false);
    auto& viewerObject = harness.Object("Viewer", false);
    auto& viewer = viewerObject.AddComponent<PlayerViewer>();
    viewer.viewsActivator = {{PlayerStayLocation::CrossWindow, &window}, {PlayerStayLocation::WaterWall, &wall}};
    viewer._seePlayerLine = &line;
    // Activated only after the map and the line are set. The partner's place arrived earlier and
    // does not change now, so the viewer has to read the current value when it starts; waiting for
    // a change alone would leave the window hidden.
    viewerObject.SetActive(true);
    harness.PumpFrames(1);
    EXPECT_TRUE(window.ActiveSelf());
    EXPECT_FALSE(wall.ActiveSelf());

    partner.Send("ChangePlayerLocationCommand", Rooms::Payload().Set("value", "WaterWall").Set("isPlayer1", false));
    ASSERT_TRUE(harness.PumpUntil([&] { return wall.ActiveSelf(); }));
    EXPECT_FALSE(window.ActiveSelf());
    partner.Send("ChangePlayerLocationCommand", Rooms::Payload().Set("value", "CatMouse").Set("isPlayer1", false));
    // CatMouse has no entry in the map, so there is no object whose activation could be awaited.
    // Waiting on the viewer's key makes sure the new place has reached it before both views are
    // checked as hidden.
    ASSERT_TRUE(harness.PumpUntil([&] { return viewer.Key() == PlayerStayLocation::CatMouse; }));
    EXPECT_FALSE(window.ActiveSelf() || wall.ActiveSelf()) << "no view for that place: none shown";

    // Re-enabled while the partner is in sight: the line is said once more.
    partner.Send("ChangePlayerLocationCommand", Rooms::Payload().Set("value", "CrossWindow").Set("isPlayer1", false));
    ASSERT_TRUE(harness.PumpUntil([&] { return window.ActiveSelf(); }));
    // Counted as a difference because earlier sightings have already raised linesSaid. No frame
    // runs between switching the viewer off and on, so the line must be said during the enabling
    // itself.
    const int before = linesSaid;
    viewerObject.SetActive(false);
    viewerObject.SetActive(true);
    EXPECT_EQ(linesSaid, before + 1);

    // Our own views report where we stand; closing a close-up goes back.
    auto& wallView = harness.Object("MagnetWallView", false);
    auto& wallMover = wallView.AddComponent<PlayerMover>();
    // The key is set while the view is inactive, since activating the view is what reports the
    // place. MagnetWall arrives as 2.
    wallMover._key = PlayerStayLocation::MagnetWall;
    wallView.SetActive(true);
    ASSERT_TRUE(harness.PumpUntil([&] { return location.location1() == 2; }));
    auto& closeUp = harness.Object("MazeCloseUp", false);
    auto& closeMover = closeUp.AddComponent<PlayerMover>();
    closeMover._key = PlayerStayLocation::MagnetMaze;
    closeMover._goToPreviousOnDisable = true;
    closeUp.SetActive(true);
    ASSERT_TRUE(harness.PumpUntil([&] { return location.location1() == 8; }));
    // Another view changes our place meanwhile; closing still reports the remembered one.
    auto& doorsView = harness.Object("DoorsWallView", false);
    doorsView.AddComponent<PlayerMover>()._key = PlayerStayLocation::DoorsWall;
    doorsView.SetActive(true);
    ASSERT_TRUE(harness.PumpUntil([&] { return location.location1() == 3; }));
    // Our place has gone 2 for the wall, 8 for the close-up and 3 for the doors. Closing must send
    // 2, the place remembered when the close-up opened, and not leave the 3 that is current now.
    closeUp.SetActive(false);
    ASSERT_TRUE(harness.PumpUntil([&] { return location.location1() == 2; }));
    EXPECT_EQ(closeMover.PreviousLocation(), PlayerStayLocation::MagnetWall);
}

TEST_F(ViewsTest, ASurplusPlayerDestroysItselfAndLeavesTheFirstOneAlone)
{
    harness.Join(Detective::OldDog);
    Player* first = Player::localPlayer();
    int changes = 0;
    auto counting = first->OnDetectiveChange.Subscribe([&] { ++changes; });
    auto& copy = harness.Object("Player (menu copy)");
    copy.AddComponent<Player>();
    // The copy is gone after these frames, so the reference to it must not be used any more. That
    // is why the check looks the object up by name.
    harness.PumpFrames(2);
    EXPECT_EQ(harness.GetEngine().FindObject("Player (menu copy)"), nullptr);
    EXPECT_EQ(Player::localPlayer(), first);

    // The first one still follows the room: the partner joining is a players change.
    harness.AddPartner();
    // A lower bound, because joining may raise the event more than once. What matters is that the
    // first player is still subscribed after the copy has been removed.
    EXPECT_GE(changes, 1);
    EXPECT_EQ(first->detective, Detective::OldDog);
}

TEST_F(ViewsTest, DetectiveVariantsFollowTheLocalDetective)
{
    Player& player = harness.LocalPlayer();
    // No room is joined in this test; the detective is set by hand. Each variant component is
    // configured on an inactive object and sees this value once the objects are activated
    // together.
    player.detective = Detective::OldDog;
    auto& allyOnly = harness.Object("AllyProp", false);
    allyOnly.AddComponent<VisibleForDetective>().visibleFor = Detective::Ally;
    auto& badge = harness.Object("Badge", false);
    badge.AddComponent<Render::SpriteRenderer>();
    auto& sprite = badge.AddComponent<SpriteForDetective>();
    sprite.spriteForAlly = "bird";
    sprite.spriteForOldDog = "dog";
    auto& voice = harness.Object("Voice", false);
    auto& sequence = voice.AddComponent<Effects::EffectSequence>();
    auto& sound = sequence.Add<Effects::SoundEffect>();
    auto& clips = voice.AddComponent<AudioClipDetectiveSwitch>();
    clips._feedbacksPlayer = &sequence;
    clips._allyClip = "ally_knock";
    clips._oldDogClip = "olddog_knock";
    for (auto* object : {&allyOnly, &badge, &voice})
        object->SetActive(true);
    harness.PumpFrames(1);
    EXPECT_FALSE(allyOnly.ActiveSelf());
    EXPECT_EQ(badge.GetComponent<Render::SpriteRenderer>()->SpriteKey(), "dog");
    EXPECT_TRUE(sound.clip.empty()) << "outside a room the clip waits for the detective";

    player.detective = Detective::Ally;
    // Writing the field tells nobody, so the event is raised by hand. The ally prop is inactive at
    // this point and still has to react, which means that its subscription must outlive its being
    // hidden; otherwise it could never come back.
    player.OnDetectiveChange.Invoke();
    EXPECT_TRUE(allyOnly.ActiveSelf());
    EXPECT_EQ(badge.GetComponent<Render::SpriteRenderer>()->SpriteKey(), "bird");
    EXPECT_EQ(sound.clip, "ally_knock");
}

TEST_F(ViewsTest, CloseUpsBeginHiddenAndHideTheMenuWhileShown)
{
    std::vector<bool> blur, menu;
    // The hooks are static and these callbacks hold references to local vectors. They must be
    // replaced with empty ones before the test returns, or a later call would write to dead
    // objects.
    Flow::MenuHooks::SetBackgroundBlur([&](bool on) { blur.push_back(on); });
    Flow::MenuHooks::SetGameMenuButton([&](bool on) { menu.push_back(on); });
    auto& overlay = harness.Object("CraneCloseUp");
    auto& zoom = overlay.AddComponent<ZoomHandler>();
    int opened = 0, closed = 0;
    zoom.onOpenCallback = [&] { ++opened; };
    zoom.onCloseCallback = [&] { ++closed; };
    harness.PumpFrames(1);
    EXPECT_FALSE(overlay.ActiveSelf());
    // Hiding at start may already have reported to the callbacks. Clearing blur and closed leaves
    // just the effects of Show and Hide to count; menu needs no clearing because only its last
    // entry is read.
    blur.clear();
    closed = 0;

    zoom.Show();
    EXPECT_TRUE(overlay.ActiveSelf());
    EXPECT_EQ(blur, std::vector<bool>{true});
    EXPECT_EQ(menu.back(), false);
    EXPECT_EQ(opened, 1);
    ZoomHandler::FindActiveAndHide();
    EXPECT_FALSE(overlay.ActiveSelf());
    EXPECT_EQ(blur, (std::vector<bool>{true, false}));
    EXPECT_EQ(menu.back(), true);
    EXPECT_EQ(closed, 1);
    zoom.Hide();
    EXPECT_EQ(closed, 1) << "hiding a hidden close-up does nothing";
    Flow::MenuHooks::SetBackgroundBlur({});
    Flow::MenuHooks::SetGameMenuButton({});
}

TEST_F(ViewsTest, CameraFollowsAMovingObjectInsideItsBoundsAndComesBack)
{
    auto& rig = harness.Object("Rig");
    rig.GetTransform().SetPosition({1.0f, 1.0f});
    auto& camera = rig.AddComponent<Utils::VirtualCamera>();
    auto& confiner = rig.AddComponent<Utils::CameraConfiner2D>();
    // Starts disabled, so that finding it enabled later shows that the follow call switched it on.
    confiner.SetEnabled(false);
    auto& follow = harness.Object("CameraFollow").AddComponent<Utils::CameraFollow>();
    follow.virtualCamera = &camera;
    follow.confiner = &confiner;
    auto& hook = harness.Object("Hook");
    // Lies outside the bounds in x and inside them in y. The camera must therefore stop at x = 5
    // yet reach y = -2, which shows that each axis is limited on its own.
    hook.GetTransform().SetPosition({30.0f, -2.0f});

    follow.SetCameraFollow(&hook, Utils::BoundingShape{{-5.0f, -5.0f}, {5.0f, 5.0f}});
    harness.PumpFrames(1);
    EXPECT_TRUE(confiner.Enabled());
    EXPECT_FLOAT_EQ(rig.GetTransform().Position().x, 5.0f) << "held inside the bounds";
    EXPECT_FLOAT_EQ(rig.GetTransform().Position().y, -2.0f);

    // With no target and no bounds the camera returns to (1, 1), where the rig stood before
    // following began, and the confiner goes back to being disabled.
    follow.SetCameraFollow({}, std::nullopt);
    harness.PumpFrames(1);
    EXPECT_FALSE(confiner.Enabled());
    EXPECT_FLOAT_EQ(rig.GetTransform().Position().x, 1.0f);
    EXPECT_FLOAT_EQ(rig.GetTransform().Position().y, 1.0f);
}

} // namespace
} // namespace Brindlecove
