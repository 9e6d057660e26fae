// SPDX-License-Identifier: MIT
// The loose brick of OldDog's doors wall and the note behind it. World
// units (100 reference pixels each): the brick is 1.6 by 0.8, each pull
// brings it 0.12 to 0.2 further out, and it lands 2.7 lower, on the floor.
#include "content/level1/scene/loose_brick.hpp"

#include <iterator>
#include <string>

#include "content/level1/scene/cell_texts.hpp"
#include "content/level1/scene/layout.hpp"
#include "content/level1/scene/room_kit.hpp"
#include "content/level1/scene/rooms.hpp"
#include "engine/core/game_object.hpp"
#include "engine/effects/effect_sequence.hpp"
#include "engine/effects/standard_effects.hpp"
#include "engine/localization/localized_text.hpp"
#include "engine/render/shape_renderer.hpp"
#include "engine/render/text_renderer.hpp"
#include "game/level1/loose_brick/enable_brick_on_the_floor.hpp"
#include "game/level1/loose_brick/pull_note_out_controller.hpp"

namespace Brindlecove::Content::Level1 {

namespace LB = Brindlecove::Level1::LooseBrick;
using Core::GameObject;
using Core::Vec2;
using namespace RoomKit;

namespace {

constexpr Vec2 kBrickSize{1.6f, 0.8f};
constexpr Render::Color kBrick{0.42f, 0.3f, 0.26f, 1};
constexpr Render::Color kBrickDark{0.3f, 0.2f, 0.17f, 1};
// Out of the wall by steps, then down on the floor (the last waypoint).
constexpr Vec2 kWaypoints[] = {{0.06f, 0.04f}, {0.18f, 0.1f}, {0.4f, -2.7f}};

void BrickArt(GameObject& parent, int o)
{
    Rect(parent, "Face", {}, kBrickSize, kBrick, o);
    Line(parent, "Crack", {{-0.6f, 0.3f}, {-0.2f, 0}, {0.1f, 0.25f}}, 0.04f, Palette::StoneDark, o + 1);
}

Effects::EffectSequence& Sequence(GameObject& owner) { return owner.AddComponent<Effects::EffectSequence>(); }

void Show(Effects::EffectSequence& sequence, GameObject& target, bool active)
{
    auto& entry = sequence.Add<Effects::SetActiveEffect>();
    entry.target = &target;
    entry.active = active;
}

} // namespace

void BuildLooseBrick(GameObject& view, Vec2 at)
{
    auto& prop = Child(view, "LooseBrick", at);
    // Behind the brick: the hole, and the note's corner in it.
    Rect(prop, "Hole", {}, kBrickSize, {0.06f, 0.05f, 0.06f, 1}, 3);
    auto& note = Child(prop, "Note", {0.1f, -0.05f});
    Rect(note, "Paper", {}, {0.9f, 0.45f}, Palette::Paper, 4);
    Line(note, "Fold", {{-0.3f, 0.12f}, {0.3f, -0.12f}}, 0.02f, Palette::Ink, 5);

    auto& inWall = Child(prop, "InTheWall");
    auto& moving = Child(inWall, "Brick");
    BrickArt(moving, 6);
    auto& onFloor = Child(prop, "OnTheFloor", kWaypoints[2], false);
    auto& lying = Child(onFloor, "Brick");
    BrickArt(lying, 6);
    lying.GetTransform().SetLocalRotation(-8.0f);
    Caption(prop, {0, -0.75f}, "L1R_LOOSE_BRICK", 0.26f);

    auto& controller = prop.AddComponent<LB::PullNoteOutController>();
    for (std::size_t i = 0; i < std::size(kWaypoints); ++i) {
        auto& waypoint = Child(prop, "Waypoint" + std::to_string(i + 1), kWaypoints[i]);
        controller._brickWaypoints.emplace_back(&waypoint);
    }
    const auto tap = [c = Core::Handle<LB::PullNoteOutController>(&controller)] {
        if (auto* pull = c.Get()) pull->TriggerNextStep();
    };
    // The brick takes the taps while in the wall; the open hole and the
    // brick on the floor take them after.
    Button(moving, kBrickSize).onClick = tap;
    Button(onFloor, kBrickSize).onClick = tap;

    auto& read = Child(prop, "NoteRead", {-at.x, -at.y}, false);
    Rect(read, "Shade", {}, {19.2f, 10.8f}, {0, 0, 0, 0.45f}, 30);
    Rect(read, "Paper", {0, 0.3f}, {7.0f, 3.6f}, Palette::Paper, 31);
    auto& text = Text(read, "Text", {0, 0.3f}, "", 0.36f, Palette::Ink, 32);
    text.boxSize = {6.2f, 3.0f};
    auto& translated = text.GetGameObject().AddComponent<L10n::LocalizedText>();
    translated.SetTable(std::string(RoomsTable));
    (void)RoomText("L1R_LOOSE_NOTE_TEXT"); // loads the rooms' table into the store
    translated.SetKey("L1R_LOOSE_NOTE_TEXT");
    Button(read, {19.2f, 10.8f}).onClick = [r = read.GetHandle()] {
        if (auto* o = r.Get()) o->SetActive(false);
    };
    Lift(read, Layers::CloseUp);
    // Once out, the note in the hole opens it again.
    Button(note, {0.9f, 0.45f}).onClick = [r = read.GetHandle(), c = Core::Handle<LB::PullNoteOutController>(&controller)] {
        auto* pull = c.Get();
        if (pull != nullptr && pull->NoteShown()) {
            if (auto* o = r.Get()) o->SetActive(true);
        } else if (pull != nullptr) {
            pull->TriggerNextStep();
        }
    };

    auto& fx = Child(prop, "Feedback");
    const auto pull = [&](const char* name, const char* clip, float duration) -> Effects::EffectSequence& {
        auto& sequence = Sequence(Child(fx, name));
        auto& move = sequence.Add<Effects::PositionTween>();
        move.target = &inWall;
        move.duration = duration;
        sequence.Add<Effects::SoundEffect>().SetClip(clip);
        return sequence;
    };
    controller._brickPullFeedback = &pull("Pull", "brick_pull", 0.3f);
    auto& final = pull("FinalPull", "brick_drop", 0.45f);
    final.Find<Effects::PositionTween>()->ease = Animation::Ease::InQuad;
    controller._finalPullFeedback = &final;
    auto& showNote = Sequence(Child(fx, "ShowNote"));
    showNote.Add<Effects::SoundEffect>().SetClip("note_paper");
    Show(showNote, read, true);
    controller._showNoteFeedback = &showNote;

    auto& swap = prop.AddComponent<LB::EnableBrickOnTheFloor>();
    swap._pullNoteOutController = &controller;
    swap._brickInTheWall = &inWall;
    swap._brickOnTheFloor = &onFloor;
}

} // namespace Brindlecove::Content::Level1
