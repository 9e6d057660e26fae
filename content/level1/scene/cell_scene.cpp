// SPDX-License-Identifier: MIT
#include "content/level1/scene/cell_scene.hpp"

#include <filesystem>
#include <string>

#include "content/level1/data/level1_data.hpp"
#include "content/level1/scene/cell_texts.hpp"
#include "content/level1/scene/layout.hpp"
#include "content/level1/scene/level_frame.hpp"
#include "content/level1/scene/room_kit.hpp"
#include "content/level1/scene/rooms.hpp"
#include "content/level1/scene/water_network.hpp"
#include "engine/audio/audio_device.hpp"
#include "engine/audio/audio_reverb_filter.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/audio/clip_folder.hpp"
#include "engine/audio/effects_audio.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/effects/audio_port.hpp"
#include "engine/effects/effect_sequence.hpp"
#include "engine/effects/standard_effects.hpp"
#include "engine/input/pointer_target.hpp"
#include "engine/render/shape_renderer.hpp"
#include "engine/render/text_renderer.hpp"
#include "game/flow/cutscenes/cutscene_loader.hpp"
#include "game/flow/cutscenes/cutscene_state.hpp"
#include "game/flow/views/player_location.hpp"
#include "game/flow/views/zoom_handler.hpp"
#include "game/flow/views/views_switch.hpp"
#include "game/interaction/cross_sounds/players_cross_sounds.hpp"
#include "game/interaction/cross_sounds/sound_triggers.hpp"
#include "game/interaction/hints/hints.hpp"
#include "game/interaction/one_liners/one_liner_feedback.hpp"
#include "game/interaction/one_liners/one_liner_limiter.hpp"
#include "game/level1/door_knock/door_knock_pattern.hpp"
#include "game/level1/door_knock/manager.hpp"
#include "game/level1/door_knock/morse_decoder.hpp"
#include "game/level1/door_knock/signal_emitter.hpp"
#include "game/level1/walkie_talkie/manager.hpp"
#include "game/level1/walkie_talkie/number_button.hpp"
#include "game/level1/walkie_talkie/power_button.hpp"
#include "game/level1/walkie_talkie/screen_number.hpp"

namespace Brindlecove::Content::Level1 {

namespace WT = Brindlecove::Level1::WalkieTalkie;
namespace DK = Brindlecove::Level1::DoorKnock;
using Core::GameObject;
using Core::Vec2;
using OneLiners::OneLinerKeys;

constexpr float kUnitsHigh = 10.8f;
constexpr float kUnitsWide = 19.2f;

OneLiners::OneLinerLimiter& LineLimiter(GameObject& parent, std::string name, OneLinerKeys ally, OneLinerKeys oldDog,
                                        int maxTimes)
{
    auto& o = Child(parent, std::move(name));
    auto& sequence = o.AddComponent<Effects::EffectSequence>();
    auto& line = sequence.Add<OneLiners::OneLinerFeedback>();
    // Each detective has a voice of their own: without the overrides both
    // would say the entry's default key.
    line.overrideAlly = true;
    line.speechToPlayKeyAlly = ally;
    line.overrideOldDog = true;
    line.speechToPlayKeyOldDog = oldDog;
    auto& limiter = o.AddComponent<OneLiners::OneLinerLimiter>();
    limiter._maxTimesPlayed = maxTimes;
    limiter._playEvent.SubscribeForever([&sequence] { sequence.Play(); });
    return limiter;
}

void Wall(GameObject& view)
{
    Rect(view, "Wall", {0, 0.6f}, {kUnitsWide, kUnitsHigh - 1.2f}, Palette::Stone, -10);
    Rect(view, "Floor", {0, -kUnitsHigh / 2 + 0.6f}, {kUnitsWide, 1.2f}, Palette::Floor, -9);
    // Mortar lines: a few staggered courses of stone.
    for (int row = 0; row < 6; ++row) {
        const float y = -3.9f + row * 1.5f;
        Line(view, "Course" + std::to_string(row), {{-9.6f, y}, {9.6f, y}}, 0.05f, Palette::StoneDark, -8);
    }
}

namespace {

Effects::EffectSequence& Sequence(GameObject& owner) { return owner.AddComponent<Effects::EffectSequence>(); }

void SetActiveEntry(Effects::EffectSequence& sequence, GameObject& target, bool active)
{
    auto& entry = sequence.Add<Effects::SetActiveEffect>();
    entry.target = &target;
    entry.active = active;
}

// The knocker's own knock, louder and nearer than the one heard next door.
void PlayOwnKnock()
{
    Effects::SoundRequest knock;
    knock.clip = "knock";
    knock.volume = 0.8f;
    (void)Effects::GetAudioPort().Play(knock);
}

// ---- The door and its eyes --------------------------------------------------

struct Door {
    GameObject* closed = nullptr;
    GameObject* open = nullptr;
    GameObject* leftLit = nullptr;
    GameObject* rightLit = nullptr;
    GameObject* leaf = nullptr;
};

Door DoorArt(GameObject& view)
{
    Door d;
    auto& door = Child(view, "Door", {0, 0});
    Rect(door, "Frame", {0, -0.2f}, {5.2f, 8.4f}, Palette::Iron, 0);
    d.closed = &Child(door, "Closed");
    d.leaf = &Child(door, "Leaf", {0, -0.4f});
    Rect(*d.closed, "Planks", {0, -0.4f}, {4.6f, 7.8f}, Palette::Wood, 1);
    for (int i = -1; i <= 1; ++i)
        Line(*d.closed, "Seam" + std::to_string(i + 1), {{i * 1.5f, -4.2f}, {i * 1.5f, 3.4f}}, 0.06f,
             Palette::WoodDark, 2);
    Rect(*d.closed, "Plate", {1.7f, -0.6f}, {0.5f, 1.0f}, Palette::Brass, 2);
    // The "eyes": two round lamps over the door; the right one answers Ally,
    // the left one OldDog.
    for (const auto& [name, x] : {std::pair{"LeftEye", -1.1f}, std::pair{"RightEye", 1.1f}}) {
        auto& eye = Child(door, name, {x, 2.6f});
        Ellipse(eye, "Rim", {}, {0.9f, 0.9f}, Palette::Brass, 3);
        Ellipse(eye, "Glass", {}, {0.7f, 0.7f}, Palette::EyeOff, 4);
        auto& lit = Child(eye, "Lit", {}, false);
        Ellipse(lit, "Glow", {}, {1.3f, 1.3f}, {1.0f, 0.5f, 0.3f, 0.35f}, 4);
        Ellipse(lit, "Glass", {}, {0.7f, 0.7f}, Palette::EyeOn, 5);
        (x < 0 ? d.leftLit : d.rightLit) = &lit;
    }
    d.open = &Child(door, "Open", {}, false);
    Rect(*d.open, "Dark", {0, -0.4f}, {4.6f, 7.8f}, {0.05f, 0.05f, 0.07f, 1}, 1);
    Polygon(*d.open, "Leaf", {{2.3f, -4.3f}, {3.4f, -4.8f}, {3.4f, 4.0f}, {2.3f, 3.5f}}, Palette::Wood, 2);
    return d;
}

// The door's settings asset, kept as long as the door.
class KnockSettings final : public Core::Component {
public:
    DK::SettingsSO settings;
};

void BuildDoorPuzzle(GameObject& cell, GameObject& view, DK::SignalEmitter& emitter, const ChapterContext& context)
{
    const Detective local = context.local;
    const Level1Data& data = context.data;
    Door art = DoorArt(view);
    // Once open (after Cutscene2), the doorway leads into the main room.
    ChapterDoor(*art.open, {4.6f, 7.8f}, context.chapters, Chapter::MainRoom, false);
    auto& logic = Child(cell, "DoorKnock");
    auto& settings = logic.AddComponent<KnockSettings>();
    settings.settings = data.Knock(local);
    auto& decoder = logic.AddComponent<DK::MorseDecoder>();
    auto& pattern = logic.AddComponent<DK::DoorKnockPattern>();
    auto& manager = logic.AddComponent<DK::Manager>();
    manager._settings = &settings.settings;
    manager._morseDecoder = &decoder;
    manager._signalEmitter = &emitter;
    manager._doorKnockPattern = &pattern;
    auto& knockLine = LineLimiter(logic, "KnockLine", OneLinerKeys::OL_A_DONE_1, OneLinerKeys::OL_O_DONE_1, 3);
    manager._knockLine = [&knockLine] { knockLine.Play(); };

    auto& fx = Child(logic, "Feedback");
    auto& right = Sequence(Child(fx, "RightEye"));
    SetActiveEntry(right, *art.rightLit, true);
    right.Add<Effects::EventEffect>().onPlay.SubscribeForever([&manager] { manager.OnRightEyeLit(); });
    manager._rightEyeLight = &right;
    auto& left = Sequence(Child(fx, "LeftEye"));
    SetActiveEntry(left, *art.leftLit, true);
    left.Add<Effects::EventEffect>().onPlay.SubscribeForever([&manager] { manager.OnLeftEyeLit(); });
    manager._leftEyeLight = &left;
    // Both sides knocked right: the lock is heard giving at once, before the door swings.
    auto& bothEyes = EventSequence(Child(fx, "BothEyes"), [&manager] { manager.OnBothEyesLit(); });
    bothEyes.Add<Effects::SoundEffect>().SetClip("door_unlocked");
    manager._bothEyesLight = &bothEyes;
    auto& open = Sequence(Child(fx, "OpenDoor"));
    SetActiveEntry(open, *art.closed, false);
    SetActiveEntry(open, *art.open, true);
    open.Add<Effects::EventEffect>().onPlay.SubscribeForever([&manager] { manager.OnDoorOpened(); });
    manager._openDoorFeedback = &open;
    manager._doorUnlockedFeedback = &Sequence(Child(fx, "Unlocked"));
    // The cutscene covers the screen: a close-up left open would greet the players after it.
    manager._hideZoomFeedback = &EventSequence(Child(fx, "HideZoom"), [] { ZoomHandler::FindActiveAndHide(); });
    manager._walkieTalkieSolvedFeedback = &Sequence(Child(fx, "RadioSolved"));
    // A game started from a later save point has seen Cutscene2 as its own
    // scene: back in the cell, the solved door just stands open.
    const bool seenCutscene = context.start != Chapter::Cell;
    manager._cutscenes = RoomKit::DoorCutsceneHooks(seenCutscene);

    // The whole door leaf takes the knocks; the knock counts on the press,
    // as a knuckle does, and is heard through the wall next door.
    // The knocker hears their own knock too, nearer and louder than next door.
    Button(*art.leaf, {4.6f, 7.8f}).onDown = [&pattern] {
        pattern.KnockDoor();
        SoundTrigger::SoundCommand();
        PlayOwnKnock();
    };
    // The partner's eye, still dark, says whose it is.
    auto& otherEye = LineLimiter(logic, "OtherEyeLine", OneLinerKeys::OL_A_OTHER_EYE, OneLinerKeys::OL_O_OTHER_EYE, 2);
    auto& partnerEye = *(local == Detective::Ally ? art.leftLit : art.rightLit)->Parent();
    Button(partnerEye, {0.9f, 0.9f}).onClick = [&otherEye, lit = partnerEye.FindChild("Lit")] {
        if (lit != nullptr && !lit->ActiveSelf()) otherEye.Play();
    };
}

// ---- The radio on the window sill -------------------------------------------

constexpr Render::Color RadioScreenOff{0.07f, 0.08f, 0.07f, 1};
constexpr Render::Color RadioScreenSolved{0.35f, 0.95f, 0.45f, 1};

void Triangle(GameObject& parent, std::string name, bool up, Render::Color color)
{
    const float s = up ? 1.0f : -1.0f;
    Polygon(parent, std::move(name), {{-0.25f, -0.15f * s}, {0.25f, -0.15f * s}, {0, 0.2f * s}}, color, 14);
}

DK::SignalEmitter& BuildRadio(GameObject& cell, GameObject& view)
{
    auto& radio = Child(view, "WalkieTalkie", {4.6f, -1.6f});
    Rect(radio, "Body", {0, 0}, {2.6f, 3.4f}, {0.2f, 0.22f, 0.2f, 1}, 10);
    Rect(radio, "Antenna", {-0.9f, 2.3f}, {0.18f, 1.4f}, Palette::Iron, 10);
    Rect(radio, "Grille", {0, -1.0f}, {2.0f, 0.9f}, {0.15f, 0.16f, 0.15f, 1}, 11);
    auto& screen = Child(radio, "Screen", {0, 0.9f});
    // Off, the glass is dark and shows nothing; the pair found, it glows green.
    auto& glass = Rect(screen, "Glass", {}, {2.2f, 0.9f}, RadioScreenOff, 11);
    auto& number1 = Child(screen, "Number1", {-0.5f, 0});
    auto& number2 = Child(screen, "Number2", {0.5f, 0});
    auto makeNumber = [](GameObject& o) -> WT::ScreenNumber& {
        auto& text = o.AddComponent<Render::TextRenderer>();
        text.fontSize = 0.55f;
        text.horizontalAlignment = Render::HorizontalAlign::Center;
        text.verticalAlignment = Render::VerticalAlign::Middle;
        text.SetColor({0.05f, 0.15f, 0.05f, 1});
        text.sortingOrder = 12;
        auto& number = o.AddComponent<WT::ScreenNumber>();
        number._numberText = &text;
        number._changeFeedback = &o.AddComponent<Effects::EffectSequence>();
        return number;
    };
    auto& slash = Text(screen, "Slash", {0, 0}, "|", 0.5f, {0.05f, 0.15f, 0.05f, 1}, 12);

    auto& up = Child(radio, "Up", {-0.6f, 0.05f});
    Rect(up, "Key", {}, {0.7f, 0.55f}, Palette::Brass, 13);
    Triangle(up, "Arrow", true, Palette::Ink);
    auto& down = Child(radio, "Down", {0.3f, 0.05f});
    Rect(down, "Key", {}, {0.7f, 0.55f}, Palette::Brass, 13);
    Triangle(down, "Arrow", false, Palette::Ink);
    auto& power = Child(radio, "Power", {1.05f, 0.05f});
    Ellipse(power, "Key", {}, {0.45f, 0.45f}, {0.7f, 0.2f, 0.15f, 1}, 13);
    for (auto* key : {&up, &down}) {
        auto& target = key->AddComponent<Input::PointerTarget>();
        target.size = {0.7f, 0.55f};
        ClickableLook(*key);
    }
    power.AddComponent<Input::PointerTarget>().size = {0.45f, 0.45f};
    ClickableLook(power);

    auto& upButton = up.AddComponent<WT::NumberButton>();
    upButton._valueChange = 1;
    auto& downButton = down.AddComponent<WT::NumberButton>();
    downButton._valueChange = -1;
    auto& powerButton = power.AddComponent<WT::PowerButton>();
    auto& led = Ellipse(radio, "Led", {1.05f, 0.5f}, {0.16f, 0.16f}, {0.25f, 0.05f, 0.05f, 1}, 13);

    // The controller and the emitter sit outside the views: they keep
    // listening and playing while the player looks at another wall.
    auto& logic = Child(cell, "Radio");
    auto& emitter = logic.AddComponent<DK::SignalEmitter>();
    auto& signal = Sequence(Child(logic, "Signal"));
    signal.Add<Effects::SoundEffect>();
    emitter._playSignalFeedback = &signal;
    emitter._playPatternFeedback = &Sequence(Child(logic, "Pattern"));
    auto& manager = logic.AddComponent<WT::Manager>();
    manager._number1 = &makeNumber(number1);
    manager._number2 = &makeNumber(number2);
    manager._upButton = &upButton;
    manager._downButton = &downButton;
    manager._powerButton = &powerButton;
    auto& noPower = LineLimiter(logic, "NoPowerLine", OneLinerKeys::OL_A_ELECTRONICS, OneLinerKeys::OL_O_ELECTRONICS, 2);
    manager._noPowerLine = [&noPower] { noPower.Play(); };
    // The screen follows this device's power and the shared solved flag; the
    // manager reports both, the look is the scene's.
    const auto showScreen = [&glass, &slash, &number1, &number2, &manager] {
        const bool on = manager.PowerOn();
        glass.SetColor(!on ? RadioScreenOff : manager.Solved() ? RadioScreenSolved : Palette::Screen);
        for (GameObject* shown : {&slash.GetGameObject(), &number1, &number2})
            shown->SetActive(on);
    };
    showScreen();
    auto& solved = EventSequence(Child(logic, "Solved"), showScreen);
    auto& chime = solved.Add<Effects::SoundEffect>();
    chime.SetClip("radio_solved");
    manager._solvedFeedback = &solved;
    manager._powerOnFeedback = &EventSequence(Child(logic, "PowerOn"), [&led, showScreen] {
        led.SetColor({0.2f, 0.95f, 0.3f, 1});
        showScreen();
    });
    manager._powerOffFeedback = &EventSequence(Child(logic, "PowerOff"), [&led, showScreen] {
        led.SetColor({0.25f, 0.05f, 0.05f, 1});
        showScreen();
    });
    manager._powerChanged = [&emitter](bool on) { emitter.WalkieTalkiePowerChanged(on); };
    return emitter;
}

// The radio's close-up: the radio itself is lifted to the middle of the
// screen at twice its size over the blurred wall, so its buttons (and every
// path to them) stay the same objects; the back button puts it on the sill again.
ZoomHandler& BuildRadioZoom(GameObject& view, GameObject& radio)
{
    auto& zoomObject = Child(view, "RadioZoom");
    auto& zoom = zoomObject.AddComponent<ZoomHandler>();
    // A dim veil that also takes the clicks meant for the wall behind.
    Rect(zoomObject, "Veil", {}, {kUnitsWide, kUnitsHigh}, {0.04f, 0.04f, 0.06f, 0.45f}, 0);
    zoomObject.AddComponent<Input::PointerTarget>().size = {kUnitsWide, kUnitsHigh};
    auto& back = Child(zoomObject, "Back", {-8.6f, 4.5f});
    Ellipse(back, "Key", {}, {0.9f, 0.9f}, Palette::Ui, 2);
    Polygon(back, "Arrow", {{0.18f, 0.25f}, {-0.22f, 0}, {0.18f, -0.25f}}, Palette::Ink, 3);
    Button(back, {0.9f, 0.9f}).onClick = [h = Core::Handle<ZoomHandler>(zoom)] {
        if (auto* z = h.Get()) z->Hide();
    };
    back.GetComponent<Input::PointerTarget>()->sortingOrder = 5;
    Lift(zoomObject, Layers::CloseUp);

    const Core::Handle<GameObject> prop(&radio);
    const Vec2 home = radio.GetTransform().LocalPosition();
    zoom.onOpenCallback = [prop] {
        if (auto* r = prop.Get()) {
            r->GetTransform().SetLocalPosition({0, -0.4f});
            r->GetTransform().SetLocalScale({2.0f, 2.0f});
            Lift(*r, Layers::CloseUpProp);
        }
    };
    zoom.onCloseCallback = [prop, home] {
        if (auto* r = prop.Get()) {
            r->GetTransform().SetLocalPosition(home);
            r->GetTransform().SetLocalScale({1.0f, 1.0f});
            Lift(*r, Layers::Views);
        }
    };
    // The magnifier beside the screen opens the close-up, and so does a
    // press anywhere on the radio's body behind its keys.
    auto open = [h = Core::Handle<ZoomHandler>(zoom)] {
        if (auto* z = h.Get(); z != nullptr && !z->GetGameObject().ActiveSelf()) z->Show();
    };
    auto& magnifier = Child(radio, "Magnifier", {1.75f, 1.55f});
    Ellipse(magnifier, "Ring", {0.05f, 0.05f}, {0.5f, 0.5f}, Palette::Ui, 13);
    Ellipse(magnifier, "Glass", {0.05f, 0.05f}, {0.34f, 0.34f}, Palette::Sky, 14);
    Line(magnifier, "Handle", {{-0.14f, -0.14f}, {-0.32f, -0.32f}}, 0.1f, Palette::Ui, 13);
    Button(magnifier, {0.7f, 0.7f}).onClick = open;
    auto& body = *radio.FindChild("Body");
    Button(body, {2.6f, 3.4f}).onClick = open;
    body.GetComponent<Input::PointerTarget>()->sortingOrder = -1;
    return zoom;
}

// ---- Clues: each player's number is only findable in the other cell ---------

// Tally marks in groups of five, as a prisoner scratches days.
void Tally(GameObject& parent, int count, Vec2 origin)
{
    auto& tally = Child(parent, "Tally", origin);
    for (int i = 0; i < count; ++i) {
        const int group = i / 5;
        const int inGroup = i % 5;
        const float gx = (group % 6) * 1.0f;
        const float gy = -(group / 6) * 0.8f;
        if (inGroup < 4) {
            const float x = gx + inGroup * 0.16f;
            Line(tally, "Mark" + std::to_string(i), {{x, gy}, {x, gy + 0.55f}}, 0.05f, Palette::Scratch, -5);
        } else {
            Line(tally, "Mark" + std::to_string(i), {{gx - 0.08f, gy + 0.05f}, {gx + 0.56f, gy + 0.5f}}, 0.05f,
                 Palette::Scratch, -5);
        }
    }
}

void Bird(GameObject& parent, Vec2 at)
{
    auto& bird = Child(parent, "Bird", at);
    Line(bird, "Wings", {{-0.5f, 0.2f}, {-0.2f, 0.0f}, {0, 0.1f}, {0.2f, 0.0f}, {0.5f, 0.2f}}, 0.05f, Palette::Scratch,
         -5);
}

void Dog(GameObject& parent, Vec2 at, Render::Color ink)
{
    auto& dog = Child(parent, "Dog", at);
    Line(dog, "Body", {{-0.4f, 0}, {0.3f, 0}, {0.45f, 0.25f}, {0.55f, 0.15f}}, 0.04f, ink, 22);
    Line(dog, "Legs", {{-0.35f, 0}, {-0.35f, -0.25f}}, 0.04f, ink, 22);
    Line(dog, "Legs2", {{0.25f, 0}, {0.25f, -0.25f}}, 0.04f, ink, 22);
    Line(dog, "Tail", {{-0.4f, 0}, {-0.55f, 0.2f}}, 0.04f, ink, 22);
}

void BuildWindow(GameObject& view, Detective local, const Level1Data& data)
{
    auto& window = Child(view, "Window", {-1.5f, 1.6f});
    Rect(window, "Frame", {}, {5.0f, 3.6f}, Palette::Iron, -4);
    Rect(window, "Across", {}, {4.6f, 3.2f}, Palette::Sky, -3);
    Rect(window, "PartnerWall", {0, -0.4f}, {4.6f, 2.4f}, {0.32f, 0.33f, 0.4f, 1}, -3);
    Rect(window, "PartnerWindow", {0.4f, 0.1f}, {1.6f, 1.2f}, {0.08f, 0.08f, 0.1f, 1}, -2);
    // The partner, seen across the yard while they stand at their own window.
    auto& partner = Child(window, "Partner", {0.4f, 0.0f}, false);
    Ellipse(partner, "Head", {0, 0.25f}, {0.45f, 0.5f}, {0.85f, 0.7f, 0.55f, 1}, -1);
    Rect(partner, "Shoulders", {0, -0.3f}, {1.0f, 0.5f},
         local == Detective::Ally ? Render::Color{0.35f, 0.3f, 0.25f, 1} : Render::Color{0.55f, 0.2f, 0.25f, 1}, -1);
    for (int i = -2; i <= 2; ++i)
        Rect(window, "Bar" + std::to_string(i + 2), {i * 0.9f, 0}, {0.14f, 3.4f}, Palette::Iron, 0);
    Rect(view, "Sill", {0, -0.5f}, {14.0f, 0.5f}, Palette::StoneDark, 5);
    auto& viewer = view.AddComponent<PlayerViewer>();
    viewer.viewsActivator.push_back({PlayerStayLocation::CrossWindow, &partner});

    // OldDog's wall carries Ally's channel: scratched days beside a bird.
    if (local == Detective::OldDog) {
        Tally(view, data.walkieTalkie.target1, {-4.8f, -2.3f});
        Bird(view, {-5.6f, -1.4f});
    }
}

void BuildSink(GameObject& view, Detective local, const Level1Data& data)
{
    auto& sink = Child(view, "Sink", {0, -1.6f});
    Rect(sink, "Pipe", {0, -1.6f}, {0.4f, 1.6f}, Palette::Iron, 0);
    Ellipse(sink, "Basin", {}, {4.0f, 1.6f}, Palette::Porcelain, 1);
    Ellipse(sink, "Water", {0, 0.1f}, {3.2f, 1.0f}, Palette::Water, 2);
    Rect(sink, "Tap", {0, 1.2f}, {0.3f, 0.9f}, Palette::Brass, 1);
    BuildSinkWater(sink);
    // The sink stands against the wall the two cells share: a knock on it is
    // heard next door.
    auto& shared = Child(view, "SharedWall", {-5.5f, 1.5f});
    for (int i = 0; i < 3; ++i)
        Line(shared, "Crack" + std::to_string(i), {{i * 0.3f, 0}, {i * 0.3f + 0.2f, 0.6f}}, 0.04f, Palette::StoneDark, -6);
    Button(shared, {2.5f, 2.5f}).onDown = [] {
        SoundTrigger::SoundCommand();
        PlayOwnKnock();
    };
    // Ally's sink holds OldDog's channel on a soaked note with a dog on it.
    if (local == Detective::Ally) {
        auto& note = Child(sink, "Note", {0.3f, 0.15f});
        note.GetTransform().SetLocalRotation(-8.0f);
        Rect(note, "Paper", {}, {1.6f, 0.8f}, Palette::Paper, 20);
        Text(note, "Number", {0.3f, 0}, std::to_string(data.walkieTalkie.target2), 0.45f, Palette::Ink, 21);
        Dog(note, {-0.45f, 0}, Palette::Ink);
    }
}

} // namespace

void BuildCellChapter(GameObject& cell, const ChapterContext& context)
{
    auto& viewsObject = Child(cell, "Views");
    auto& doorView = Child(viewsObject, "DoorView", {}, false);
    auto& windowView = Child(viewsObject, "WindowView", {}, false);
    auto& sinkView = Child(viewsObject, "SinkView", {}, false);
    for (auto* view : {&doorView, &windowView, &sinkView}) Wall(*view);
    doorView.AddComponent<PlayerMover>()._key = PlayerStayLocation::EscapeWall;
    windowView.AddComponent<PlayerMover>()._key = PlayerStayLocation::CrossWindow;
    sinkView.AddComponent<PlayerMover>()._key = PlayerStayLocation::WaterWall;
    // The cells share the sink wall: behind the player at the door, to the
    // right at the window, in front at the sink.
    using Filter = PlayersCrossSounds::PlayersAudioFilter;
    auto& crossObject = context.scene.CreateObject("CrossSounds");
    auto& cross = crossObject.AddComponent<PlayersCrossSounds>();
    // The cell's sounds: the knock heard next door here, the dot and line
    // of the rhythm for the effects' audio when the program has installed one.
    const Audio::ClipFolder sounds(Audio::AudioDevice::Shared(), std::filesystem::path(BC_CONTENT_DIR) / "level1/sounds");
    cross._audioSource = &crossObject.AddComponent<Audio::AudioSource>();
    cross._reverb = &crossObject.AddComponent<Audio::AudioReverbFilter>();
    cross._clip = sounds.Find("knock");
    if (auto* effectsAudio = dynamic_cast<Audio::EffectsAudio*>(&Effects::GetAudioPort())) effectsAudio->AddClips(sounds);
    for (const auto& [view, filter] : {std::pair{&doorView, Filter::Back}, std::pair{&windowView, Filter::Right},
                                       std::pair{&sinkView, Filter::Front}}) {
        auto& trigger = view->AddComponent<SoundFilterTrigger>();
        trigger._filterOnEnable = filter;
        trigger._initialFilter = view == &doorView;
    }
    auto& views = ChapterViews(cell, viewsObject, {&doorView, &windowView, &sinkView}, Chapter::Cell);

    auto& emitter = BuildRadio(cell, windowView);
    auto& radioZoom = BuildRadioZoom(windowView, *windowView.FindChild("WalkieTalkie"));
    BuildDoorPuzzle(cell, doorView, emitter, context);
    BuildWindow(windowView, context.local, context.data);
    BuildSink(sinkView, context.local, context.data);

    // The panel of the puzzle in sight: the door's at the door, the radio's elsewhere.
    auto& walkieHints = HintsPanel(context.hud, "WalkieHints", [data = context.data] { return WalkieTalkieHints(data); });
    auto& doorHints = HintsPanel(context.hud, "DoorHints", [data = context.data] { return DoorKnockHints(data); });
    doorView.AddComponent<HintsInSight>().panel = &doorHints;
    for (auto* view : {&windowView, &sinkView, &radioZoom.GetGameObject()})
        view->AddComponent<HintsInSight>().panel = &walkieHints;
    views.UpdateView(0);
}

} // namespace Brindlecove::Content::Level1
