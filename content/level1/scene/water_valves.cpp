// SPDX-License-Identifier: MIT
// The water wall's valve, gauges, grille and wall safe.
#include "content/level1/scene/water_wall.hpp"

#include <cmath>
#include <string>
#include <vector>

#include "content/level1/scene/layout.hpp"
#include "content/level1/scene/level_frame.hpp"
#include "content/level1/scene/room_kit.hpp"
#include "content/level1/scene/rooms.hpp"
#include "engine/core/game_object.hpp"
#include "engine/effects/effect_sequence.hpp"
#include "engine/effects/standard_effects.hpp"
#include "engine/input/pointer_target.hpp"
#include "engine/localization/string_store.hpp"
#include "engine/render/shape_renderer.hpp"
#include "engine/render/text_renderer.hpp"
#include "game/flow/views/zoom_handler.hpp"
#include "game/interaction/hints/hints.hpp"
#include "game/interaction/one_liners/one_liner_limiter.hpp"
#include "game/level1/valve_pressure/gauge.hpp"
#include "game/level1/valve_pressure/grille.hpp"
#include "game/level1/valve_pressure/knob.hpp"
#include "game/level1/valve_pressure/manager.hpp"
#include "game/level1/valve_pressure/safe_water_flow.hpp"
#include "game/level1/valve_safe/knob.hpp"
#include "game/level1/valve_safe/manager.hpp"
#include "schema/level1_data/puzzle_data.hpp"

namespace Brindlecove::Content::Level1 {

using Core::GameObject;
using Core::Vec2;
using namespace RoomKit;
namespace VP = Brindlecove::Level1::ValvePressure;
namespace VS = Brindlecove::Level1::ValveSafe;

namespace {

// Builds the valve with its pressure gauges and the wall safe behind a grille, each as a small
// piece on the wall and a working close-up. `WaterValves` places the wall pieces and calls
// `ValveCloseUp` before the grille, which watches that close-up, and then `SafeCloseUp`. Targets,
// combinations and angles come from the shared puzzle data, and side A is Ally throughout. Each
// room shows what the other one needs: the partner's pressure band, safe combination and arm
// angles. The same text helpers serve the note, the card and the hints, so these agree.
const Schema::Data::PuzzleData& Data() { return Schema::Data::DefaultPuzzleData(); }
std::string MainText(std::string_view key) { return L10n::StringStore::Shared().GetText("Main", key); }
// Chosen only when there are arguments to fill in; a call with the key alone prefers the plain
// function above and does no formatting.
template <class... Args>
std::string MainText(std::string_view key, const Args&... args)
{
    return L10n::StringStore::Shared().Format("Main", key, args...);
}
// Values within a millionth of a whole number print without decimals, so 45.0 gives "45". Others
// keep the first four characters of the six-decimal text, cut and not rounded: 2.5 gives "2.50".
std::string Number(double v)
{
    const double r = std::round(v);
    return std::fabs(v - r) < 1e-6 ? std::to_string(static_cast<long long>(r)) : std::to_string(v).substr(0, 4);
}

constexpr float kDegToRad = 0.017453292519943295f;
// Degrees run counter-clockwise from +x, so `Polar(2, 90)` is the point straight up at about (0,
// 2).
Vec2 Polar(float radius, float degrees) { return {radius * std::cos(degrees * kDegToRad), radius * std::sin(degrees * kDegToRad)}; }

// A needle at angle 0 points at the gauge's zero, lower left (225 degrees
// counter-clockwise from +x); full scale is 303 degrees clockwise from there.
constexpr float kGaugeZero = 225.0f;

// A gauge face of `radius`: the scale's ticks, and, for the partner's gauge,
// the band their pressure must hold.
GameObject& GaugeFace(GameObject& parent, std::string name, Vec2 at, float radius, bool withBand, double bandMin,
                      double bandMax)
{
    auto& face = Child(parent, std::move(name), at);
    Ellipse(face, "Rim", {}, {radius * 2.1f, radius * 2.1f}, Palette::Brass, 5);
    Ellipse(face, "Face", {}, {radius * 2, radius * 2}, Palette::Paper, 6);
    if (withBand) {
        // Uses the gauge's own conversion from pressure to angle, so the band's edges match where
        // the needle points at those pressures. Without `withBand` both limits are ignored, and
        // the wall dials pass 0 for them.
        const float from = kGaugeZero + VP::Gauge::AngleFor(static_cast<float>(bandMin));
        const float to = kGaugeZero + VP::Gauge::AngleFor(static_cast<float>(bandMax));
        // The outline goes along the outer arc and comes back along the inner one, nine points
        // each way. Running both arcs in the same direction would make the outline cross itself.
        std::vector<Vec2> wedge;
        for (int i = 0; i <= 8; ++i) wedge.push_back(Polar(radius * 0.95f, from + (to - from) * static_cast<float>(i) / 8));
        for (int i = 8; i >= 0; --i) wedge.push_back(Polar(radius * 0.72f, from + (to - from) * static_cast<float>(i) / 8));
        Polygon(face, "Band", wedge, {0.35f, 0.65f, 0.35f, 1}, 7);
    }
    // Eleven ticks bound ten equal parts: tick 0 lies at the gauge's zero, tick 5 at half scale
    // and tick 10 at full scale. They are drawn over the band (7) and under the needle (9).
    for (int i = 0; i <= 10; ++i) {
        const float a = kGaugeZero + VP::Gauge::_maxGaugeAngle * static_cast<float>(i) / 10;
        Line(face, "Tick" + std::to_string(i), {Polar(radius * 0.78f, a), Polar(radius * 0.95f, a)}, radius * 0.05f,
             Palette::Ink, 8);
    }
    return face;
}

// A needle that turns about the gauge's centre.
GameObject& Needle(GameObject& face, float radius)
{
    auto& needle = Child(face, "Needle");
    // The line is drawn already pointing at the zero mark, so an unturned needle object reads zero
    // and a turn of it counts from there.
    Line(needle, "Line", {{0, 0}, Polar(radius * 0.85f, kGaugeZero)}, radius * 0.07f, Palette::Ink, 9);
    Ellipse(needle, "Pin", {}, {radius * 0.18f, radius * 0.18f}, Palette::Iron, 10);
    return needle;
}

// Takes five sorting orders, from `order` to `order + 4`; whatever lies over the wheel must start
// above that.
void WheelArt(GameObject& wheel, float radius, int order)
{
    Ellipse(wheel, "Rim", {}, {radius * 2, radius * 2}, {0.6f, 0.15f, 0.12f, 1}, order);
    Ellipse(wheel, "Hole", {}, {radius * 1.7f, radius * 1.7f}, Palette::StoneDark, order + 1);
    for (int i = 0; i < 3; ++i) {
        // Each line runs right through the centre to the opposite point, so three lines at 30, 90
        // and 150 degrees make six spokes.
        const Vec2 d = Polar(radius * 0.88f, 30.0f + 60.0f * static_cast<float>(i));
        Line(wheel, "Spoke" + std::to_string(i), {{-d.x, -d.y}, d}, radius * 0.12f, {0.5f, 0.12f, 0.1f, 1}, order + 2);
    }
    Ellipse(wheel, "Hub", {}, {radius * 0.45f, radius * 0.45f}, Palette::Iron, order + 3);
    // The single grip breaks the wheel's symmetry. Without it, a wheel turned by 60 degrees would
    // look unturned.
    Ellipse(wheel, "Grip", Polar(radius * 0.92f, 90.0f), {radius * 0.22f, radius * 0.22f}, Palette::Brass, order + 4);
}

Effects::EffectSequence& Feedback(GameObject& owner, const char* name)
{
    return Child(owner, name).AddComponent<Effects::EffectSequence>();
}

// The small dials on the wall repeat both pressures through their turns.
Effects::EffectSequence& DialSequence(GameObject& owner, GameObject& needle, const char* name)
{
    auto& sequence = Feedback(owner, name);
    // Only the needle and the duration are fixed here; the angle to turn to is not set at this
    // point.
    auto& turn = sequence.Add<Effects::RotationTween>();
    turn.target = Core::Handle<GameObject>(&needle);
    turn.duration = 0.25f;
    return sequence;
}

// Builds the working valve and hands its zoom handler back through `zoomOut`, which the caller
// needs for the grille. `dialA` and `dialB` are the needles on the wall; either may be null, and
// its feedback is then left unset.
void ValveCloseUp(GameObject& view, GameObject& wheelOnWall, GameObject& gaugesOnWall, Detective local,
                  GameObject* dialA, GameObject* dialB, UI::Hints* hints, ZoomHandler*& zoomOut)
{
    const bool localIsA = local == Detective::Ally;
    const auto& vp = Data().valvePressure;
    auto& zoom = CloseUp(view, "ValveZoom", PlayerStayLocation::WaterWall, wheelOnWall, {2.4f, 2.4f});
    zoomOut = &zoom;
    auto& panel = *zoom.GetGameObject().FindChild("Panel");
    auto& valve = Child(panel, "Valve");
    // Sits 0.12 to the right of the wheel and 0.12 below it. It is the wheel's sibling, not its
    // child: as a child, its offset would swing round with the wheel and the light would seem to
    // move.
    auto& shadow = Child(valve, "WheelShadow", {-3.0f + 0.12f, -0.4f - 0.12f});
    Ellipse(shadow, "Shade", {}, {4.2f, 4.2f}, {0.05f, 0.05f, 0.07f, 0.6f}, 3);
    auto& wheel = Child(valve, "Wheel", {-3.0f, -0.4f});
    WheelArt(wheel, 2.0f, 4);
    auto& target = wheel.AddComponent<Input::PointerTarget>();
    target.shape = Input::PointerTarget::Shape::Circle;
    // Slightly larger than the wheel's drawn radius of 2.0, so a press right on the rim still
    // counts.
    target.radius = 2.1f;
    target.sortingOrder = 4;
    ClickableLook(wheel);
    auto& knob = wheel.AddComponent<VP::Knob>();
    knob._valveShadow = &shadow;
    knob._rotateFeedback = &Feedback(valve, "Ratchet");
    const Core::Handle<GameObject> zoomObject(&zoom.GetGameObject());
    // Keys count only while this close-up is open; once its object is gone the answer is no.
    knob._keysAvailable = [zoomObject] { return zoomObject.Get() != nullptr && zoomObject.Get()->ActiveSelf(); };
    Caption(valve, {-3.0f, -2.9f}, "L1R_VALVE_WHEEL");

    // Both gauges; the partner's carries the partner's band.
    auto* manager = &valve.AddComponent<VP::Manager>();
    manager->_solvedFeedback = &Feedback(valve, "Solved");
    for (int i = 0; i < 2; ++i) {
        const bool a = i == 0;
        // True for the other side's gauge. In Ally's room (`localIsA` true) gauge A gives false
        // and gauge B true, so Ally sees OldDog's band but not their own and has to be told it.
        const bool partners = a != localIsA;
        const Vec2 at{a ? 1.2f : 4.0f, 1.2f};
        auto& face = GaugeFace(valve, a ? "GaugeA" : "GaugeB", at, 1.15f, partners, a ? vp.targetMinA : vp.targetMinB,
                               a ? vp.targetMaxA : vp.targetMaxB);
        auto& gauge = face.AddComponent<VP::Gauge>();
        gauge._gaugeType = a ? VP::GaugeType::A : VP::GaugeType::B;
        gauge._needle = &Needle(face, 1.15f);
        gauge._solvedFeedback = &Feedback(face, "Solved");
        Caption(valve, {at.x, at.y - 1.55f}, a ? "L1R_GAUGE_ALLY" : "L1R_GAUGE_OLDDOG", 0.26f);
    }
    // The side pipe under the local gauge fills with the side's water.
    auto& pipe = Child(valve, "SidePipe", {0.6f, -1.9f});
    Rect(pipe, "Tube", {1.8f, 0}, {3.8f, 0.36f}, Palette::Iron, 5);
    auto& fill = Child(pipe, "Fill", {0, 0});
    auto& water = Rect(fill, "Water", {0, 0}, {3.6f, 0.24f}, localIsA ? Render::Color{0.35f, 0.55f, 0.85f, 1} : Render::Color{0.85f, 0.5f, 0.3f, 1}, 6);
    // With the pivot on the left edge, scaling `fill` along x lengthens the water from the left
    // end. At full length it covers x 0 to 3.6 inside a tube from -0.1 to 3.7.
    water.pivot = {0.0f, 0.5f};
    auto& flow = pipe.AddComponent<VP::SafeWaterFlow>();
    flow._playerAPipe = localIsA;
    flow._fill = &fill;
    flow._waterFlowBackgroundAudioSource = &Child(pipe, "WaterSound", {}, false);
    Caption(valve, {2.4f, -2.5f}, "L1R_SIDE_PIPE", 0.24f);

    // These sequences hang on the wall's gauges, outside the close-up, so hiding the close-up does
    // not switch them off.
    if (dialA != nullptr) manager->_playerAGaugeFeedback = &DialSequence(gaugesOnWall, *dialA, "DialA");
    if (dialB != nullptr) manager->_playerBGaugeFeedback = &DialSequence(gaugesOnWall, *dialB, "DialB");
    zoom.GetGameObject().AddComponent<HintsInSight>().panel = hints;
    Lift(zoom.GetGameObject(), Layers::CloseUp);
    // The gauges on the wall open the same close-up.
    const Core::Handle<ZoomHandler> handle(&zoom);
    // `Show` is called only while the close-up is hidden, so a press on the gauges when it is
    // already open does nothing.
    Button(gaugesOnWall, {4.6f, 2.2f}).onClick = [handle] {
        if (auto* z = handle.Get(); z != nullptr && !z->GetGameObject().ActiveSelf()) z->Show();
    };
}

// Builds the working safe. What must vanish with the door goes under `front`; the body stays, and
// the contents lie in a separate object that starts hidden.
void SafeCloseUp(GameObject& view, GameObject& safeOnWall, Detective local, UI::Hints* hints, ZoomHandler*& zoomOut)
{
    const bool localIsA = local == Detective::Ally;
    auto& zoom = CloseUp(view, "SafeZoom", PlayerStayLocation::WaterWall, safeOnWall, {1.8f, 1.8f});
    zoomOut = &zoom;
    auto& panel = *zoom.GetGameObject().FindChild("Panel");
    auto& safe = Child(panel, "Safe");
    Rect(safe, "Body", {-0.8f, 0}, {6.6f, 6.2f}, {0.3f, 0.31f, 0.33f, 1}, 3);
    // The door's front: the dial, its hours and the handle, gone once it opens.
    auto& front = Child(safe, "Front");
    Rect(front, "Door", {-0.8f, 0}, {5.8f, 5.4f}, {0.38f, 0.39f, 0.42f, 1}, 4);
    auto& dialObject = Child(front, "Dial", {-2.0f, 0.3f});
    Ellipse(dialObject, "Ring", {}, {3.4f, 3.4f}, Palette::Brass, 5);
    Ellipse(dialObject, "Face", {}, {2.9f, 2.9f}, {0.2f, 0.2f, 0.22f, 1}, 6);
    Polygon(dialObject, "Pointer", {{-0.16f, 1.0f}, {0.16f, 1.0f}, {0.0f, 1.38f}}, Palette::Paper, 7);
    for (int i = 0; i < 12; ++i) {
        // Starts at the top and goes clockwise like a clock: i = 0 is 90 degrees, i = 3 is 0, i =
        // 6 is -90. The ticks at every third step reach further in, to 0.8 instead of 1.0, and
        // line up with the four numbers.
        const float a = 90.0f - 30.0f * static_cast<float>(i);
        Line(dialObject, "Tick" + std::to_string(i), {Polar(1.15f, a), Polar(i % 3 == 0 ? 0.8f : 1.0f, a)}, 0.06f,
             Palette::Paper, 7);
    }
    // The numbers stay on the door; the dial's pointer turns past them.
    for (const auto& [label, a] : {std::pair{"12", 90.0f}, std::pair{"3", 0.0f}, std::pair{"6", 270.0f}, std::pair{"9", 180.0f}})
        Text(front, std::string("Hour") + label, {-2.0f + Polar(2.05f, a).x, 0.3f + Polar(2.05f, a).y - 0.15f}, label, 0.34f,
             Palette::Paper, 6);
    auto& target = dialObject.AddComponent<Input::PointerTarget>();
    target.shape = Input::PointerTarget::Shape::Circle;
    target.radius = 1.75f;
    target.sortingOrder = 6;
    ClickableLook(dialObject);
    auto& dial = dialObject.AddComponent<VS::Knob>();
    dial._rotateFeedback = &Feedback(safe, "Click");
    dial._rotateEndFeedback = &Feedback(safe, "Settle");
    const Core::Handle<GameObject> zoomObject(&zoom.GetGameObject());
    dial._keysAvailable = [zoomObject] { return zoomObject.Get() != nullptr && zoomObject.Get()->ActiveSelf(); };

    auto& manager = safe.AddComponent<VS::Manager>();
    manager._rotationKnob = &dial;
    // The local safe takes the local side's own combination, while the note on this wall carries
    // the partner's. Moves are stored in the data's order. Turn and zone names there must be ones
    // `Knob` knows, because the lookups are dereferenced directly.
    for (const auto& [turn, zone] : localIsA ? Data().valveSafe.combinationA : Data().valveSafe.combinationB)
        manager._correctPassword.push_back({*VS::Knob::DirectionNamed(turn), *VS::Knob::PositionNamed(zone)});
    manager._safeUnlockFeedback = &Feedback(safe, "Unlock");
    manager._safeClosedFeedback = &Feedback(safe, "Closed");
    manager._safeOpenFeedback = &Feedback(safe, "Open");

    // The handle opens the door once the combination is in.
    auto& handleObject = Child(front, "Handle", {1.2f, 0.3f});
    Rect(handleObject, "Bar", {}, {0.4f, 1.6f}, Palette::Iron, 6);
    Caption(handleObject, {0, -1.1f}, "L1R_SAFE_HANDLE", 0.24f);
    const Core::Handle<VS::Manager> safeHandle(&manager);
    // The button can be pressed at any time and does not test the combination itself; that
    // decision stays with the manager.
    Button(handleObject, {0.8f, 2.0f}).onClick = [safeHandle] {
        if (auto* m = safeHandle.Get()) m->OpenSafe();
    };
    // Inside: the angles of the arms the partner turns at the final device.
    auto& inside = Child(panel, "Inside", {-0.8f, 0}, false);
    // Orders 8 to 10 place the inside over the door and the dial, which use 4 to 7.
    Rect(inside, "Back", {}, {5.8f, 5.4f}, {0.12f, 0.12f, 0.14f, 1}, 8);
    Rect(inside, "Card", {0, 0.2f}, {4.6f, 2.6f}, Palette::Paper, 9);
    Text(inside, "Title", {0, 1.05f}, RoomText("L1R_SAFE_CARD"), 0.32f, Palette::Ink, 10);
    // The card gives the angles of stage 1; the plate in the platforms' close-up gives those of
    // stage 2 for the same arms.
    Text(inside, "Angles", {0, -0.2f}, ArmAnglesFor(local, false), 0.3f, Palette::Ink, 10);
    const Core::Handle<GameObject> insideHandle(&inside);
    const Core::Handle<GameObject> frontHandle(&front);
    // Shows the inside and drops the front together. Each handle is checked by itself, so the loss
    // of one object does not stop the other change.
    manager._opened = [insideHandle, frontHandle] {
        if (auto* o = insideHandle.Get()) o->SetActive(true);
        if (auto* f = frontHandle.Get()) f->SetActive(false);
    };
    zoom.GetGameObject().AddComponent<HintsInSight>().panel = hints;
    Lift(zoom.GetGameObject(), Layers::CloseUp);
}

} // namespace

// Puts the moves into words, joined by ", ". `WaterValves` splits on exactly that separator to get
// a move a line, so changing it here, or using it within a move's text, alters the note.
std::string SpokenCombination(bool allysSafe)
{
    std::string spoken;
    for (const auto& [turn, zone] : allysSafe ? Data().valveSafe.combinationA : Data().valveSafe.combinationB) {
        // Zones become clock hours; whatever isn't Top, Right or Bottom reads as 9. In the same
        // way, a turn other than "Left" is spoken as clockwise.
        const char* hour = zone == "Top" ? "12" : zone == "Right" ? "3" : zone == "Bottom" ? "6" : "9";
        if (!spoken.empty()) spoken += ", ";
        spoken += MainText(turn == "Left" ? "L1_SAFE_ANTICLOCKWISE_TO" : "L1_SAFE_CLOCKWISE_TO", std::string(hour));
    }
    return spoken;
}

// Lists the arms that stand in the partner's room, a line each, with their angles for the chosen
// stage. The result is empty if the data gives the partner no arm.
std::string ArmAnglesFor(Detective local, bool stage2)
{
    // The order must match the data: index i names the same arm in `kArms`, `armRooms`, `stage1`
    // and `stage2`.
    static constexpr const char* kArms[4] = {"L1_ARM_TRIANGLE", "L1_ARM_SQUARE", "L1_ARM_PENTAGON", "L1_ARM_CIRCLE"};
    const auto& fd = Data().finalDevice;
    const std::string partner(ToName(Other(local)));
    std::string text;
    for (std::size_t i = 0; i < 4; ++i) {
        if (fd.armRooms[i] != partner) continue;
        // Added before each line but the first, so the text has no trailing break.
        if (!text.empty()) text += "\n";
        text += MainText("L1_ARM_AT", MainText(kArms[i]), Number(stage2 ? fd.stage2[i] : fd.stage1[i]));
    }
    return text;
}

PuzzleHints WaterValvesHints()
{
    const auto& vp = Data().valvePressure;
    PuzzleHints h;
    h.intro = MainText("L1_HINT_VALVES_INTRO");
    // Builds one detective's list; `a` is true for Ally. The third hint spells out the partner's
    // combination, which is the one on this room's note. The last gives this side's pressure
    // limits, then the partner's, then this side's own combination.
    const auto side = [&](bool a) {
        const std::string lo = Number(a ? vp.targetMinA : vp.targetMinB), hi = Number(a ? vp.targetMaxA : vp.targetMaxB);
        const std::string otherLo = Number(a ? vp.targetMinB : vp.targetMinA), otherHi = Number(a ? vp.targetMaxB : vp.targetMaxA);
        return std::vector<std::string>{MainText("L1_HINT_VALVES_1"), MainText("L1_HINT_VALVES_2"),
                                        MainText("L1_HINT_VALVES_3", SpokenCombination(!a)),
                                        MainText("L1_HINT_VALVES_SOLUTION", lo, hi, otherLo, otherHi,
                                                 SpokenCombination(a))};
    };
    h.ally = side(true);
    h.oldDog = side(false);
    return h;
}

void WaterValves(GameObject& view, const ChapterContext& context, OneLiners::OneLinerLimiter* waiting)
{
    const Detective local = context.local;
    auto& hints = HintsPanel(context.hud, "WaterValvesHints", [] { return WaterValvesHints(); });

    // On the wall: the wheel, the two small dials, the grille over the safe
    // and, pinned under the gauges, the note of the partner's combination.
    auto& wheelOnWall = Child(view, "ValveWheel", {-5.6f, -1.4f});
    WheelArt(wheelOnWall, 0.95f, 5);
    Caption(view, {-5.6f, -2.75f}, "L1R_VALVE_WHEEL");
    // The board ends left of the network's source box (its left edge at -2.13).
    auto& gaugesOnWall = Child(view, "Gauges", {-4.6f, 2.6f});
    // Centred at x -4.6 and 4.6 wide, the board ends at -2.3, which leaves 0.17 before the source
    // box.
    Rect(gaugesOnWall, "Board", {}, {4.6f, 2.2f}, Palette::WoodDark, 3);
    GameObject* dials[2]{};
    for (int i = 0; i < 2; ++i) {
        const bool a = i == 0;
        // The wall dials carry no band, so the target can be read only in the close-up.
        auto& face = GaugeFace(gaugesOnWall, a ? "Gauge1" : "Gauge2", {a ? -1.1f : 1.1f, 0.1f}, 0.8f, false, 0, 0);
        dials[i] = &Needle(face, 0.8f);
    }
    Caption(gaugesOnWall, {0, -1.35f}, "L1R_GAUGES", 0.26f);

    ZoomHandler* valveZoom = nullptr;
    // Must come after the dials, whose needles it wires up, and before the grille, which needs the
    // handler it returns in `valveZoom`.
    ValveCloseUp(view, wheelOnWall, gaugesOnWall, local, dials[0], dials[1], &hints, valveZoom);

    auto& safeOnWall = Child(view, "Safe", {2.4f, -0.8f});
    Rect(safeOnWall, "Door", {}, {1.8f, 1.8f}, {0.35f, 0.36f, 0.38f, 1}, 5);
    Ellipse(safeOnWall, "Dial", {}, {0.8f, 0.8f}, Palette::Brass, 6);
    Caption(safeOnWall, {0, 1.25f}, "L1R_SAFE", 0.26f);
    auto& grilleObject = Child(view, "Grille", {2.4f, -0.8f});
    Rect(grilleObject, "Frame", {}, {2.6f, 3.4f}, {0.19f, 0.2f, 0.26f, 0.35f}, 4);
    auto& bars = Child(grilleObject, "Bars");
    // Bars stand at x -0.9, -0.3, 0.3 and 0.9. Order 7 draws them over the safe's door (5) and
    // dial (6), which share the grille's centre.
    for (int i = 0; i < 4; ++i) Rect(bars, "Bar" + std::to_string(i), {-0.9f + static_cast<float>(i) * 0.6f, 0}, {0.1f, 3.3f}, Palette::Iron, 7);
    Rect(bars, "Top", {0, 1.6f}, {2.4f, 0.12f}, Palette::Iron, 7);
    Rect(bars, "Bottom", {0, -1.6f}, {2.4f, 0.12f}, Palette::Iron, 7);
    // While the bars stand, a press on them says "not yet"; the safe opens its close-up once they are gone.
    auto& barsPress = bars.AddComponent<Input::PointerTarget>();
    barsPress.size = {2.6f, 3.4f};
    barsPress.sortingOrder = 8;
    bars.AddComponent<PointerActions>().onClick = [h = Core::Handle<OneLiners::OneLinerLimiter>(waiting)] {
        if (auto* l = h.Get()) l->Play();
    };
    auto& grille = grilleObject.AddComponent<VP::Grille>();
    grille._bars = &bars;
    grille._liftFeedback = &Feedback(grilleObject, "Lift");
    const Core::Handle<ZoomHandler> valveHandle(valveZoom);
    // Answers yes while the valve's close-up is open, so that the lift can wait until the player
    // is back at the wall; a close-up that is gone no longer holds it.
    grille._holdWhile = [valveHandle] { return valveHandle.Get() != nullptr && valveHandle.Get()->GetGameObject().ActiveSelf(); };
    ZoomHandler* safeZoom = nullptr;
    SafeCloseUp(view, safeOnWall, local, &hints, safeZoom);

    // Pinned under the gauges: above the grille it covered the network's
    // junctions 6 and 7 (Ally) and the pipe to portal 2 (OldDog), which run
    // from x 1.1 to 3.9 up there. Here it clears the gauges' caption (y 1.1
    // up), the wheel (radius 0.95 round (-5.6, -1.4)) and portal 4 (x -2.09 on).
    auto& note = Child(view, "CombinationNote", {-3.55f, 0.25f});
    // The paper spans x -4.85 to -2.25 and y -0.6 to 1.1. Its lower left corner lies about 1.1
    // from the wheel's centre, against a radius of 0.95, so there is little room to enlarge or
    // move it.
    Rect(note, "Paper", {}, {2.6f, 1.7f}, Palette::Paper, 5);
    Text(note, "Title", {0, 0.55f}, RoomText("L1R_SAFE_NOTE"), 0.2f, Palette::Ink, 6);
    // The partner's safe: Ally's room carries OldDog's combination and back, a move a line.
    std::string moves = SpokenCombination(local != Detective::Ally);
    // Each ", " becomes a line break, so "a, b, c" turns into three lines. The search resumes at
    // the break just written, which cannot match again, so the loop ends.
    for (std::size_t at = moves.find(", "); at != std::string::npos; at = moves.find(", ", at)) moves.replace(at, 2, "\n");
    Text(note, "Moves", {0, -0.15f}, moves, 0.19f, Palette::Ink, 6);
}

} // namespace Brindlecove::Content::Level1
