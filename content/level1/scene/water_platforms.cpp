// SPDX-License-Identifier: MIT
// The water wall's platforms: the pour's rig and its knobs in a close-up.
#include "content/level1/scene/water_wall.hpp"

#include <string>

#include "content/level1/scene/layout.hpp"
#include "content/level1/scene/level_frame.hpp"
#include "content/level1/scene/room_kit.hpp"
#include "content/level1/scene/rooms.hpp"
#include "engine/core/game_object.hpp"
#include "engine/effects/effect_sequence.hpp"
#include "engine/localization/string_store.hpp"
#include "engine/render/shape_renderer.hpp"
#include "engine/render/text_renderer.hpp"
#include "game/flow/views/zoom_handler.hpp"
#include "game/interaction/hints/hints.hpp"
#include "game/level1/water_platforms/manager.hpp"
#include "game/level1/water_platforms/rig.hpp"
#include "game/level1/water_platforms/settings_so.hpp"
#include "schema/level1_data/puzzle_data.hpp"

namespace Brindlecove::Content::Level1 {

using Core::GameObject;
using Core::Vec2;
using namespace RoomKit;
namespace WP = Brindlecove::Level1::Water::Physics;

namespace {

// Builds the water platforms puzzle in two forms: a still picture on the wall, and a working rig
// in the close-up opened from it. The rig builder hands each part it makes to `Dress`, which gives
// it shapes according to its kind. `WaterPlatforms` then hangs feedback and a solved action on the
// rig's manager, switches the rig on and lifts the close-up to its own layer. Solving reveals a
// plate with final device angles for the partner's arms, so this puzzle feeds a later one.
std::string MainText(std::string_view key) { return L10n::StringStore::Shared().GetText("Main", key); }

// Where the rig and its knobs sit in the close-up's panel.
constexpr Vec2 kRigAt{-1.7f, -0.2f};
// Added to the stage's place this gives x -1.7 + 6.0 = 4.3 in the panel. The stage's back ends at
// x 3.3 in its own space, so the knobs stand clear of it.
constexpr Vec2 kControlsAt{6.0f, 0.0f};  // in the rig's space: the panel's right strip

// Shapes are centred on the part and mostly scale with `size`; the spout ignores it and uses fixed
// measures. A new kind needs a case here, or it is built without a look.
void Dress(GameObject& part, Vec2 size, WP::RigPart kind)
{
    switch (kind) {
    case WP::RigPart::Spout:
        Rect(part, "Look", {0, 0.25f}, {0.36f, 0.5f}, Palette::Iron, 6);
        break;
    case WP::RigPart::Platform:
        Rect(part, "Look", {}, size, Palette::Wood, 6);
        break;
    case WP::RigPart::Finish:
        Rect(part, "Look", {}, size, {0.78f, 0.62f, 0.3f, 0.8f}, 4);
        break;
    case WP::RigPart::ForceField:
        Rect(part, "Look", {}, size, {0.55f, 0.75f, 0.95f, 0.25f}, 4);
        // The tip lies on the part's own +y, so the arrow turns with the field. Its order, 5,
        // keeps it over the field (4) and under the platforms (6).
        Polygon(part, "Arrow", {{-0.12f, 0.0f}, {0.12f, 0.0f}, {0.0f, 0.3f}}, {0.55f, 0.75f, 0.95f, 0.8f}, 5);
        break;
    case WP::RigPart::Respawn:
        break;
    case WP::RigPart::Drop:
        // Drops are made while the pour runs, after the close-up was lifted.
        Ellipse(part, "Look", {}, size, {0.45f, 0.65f, 0.9f, 1}, 7).sortingLayer = Layers::CloseUp;
        break;
    case WP::RigPart::Rail:
        Rect(part, "Look", {}, size, Palette::Iron, 5);
        break;
    case WP::RigPart::Knob:
        Ellipse(part, "Look", {}, size, Palette::Brass, 6);
        // A plain disc looks the same at every angle; this off-centre mark shows the turn. For a
        // knob of height 1 it runs from y 0.125 to 0.475, just inside the rim at 0.5.
        Rect(part, "Mark", {0, size.y * 0.3f}, {size.x * 0.12f, size.y * 0.35f}, Palette::Ink, 7);
        break;
    }
}

} // namespace

// Both detectives get the same list, with the solution last, since the rig is built alike in both
// rooms.
PuzzleHints WaterPlatformsHints()
{
    PuzzleHints h;
    h.intro = MainText("L1_HINT_PLATFORMS_INTRO");
    const std::vector<std::string> hints{MainText("L1_HINT_PLATFORMS_1"), MainText("L1_HINT_PLATFORMS_2"),
                                         MainText("L1_HINT_PLATFORMS_3"), MainText("L1_HINT_PLATFORMS_SOLUTION")};
    h.ally = hints;
    h.oldDog = hints;
    return h;
}

void WaterPlatforms(GameObject& view, const ChapterContext& context)
{
    auto& hints = HintsPanel(context.hud, "WaterPlatformsHints", [] { return WaterPlatformsHints(); });
    // On the wall: the frame of the platforms seen from afar.
    auto& onWall = Child(view, "WaterPlatforms", {6.0f, 0.4f});
    Rect(onWall, "Frame", {}, {3.2f, 5.6f}, Palette::Iron, 3);
    Rect(onWall, "Back", {}, {3.0f, 5.4f}, {0.22f, 0.3f, 0.36f, 1}, 4);
    // The picture's platforms zigzag downwards: (-0.5, 1.6), (0.5, 0.1), (-0.5, -1.4). They are
    // only drawn and take no part in the puzzle.
    for (int i = 0; i < 3; ++i)
        Rect(onWall, "Platform" + std::to_string(i), {(i % 2 == 0 ? -0.5f : 0.5f), 1.6f - static_cast<float>(i) * 1.5f},
             {1.4f, 0.18f}, Palette::Wood, 5);
    Caption(onWall, {0, -3.1f}, "L1R_WATER_PLATFORMS");

    auto& zoom = CloseUp(view, "PlatformsZoom", PlayerStayLocation::WaterWall, onWall, {3.2f, 5.6f});
    auto& panel = *zoom.GetGameObject().FindChild("Panel");
    auto& stage = Child(panel, "Stage", kRigAt);
    Rect(stage, "Back", {}, {6.6f, 5.6f}, {0.16f, 0.22f, 0.27f, 1}, 3);
    WP::Rig rig = WP::BuildRig(stage, WP::RigLayout{}, WP::SettingsSO::FromData(Schema::Data::DefaultPuzzleData().waterPhysics),
                               true, kControlsAt, [](GameObject& o, Vec2 size, WP::RigPart kind) { Dress(o, size, kind); });
    // Character 10 of the row's name is its digit, so "Controls_p2" gets the caption
    // "L1R_PLATFORM_2". Renaming the rows with another prefix length breaks this; a row that isn't
    // found is skipped.
    for (const char* name : {"Controls_p1", "Controls_p2", "Controls_p3"})
        if (auto* row = rig.root->FindChild("Controls") ? rig.root->FindChild("Controls")->FindChild(name) : nullptr)
            Caption(*row, {0.1f, 0.62f}, std::string("L1R_PLATFORM_") + name[10], 0.22f);
    rig.manager->_solvedFeedback = &Child(*rig.root, "Solved").AddComponent<Effects::EffectSequence>();
    rig.manager->_waterFlowFeedback = &Child(*rig.root, "WaterFlow").AddComponent<Effects::EffectSequence>();
    // Solved: a plate lights up with the angles of the partner's arms at the final device (stage 2).
    auto& reward = Child(panel, "Reward", {-1.7f, 3.15f}, false);
    Rect(reward, "Plate", {}, {5.6f, 1.0f}, Palette::Paper, 9);
    Text(reward, "Angles", {0, -0.12f}, RoomText("L1R_PLATFORMS_REWARD") + "  " + ArmAnglesFor(context.local, true), 0.22f,
         Palette::Ink, 10);
    // The action runs long after this function has returned, so it keeps a handle and checks it
    // instead of holding a reference to the plate.
    const Core::Handle<GameObject> rewardHandle(&reward);
    rig.manager->_solvedAction = [rewardHandle] {
        if (auto* r = rewardHandle.Get()) r->SetActive(true);
    };
    // Switched on only after the feedback and the solved action are set, so new wiring for the
    // manager belongs above this line.
    rig.root->SetActive(true);
    zoom.GetGameObject().AddComponent<HintsInSight>().panel = &hints;
    // Comes last because it reaches only the shapes that exist by now; anything added to the
    // close-up later must set its own sorting layer, as the drops do.
    Lift(zoom.GetGameObject(), Layers::CloseUp);
}

} // namespace Brindlecove::Content::Level1
