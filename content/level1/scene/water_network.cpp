// SPDX-License-Identifier: MIT
#include "content/level1/scene/water_network.hpp"

#include <cmath>
#include <filesystem>
#include <tuple>
#include <string>
#include <vector>

#include "content/level1/scene/layout.hpp"
#include "content/level1/scene/room_kit.hpp"
#include "engine/core/game_object.hpp"
#include "engine/localization/string_store.hpp"
#include "engine/path/path.hpp"
#include "engine/render/shape_renderer.hpp"
#include "engine/render/text_renderer.hpp"
#include "game/interaction/one_liners/one_liner_limiter.hpp"
#include "game/level1/water_network/goal_indicators.hpp"
#include "game/level1/water_network/manager.hpp"
#include "game/level1/water_network/network_view.hpp"
#include "game/level1/water_network/palette_tint.hpp"
#include "game/level1/water_network/sink.hpp"
#include "game/level1/water_network/flow_sound.hpp"
#include "engine/audio/audio_device.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/audio/clip_folder.hpp"
#include "engine/effects/effect_sequence.hpp"
#include "engine/effects/standard_effects.hpp"
#include "schema/level1_data/water_network.hpp"

namespace Brindlecove::Content::Level1 {

using Core::GameObject;
using Core::Vec2;
namespace WN = Brindlecove::Level1::WaterNetwork;
namespace Data = Schema::Data;

namespace {

// Drawn over the wall and its panelling, under the close-ups.
constexpr int kPipeOrder = 1;
// Pipes draw at 1, their caps at 2 and the junction beds at 3, so water at 4 shows over all three.
constexpr int kWaterOrder = 4;
// The colours that mark things come from the player's palette (PaletteTint);
// these are the parts no palette changes.
constexpr Render::Color kPipe{0.1f, 0.11f, 0.13f, 1};
constexpr Render::Color kCopper{0.62f, 0.4f, 0.26f, 1};
using WN::Cue;

Vec2 At(Data::Point p) { return {p.x, p.y}; }

std::string MainText(std::string_view key) { return L10n::StringStore::Shared().GetText("Main", key); }
// Numbers are turned into strings by the callers before they reach this overload; a key without
// arguments takes the plain one above.
template <class... Args>
std::string MainText(std::string_view key, const Args&... args)
{
    return L10n::StringStore::Shared().Format("Main", key, args...);
}

// The colour's second cue, as the water's dots: round for A, square (on a corner) for B.
void ColorMark(GameObject& parent, std::string name, Vec2 at, Data::WaterColor color, float size, int order, WN::PaletteTint& tint)
{
    // Both marks start in the pipe colour as a placeholder. Registering them with the tint under
    // their cue is what gives them their palette colour.
    if (color == Data::WaterColor::ColorA) {
        tint.Add(Ellipse(parent, std::move(name), at, {size, size}, kPipe, order), Cue::ColorA);
    } else {
        // The corners carry `at` themselves, since Polygon takes no position. Reaching 0.6 of the
        // size from the centre gives the square about the circle's area: 0.72 against 0.79 times
        // the size squared.
        tint.Add(Polygon(parent, std::move(name),
                         {{at.x, at.y - size * 0.6f}, {at.x + size * 0.6f, at.y}, {at.x, at.y + size * 0.6f}, {at.x - size * 0.6f, at.y}},
                         kPipe, order),
                 Cue::ColorB);
    }
}

void Pipes(GameObject& network, const Data::WaterRoomData& room, WN::PaletteTint& tint)
{
    auto& pipes = Child(network, "Pipes");
    for (const auto& pipe : room.pipes) {
        std::vector<Vec2> points;
        for (const auto& p : pipe.points) points.push_back(At(p));
        // A smooth pipe still passes through its data points, as a Catmull-Rom curve does, so its
        // ends stay where the data puts them.
        const Path::Path path(points, pipe.smooth ? Path::Curve::CatmullRom : Path::Curve::Polyline, 12);
        // The line is drawn from the path's own points, not from the raw data, so a smooth pipe
        // shows its curve.
        tint.AddLine(Line(pipes, pipe.name, path.Points(), 0.16f, kPipe, kPipeOrder), Cue::Empty);
        // A cap at each end: a flange where the pipe meets a part, a blind one where it stops.
        for (const Vec2 end : {path.PointAt(0), path.PointAt(path.Length())}) {
            // The direction is taken at the end being capped, because a bent pipe may leave its
            // two ends in different directions.
            const Vec2 d = path.TangentAt(end == path.PointAt(0) ? 0 : path.Length());
            // The cap lies across the pipe. A tangent of (1, 0) gives 0.06 wide by 0.22 high, one
            // of (0, 1) the reverse; either way it stands out 0.03 on both sides of the 0.16 pipe.
            // Caps are not rotated, so a slanted end takes the nearer of the two shapes.
            Rect(pipes, pipe.name + "Cap", end, {std::abs(d.x) > 0.5f ? 0.06f : 0.22f, std::abs(d.x) > 0.5f ? 0.22f : 0.06f},
                 kCopper, kPipeOrder + 1);
        }
    }
}

void Junctions(GameObject& network, const Data::WaterNetworkData& data, const Data::WaterRoomData& room)
{
    for (const auto& junction : room.junctions) {
        auto& j = Child(network, "Junction" + junction.name, At(junction.at));
        // Both sizes are diameters: 2.3 radii of brass under 1.9 radii of bed leave a ring 0.2
        // radii wide.
        Ellipse(j, "Housing", {}, {data.junctionRadius * 2.3f, data.junctionRadius * 2.3f}, Palette::Brass, kPipeOrder + 1);
        Ellipse(j, "Bed", {}, {data.junctionRadius * 1.9f, data.junctionRadius * 1.9f}, kPipe, kPipeOrder + 2);
        // The valve's number on the housing, so the partner can name it.
        Text(j, "Number", {data.junctionRadius * 1.3f, data.junctionRadius * 1.3f}, std::to_string(junction.valve + 1), 0.24f,
             Palette::Ui, kPipeOrder + 3);
    }
}

void Valves(GameObject& network, WN::Manager& manager, const Data::WaterNetworkData& data, bool allyRoom,
            OneLiners::OneLinerLimiter* noWater)
{
    const std::string room = allyRoom ? "Ally" : "OldDog";
    // The index runs over the valves of both rooms, and those of the other room are skipped, not
    // renumbered. If this room had valves 0 and 2, its wheels would read 1 and 3, and the manager
    // would still get 0 and 2.
    for (std::size_t i = 0; i < data.valves.size(); ++i) {
        const auto& valve = data.valves[i];
        if (valve.room != room) continue;
        auto& prop = Child(network, "Valve" + std::to_string(i + 1), At(valve.at));
        Ellipse(prop, "Wheel", {}, {0.9f, 0.9f}, {0.6f, 0.15f, 0.12f, 1}, kPipeOrder + 1);
        Ellipse(prop, "Hub", {}, {0.26f, 0.26f}, Palette::Iron, kPipeOrder + 3);
        // Spokes and notch have their own object because the ValveWheel goes on it. Rim, hub and
        // number stay outside, so the number is not part of what turns.
        auto& spokes = Child(prop, "Spokes");
        for (int s = 0; s < 3; ++s) {
            // 1.047 is about a third of pi, or 60 degrees. Each spoke crosses the whole wheel, so
            // three of them make six even arms; the 0.3 tilts the set.
            const float a = 0.3f + static_cast<float>(s) * 1.047f;
            const Vec2 d{0.36f * std::cos(a), 0.36f * std::sin(a)};
            Line(spokes, "Spoke" + std::to_string(s), {{-d.x, -d.y}, {d.x, d.y}}, 0.07f, {0.45f, 0.1f, 0.08f, 1}, kPipeOrder + 2);
        }
        // A notch on the rim shows how far the wheel has been turned.
        Ellipse(spokes, "Notch", {0, 0.4f}, {0.12f, 0.12f}, Palette::Paper, kPipeOrder + 3);
        auto& wheel = spokes.AddComponent<WN::ValveWheel>();
        wheel.manager = &manager;
        wheel.valve = static_cast<int>(i);
        Text(prop, "Number", {0.62f, 0.3f}, std::to_string(i + 1), 0.3f, Palette::Ui, kPipeOrder + 3);
        // The index is copied into the handler, as the loop variable is gone by the time of a
        // click.
        Button(prop, {0.9f, 0.9f}).onClick = [h = Core::Handle<WN::Manager>(&manager), index = static_cast<int>(i)] {
            if (auto* m = h.Get()) m->TurnValve(index);
        };
    }
    // Without a limiter the manager's callback is left unset.
    if (noWater != nullptr) manager._noWaterLine = [h = Core::Handle<OneLiners::OneLinerLimiter>(noWater)] {
        if (auto* l = h.Get()) l->Play();
    };
}

void Ends(GameObject& network, WN::Manager& manager, const Data::WaterRoomData& room, WN::PaletteTint& tint)
{
    // Gathers the lit lamps of the room's sources for the callback after the loop.
    std::vector<Core::Handle<GameObject>> lit;
    for (const auto& source : room.sources) {
        auto& s = Child(network, source.name, At(source.at));
        Rect(s, "Tank", {-0.1f, 0}, {0.5f, 0.7f}, kCopper, kPipeOrder + 1);
        ColorMark(s, "Mark", {-0.1f, 0.05f}, source.color, 0.22f, kPipeOrder + 2, tint);
        // The source's indicator: dark while dry, a green lamp with ripples once its water runs.
        auto& lamp = Child(s, "Indicator", {-0.1f, 0.55f});
        // The dark lamp stays on underneath. The lit one has the same size and the next order, so
        // showing it covers the dark one and hiding it brings that back.
        tint.Add(Ellipse(lamp, "Off", {}, {0.22f, 0.22f}, kPipe, kPipeOrder + 1), Cue::Unlit);
        auto& on = Child(lamp, "Flowing", {}, false);
        tint.Add(Ellipse(on, "Lamp", {}, {0.22f, 0.22f}, kPipe, kPipeOrder + 2), Cue::Good);
        for (int w = 0; w < 2; ++w)
            tint.AddLine(Line(on, "Ripple" + std::to_string(w),
                              {{0.18f, -0.06f + w * 0.12f}, {0.26f, w * 0.12f}, {0.34f, -0.06f + w * 0.12f}}, 0.03f, kPipe,
                              kPipeOrder + 2),
                         Cue::Good);
        lit.emplace_back(&on);
    }
    // The list is captured by copy, so this has to come after the loop has filled it. One flag
    // switches the lamps of all this room's sources together.
    manager._sourceFlowing = [lit](bool flowing) {
        for (const auto& h : lit)
            if (auto* o = h.Get()) o->SetActive(flowing);
    };
    for (const auto& portal : room.portals) {
        // The number is the portal's index in the data, not its place in this list, so it holds
        // even if the room lists its portals in another order.
        auto& p = Child(network, "Portal" + std::to_string(portal.index + 1), At(portal.at));
        Ellipse(p, "Ring", {}, {0.55f, 0.55f}, Palette::Brass, kPipeOrder + 1);
        Ellipse(p, "Through", {}, {0.38f, 0.38f}, Palette::Ink, kPipeOrder + 2);
        Text(p, "Number", {0.0f, 0.0f}, std::to_string(portal.index + 1), 0.22f, Palette::Ui, kPipeOrder + 3);
    }
    for (std::size_t g = 0; g < room.goals.size(); ++g) {
        const auto& goal = room.goals[g];
        auto& basin = Child(network, "Goal", At(goal.at));
        Rect(basin, "Basin", {-0.15f, 0}, {0.5f, 0.6f}, Palette::Porcelain, kPipeOrder + 1);
        // The mark says which colour the basin wants, by shape as well as by tint.
        ColorMark(basin, "Wants", {-0.15f, 0}, goal.color, 0.24f, kPipeOrder + 2, tint);
    }
}

void Indicators(GameObject& network, const Data::WaterRoomData& room, WN::PaletteTint& tint)
{
    auto& panel = Child(network, "GoalIndicators", At(room.indicators));
    Rect(panel, "Plate", {0.35f, 0}, {2.2f, 0.7f}, Palette::StoneDark, kPipeOrder);
    // The component gets its lights by slot: a green and a red one per colour, and the arrow,
    // filled in below.
    auto& indicators = panel.AddComponent<WN::GoalIndicators>();
    // Per goal colour: its mark, a green light with a tick, a red one with a cross.
    for (int c = 0; c < 2; ++c) {
        // Colour A's group starts at -0.2 and colour B's at 0.9. Within a group the mark is 0.3 to
        // the left, the green light 0.05 to the right and the red one 0.47.
        const float x = static_cast<float>(c) * 1.1f - 0.2f;
        const auto color = c == 0 ? Data::WaterColor::ColorA : Data::WaterColor::ColorB;
        ColorMark(panel, c == 0 ? "MarkA" : "MarkB", {x - 0.3f, 0}, color, 0.2f, kPipeOrder + 1, tint);
        for (int red = 0; red < 2; ++red) {
            const Vec2 at{x + 0.05f + static_cast<float>(red) * 0.42f, 0};
            // As with the sources, an unlit disc stays in place and the lit object, inactive at
            // first, covers it.
            tint.Add(Ellipse(panel, std::string(red ? "Red" : "Green") + (c ? "BOff" : "AOff"), at, {0.34f, 0.34f}, kPipe,
                             kPipeOrder + 1),
                     Cue::Unlit);
            auto& lit = Child(panel, std::string(red ? "Red" : "Green") + (c ? "B" : "A"), at, false);
            tint.Add(Ellipse(lit, "Light", {}, {0.34f, 0.34f}, kPipe, kPipeOrder + 2), red ? Cue::Wrong : Cue::Good);
            if (red) {
                Line(lit, "Cross1", {{-0.09f, -0.09f}, {0.09f, 0.09f}}, 0.05f, Palette::Ink, kPipeOrder + 3);
                Line(lit, "Cross2", {{-0.09f, 0.09f}, {0.09f, -0.09f}}, 0.05f, Palette::Ink, kPipeOrder + 3);
            } else {
                Line(lit, "Tick", {{-0.1f, 0}, {-0.03f, -0.08f}, {0.1f, 0.08f}}, 0.05f, Palette::Ink, kPipeOrder + 3);
            }
            // Adding c relies on each B slot following directly on its A slot in the enum;
            // reordering the enum would light the wrong lamp.
            indicators.lights[static_cast<std::size_t>(red ? WN::GoalIndicators::RedA + c : WN::GoalIndicators::GreenA + c)] = &lit;
        }
    }
    // The event is empty because the sequence is wanted for its sound alone.
    auto& blip = EventSequence(Child(panel, "LightOn"), [] {});
    blip.Add<Effects::SoundEffect>().SetClip("water_light");
    indicators._lightTurnOnFeedback = [h = Core::Handle<Effects::EffectSequence>(&blip)] {
        if (auto* s = h.Get()) s->Play();
    };
    auto& arrow = Child(panel, "GreenArrow", {0.35f, 0.6f}, false);
    tint.Add(Polygon(arrow, "Arrow",
                     {{-0.4f, -0.08f}, {0.15f, -0.08f}, {0.15f, -0.2f}, {0.4f, 0}, {0.15f, 0.2f}, {0.15f, 0.08f}, {-0.4f, 0.08f}},
                     kPipe, kPipeOrder + 2),
             Cue::Good);
    indicators.lights[WN::GoalIndicators::Arrow] = &arrow;
}

std::string ValveTurns(const Data::WaterNetworkData& d, const std::string& room)
{
    std::string out;
    // The solution is indexed by valve number over both rooms, so i must count skipped valves too,
    // and the solution needs an entry for each valve. With valves 0 and 2 in this room and turns
    // 1, 0, 3, the text names valve 1 with 1 and valve 3 with 3. A room without valves gives an
    // empty text.
    for (std::size_t i = 0; i < d.valves.size(); ++i) {
        if (d.valves[i].room != room) continue;
        if (!out.empty()) out += ", ";
        out += MainText("L1_HINT_WATER_VALVE", std::to_string(i + 1), std::to_string(d.solution[i]));
    }
    return out;
}

} // namespace

WN::Manager& BuildWaterNetwork(GameObject& view, Detective local, OneLiners::OneLinerLimiter* noWater)
{
    const auto& data = Data::DefaultWaterNetwork();
    const bool allyRoom = local == Detective::Ally;
    const auto& room = data.Room(allyRoom);
    // The network is built inactive and switched on at the very end, so its components do not
    // become active before their fields are set.
    auto& network = Child(view, "WaterNetwork", {}, false);
    auto& manager = network.AddComponent<WN::Manager>();
    // The manager keeps a pointer to the shared level data, not a copy, so the data has to outlive
    // it.
    manager._network = &data;
    manager._allyRoom = allyRoom;
    auto& tint = network.AddComponent<WN::PaletteTint>();
    Pipes(network, room, tint);
    Junctions(network, data, room);
    Ends(network, manager, room, tint);
    Valves(network, manager, data, allyRoom, noWater);
    Indicators(network, room, tint);
    // Apply comes after the builders above, since the shapes they registered still have the
    // placeholder colour. A builder that adds tinted shapes belongs before this line.
    tint.Apply();
    // Both goals have their water: the lock's chime.
    auto& solved = EventSequence(Child(network, "Solved"), [] {});
    solved.Add<Effects::SoundEffect>().SetClip("radio_solved");
    manager._solvedFeedback = [h = Core::Handle<Effects::EffectSequence>(&solved)] {
        if (auto* s = h.Get()) s->Play();
    };
    auto& sound = Child(network, "Sound");
    auto& flow = sound.AddComponent<WN::FlowSound>();
    flow.manager = &manager;
    const Audio::ClipFolder clips(Audio::AudioDevice::Shared(), std::filesystem::path(BC_CONTENT_DIR) / "level1/sounds");
    // Each round makes one looping source and stores it in the FlowSound field it points to.
    // Playback is not started here.
    for (auto [source, clip, volume] : {std::tuple{&flow.flow, "water_flow", 0.5f}, std::tuple{&flow.background, "water_source", 0.35f}}) {
        *source = &Child(sound, clip).AddComponent<Audio::AudioSource>();
        (*source)->SetClip(clips.Find(clip));
        (*source)->SetLoop(true);
        (*source)->SetVolume(volume);
    }
    auto& water = Child(network, "Water");
    auto& dots = water.AddComponent<WN::NetworkView>();
    dots.manager = &manager;
    dots.sortingOrder = kWaterOrder;
    RoomKit::Caption(network, {-1.9f, 4.75f}, "L1R_WATER_NETWORK");
    // Switching on comes last, when manager, sound and water view are linked to each other.
    network.SetActive(true);
    return manager;
}

void BuildSinkWater(GameObject& sink)
{
    // Tap, stream and drops hang under one object, so the whole sink moves by this offset.
    auto& tap = Child(sink, "TapWater", {0, 1.2f});
    auto& sinkLogic = tap.AddComponent<WN::Sink>();
    auto& knob = Child(tap, "Knob", {0, 0.55f});
    Rect(knob, "Handle", {}, {0.7f, 0.14f}, Palette::Brass, 3);
    Ellipse(knob, "Boss", {}, {0.22f, 0.22f}, Palette::Iron, 4);
    Button(knob, {0.9f, 0.5f}).onClick = [h = Core::Handle<WN::Sink>(&sinkLogic)] {
        if (auto* s = h.Get()) s->PressTap();
    };
    // The spout reaches out over the basin; the water leaves its mouth.
    Rect(tap, "Spout", {0.25f, 0.12f}, {0.55f, 0.16f}, Palette::Brass, 2);
    Rect(tap, "Mouth", {0.48f, 0.04f}, {0.12f, 0.12f}, Palette::Brass, 2);
    // The stream shares the mouth's x of 0.48. At 0.7 high and centred at -0.36 its top is at
    // -0.01, just inside the mouth, whose lower edge is at -0.02.
    auto& stream = Child(tap, "Stream", {0.48f, -0.36f}, false);
    Rect(stream, "Water", {}, {0.14f, 0.7f}, {0.55f, 0.75f, 0.9f, 0.85f}, 3);
    Rect(stream, "Shine", {0.03f, 0}, {0.03f, 0.7f}, {0.9f, 0.96f, 1.0f, 0.8f}, 4);
    auto& mouth = Child(tap, "Drops", {0.48f, -0.04f});
    // The drops are made in advance and hidden, as many as one play uses, and handed to the sink
    // in order.
    for (int i = 0; i < WN::Sink::DropsPerPlay; ++i) {
        auto& drop = Child(mouth, "Drop" + std::to_string(i + 1), {}, false);
        Ellipse(drop, "Drop", {}, {0.1f, 0.14f}, {0.55f, 0.75f, 0.9f, 1}, 4);
        sinkLogic._drops.push_back(&drop);
    }
    // The fall equals the stream's height, so drops and stream end at nearly the same depth in the
    // basin.
    sinkLogic._dropFall = 0.7f;
    sinkLogic._knob = &knob;
    sinkLogic._stream = &stream;
    // `tap` is captured by reference, which is fine because the helper is used within this
    // function only. It returns a handle, so the callbacks that keep it can tell when the sequence
    // is gone.
    auto sound = [&tap](const std::string& name, const char* clip) {
        auto& sequence = EventSequence(Child(tap, name), [] {});
        sequence.Add<Effects::SoundEffect>().SetClip(clip);
        return Core::Handle<Effects::EffectSequence>(&sequence);
    };
    sinkLogic._knobSound = [h = sound("KnobSound", "tap_knob")] {
        if (auto* s = h.Get()) s->Play();
    };
    // The dripping trigger: a drop landing in the basin.
    sinkLogic._dripSound = [h = sound("DripSound", "drip")] {
        if (auto* s = h.Get()) s->Play();
    };
}

PuzzleHints WaterNetworkHints(Detective local)
{
    const auto& d = Data::DefaultWaterNetwork();
    PuzzleHints h;
    h.intro = MainText("L1_HINT_WATER_INTRO");
    const std::string mine = local == Detective::Ally ? "Ally" : "OldDog";
    const std::string theirs = local == Detective::Ally ? "OldDog" : "Ally";
    auto& hints = local == Detective::Ally ? h.ally : h.oldDog;
    // The last hint lists the local room's valve turns first and the partner's second, so swapping
    // the two would send the player to the wrong wheels.
    hints = {MainText("L1_HINT_WATER_1"), MainText("L1_HINT_WATER_2"),
             MainText("L1_HINT_WATER_3", ValveTurns(d, mine), ValveTurns(d, theirs))};
    (local == Detective::Ally ? h.oldDog : h.ally) = hints;
    // Both detectives' slots now hold the same text, written from the local side, so it does not
    // matter which one the panel reads.
    return h;
}

} // namespace Brindlecove::Content::Level1
