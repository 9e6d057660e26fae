// SPDX-License-Identifier: MIT
#include "content/level1/scene/cat_mouse_screens.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <string>

#include "content/level1/scene/cell_texts.hpp"
#include "content/level1/scene/layout.hpp"
#include "content/level1/scene/level_frame.hpp"
#include "content/level1/scene/rooms.hpp"
#include "engine/core/game_object.hpp"
#include "engine/effects/effect_sequence.hpp"
#include "engine/effects/standard_effects.hpp"
#include "engine/render/shape_renderer.hpp"
#include "engine/render/text_renderer.hpp"
#include "game/level1/cat_mouse/manager.hpp"

namespace Brindlecove::Content::Level1::CatMouseParts {

using Core::GameObject;
using Core::Vec2;
namespace CM = Brindlecove::Level1::CatMouse;

namespace {

// Above the board's own draw orders (up to 13).
constexpr int kScreen = 20;

namespace Colours {
inline constexpr Render::Color StartBack{0.16f, 0.18f, 0.52f, 1};
inline constexpr Render::Color StartFrame{0.45f, 0.5f, 0.9f, 1};
inline constexpr Render::Color Back{0.05f, 0.1f, 0.06f, 1};
inline constexpr Render::Color Text{0.7f, 1.0f, 0.75f, 1};
inline constexpr Render::Color Pole{0.7f, 0.72f, 0.7f, 1};
inline constexpr Render::Color Flag{0.95f, 0.35f, 0.3f, 1};
inline constexpr Render::Color FlagDown{0.35f, 0.4f, 0.36f, 1};
inline constexpr Render::Color BonusFlag{0.95f, 0.82f, 0.3f, 1};
inline constexpr Render::Color Mouse{0.78f, 0.78f, 0.8f, 1};
inline constexpr Render::Color Key{0.3f, 0.29f, 0.26f, 1};
inline constexpr Render::Color KeyLabel{0.92f, 0.9f, 0.84f, 1};
inline constexpr Render::Color Note{0.98f, 0.9f, 0.45f, 1};
inline constexpr Render::Color Ink{0.15f, 0.12f, 0.3f, 1};
} // namespace Colours

constexpr float kPole = 1.6f; // a flag's pole, bottom to top
// Height shared by the flag row and the mice: the poles' feet and the ground line sit 0.45 below
// it, the mice 0.2 below it.
constexpr float kFlagRowY = -1.0f;

// Outline of seven corners, counter-clockwise from the tip. The origin lies at the base of the
// arrowhead, so the turn made in Glyph pivots there.
std::vector<Vec2> ArrowGlyph(float s)
{
    // Points up; the object's rotation turns it.
    return {{0, 0.4f * s}, {-0.32f * s, 0}, {-0.12f * s, 0}, {-0.12f * s, -0.36f * s},
            {0.12f * s, -0.36f * s}, {0.12f * s, 0}, {0.32f * s, 0}};
}

// Degrees, counter-clockwise positive, measured from ArrowGlyph's upward arrow: 90 turns it to
// point left. Up takes the default of 0.
float GlyphAngle(CM::PadKey key)
{
    switch (key) {
    case CM::PadKey::Down: return 180.0f;
    case CM::PadKey::Left: return 90.0f;
    case CM::PadKey::Right: return -90.0f;
    default: return 0.0f;
    }
}

// A key's face: an arrow for the cursor keys, its letter for the rest.
void Glyph(GameObject& parent, CM::PadKey key, float size, Render::Color colour, int order)
{
    // Relies on the order of PadKey: the cursor keys must come first, with Right the last of them.
    // A letter key placed before Right would be drawn as an arrow.
    if (key <= CM::PadKey::Right) {
        auto& g = Child(parent, "Glyph");
        Polygon(g, "Shape", ArrowGlyph(size), colour, order);
        g.GetTransform().SetLocalRotation(GlyphAngle(key));
        return;
    }
    // Whatever is not A, B or Start falls through to "R", so a key added to PadKey needs its own
    // case here.
    const char* label = key == CM::PadKey::A ? "A" : key == CM::PadKey::B ? "B" : key == CM::PadKey::Start ? "S" : "R";
    Text(parent, "Glyph", {}, label, size * 0.6f, colour, order);
}

// Makes an empty text; ScreensView fills it while its screen is shown. The box leaves 0.3 of glass
// free on either side and is 2.6 text sizes high, for example 1.3 for size 0.5.
Render::TextRenderer& ScreenText(GameObject& parent, std::string name, Vec2 at, float size)
{
    auto& t = Text(parent, std::move(name), at, "", size, Colours::Text, kScreen + 4);
    t.boxSize = {kGlassSize.x - 0.6f, size * 2.6f};
    return t;
}

// Called every frame by ScreensView, so it writes only when the wording has changed. A null
// renderer is skipped.
void SetText(Render::TextRenderer* t, const std::string& text)
{
    if (t != nullptr && t->GetText() != text) t->SetText(text);
}

// A small mouse seen from the side, walking right.
GameObject& SideMouse(GameObject& parent, std::string name, Vec2 at, float s)
{
    auto& m = Child(parent, std::move(name), at);
    Ellipse(m, "Body", {}, {0.5f * s, 0.3f * s}, Colours::Mouse, kScreen + 6);
    Ellipse(m, "Head", {0.26f * s, 0.06f * s}, {0.22f * s, 0.2f * s}, Colours::Mouse, kScreen + 6);
    Ellipse(m, "Ear", {0.22f * s, 0.18f * s}, {0.12f * s, 0.12f * s}, Colours::FlagDown, kScreen + 7);
    // The tail's points scale with s, but its thickness stays at 0.03 for every size of mouse.
    Line(m, "Tail", {{-0.24f * s, 0}, {-0.42f * s, 0.1f * s}, {-0.5f * s, 0.02f * s}}, 0.03f, Colours::Mouse, kScreen + 6);
    return m;
}

// Follows the manager's screen: shows one screen at a time and animates it.
class ScreensView final : public Core::Component {
public:
    // Screens fills in these pointers. LateUpdate tests only the manager for null and uses the
    // screen objects directly, so all of them must be set before the first update.
    CM::Manager* manager = nullptr;
    GameObject* start = nullptr;
    GameObject* loading = nullptr;
    GameObject* menu = nullptr;
    GameObject* cleared = nullptr;
    GameObject* victory = nullptr;
    Render::TextRenderer* pressKey = nullptr;
    Render::TextRenderer* title = nullptr;
    Render::TextRenderer* loadingText = nullptr;
    Render::TextRenderer* menuTitle = nullptr;
    Render::TextRenderer* menuPlay = nullptr;
    Render::TextRenderer* header = nullptr;
    Render::TextRenderer* secret = nullptr;
    Render::TextRenderer* victoryText = nullptr;
    std::vector<Render::ShapeRenderer*> stripes;
    std::vector<GameObject*> flags;     // the cloth of each flag, the bonus flag last
    std::vector<GameObject*> flagPoles; // the whole flag
    // Lefty, then Righty: Cleared keeps the first 0.25 to the left of the pair's middle and the
    // second 0.25 to the right.
    std::array<GameObject*, 2> mice{};
    std::vector<GameObject*> stars;

protected:
    // Asks the manager for its screen on every update instead of being told of changes, so nothing
    // has to notify this view. Only the screen in play has its texts and movement updated.
    void LateUpdate(float dt) override
    {
        if (manager == nullptr) return;
        // One clock drives the blink, hop, pulse and orbit, and it is not reset when the screen
        // changes. At 12.7 s the blink sees 0.7, past 0.6, so the prompt is empty until 13 s.
        _time += dt;
        const CM::Screen screen = manager->CurrentScreen();
        // Each screen is compared with the same value, so at most one is active. Playing matches
        // none of the five, which hides them all and uncovers the board drawn beneath.
        start->SetActive(screen == CM::Screen::Start);
        loading->SetActive(screen == CM::Screen::Loading);
        menu->SetActive(screen == CM::Screen::Menu);
        cleared->SetActive(screen == CM::Screen::Cleared);
        victory->SetActive(screen == CM::Screen::Victory);
        switch (screen) {
        case CM::Screen::Start:
            SetText(title, RoomText("L1R_CAT_MOUSE_TITLE"));
            // The prompt blinks once a second, or stays lit for a player who asked for reduced motion.
            SetText(pressKey, Effects::ReducedMotion() || std::fmod(_time, 1.0f) < 0.6f
                                  ? RoomText("L1R_CAT_MOUSE_PRESS_KEY")
                                  : std::string());
            break;
        case CM::Screen::Loading: Stripes(); break;
        case CM::Screen::Menu:
            SetText(menuTitle, RoomText("L1R_CAT_MOUSE_TITLE"));
            SetText(menuPlay, RoomText("L1R_CAT_MOUSE_MENU_PLAY"));
            break;
        case CM::Screen::Cleared: Cleared(); break;
        case CM::Screen::Victory: Victory(); break;
        case CM::Screen::Playing: break;
        }
    }

private:
    // The manager's change counter sets the pace, not the frame rate: the stripes get new colours
    // only when the count differs from the one last shown.
    void Stripes()
    {
        SetText(loadingText, RoomText("L1R_CAT_MOUSE_LOADING"));
        if (manager->StripeChanges() == _stripesShown) return;
        _stripesShown = manager->StripeChanges();
        std::uniform_int_distribution<int> channel(0, 255);
        for (auto* stripe : stripes)
            stripe->SetColor({static_cast<float>(channel(_random)) / 255.0f, static_cast<float>(channel(_random)) / 255.0f,
                              static_cast<float>(channel(_random)) / 255.0f, 1});
    }

    // Spreads the flags evenly from -3.6 to 3.6. With six flags the step is 1.44, so flag 1 is at
    // -2.16. The max keeps a single flag from dividing by zero.
    [[nodiscard]] float FlagX(int flag) const
    {
        const int count = static_cast<int>(flags.size());
        return -3.6f + 7.2f * static_cast<float>(flag) / static_cast<float>(std::max(count - 1, 1));
    }

    void Cleared()
    {
        const CM::ClearedScreen& c = manager->Cleared();
        // The number of ordinary flags is also the index of the bonus flag, because Screens adds
        // that one last.
        const int bonus = manager->Flags();
        using Kind = CM::ClearedScreen::Kind;
        SetText(header, c.header ? RoomText("L1R_CAT_MOUSE_CLEARED") : std::string());
        SetText(secret, c.kind == Kind::SecretFound     ? RoomText("L1R_CAT_MOUSE_SECRET_FOUND")
                        : c.kind == Kind::SecretCleared ? RoomText("L1R_CAT_MOUSE_SECRET_CLEARED")
                                                        : std::string());
        // Hides the bonus flag with its pole, not just the cloth, until the secret is found.
        flagPoles.back()->SetActive(manager->SecretFound());
        // Flags of cleared levels stand up; the one going up now rises.
        const int upTo = c.kind == Kind::NextLevel ? std::max(c.raising, 0) : bonus;
        // On NextLevel with raising 2, flags 0 and 1 are up, flag 2 follows FlagRaise and the rest
        // stay down. On the other kinds every ordinary flag is up, and the bonus flag stays down
        // unless it is the one being raised.
        for (int i = 0; i < static_cast<int>(flags.size()); ++i) {
            float up = i < upTo ? 1.0f : 0.0f;
            if (i == c.raising) up = manager->FlagRaise();
            // The cloth's middle travels from 0.25 to 1.3 above the pole's foot. The cloth reaches
            // 0.2 above its middle, so at the top it ends at 1.5, just under the pole's 1.6.
            flags[static_cast<std::size_t>(i)]->GetTransform().SetLocalPosition({0.28f, 0.25f + (kPole - 0.55f) * up});
        }
        // The mice walk from the flag before to this screen's flag.
        const int from = c.kind == Kind::SecretFound ? bonus - 1 : std::max(c.flag - 1, 0);
        // Share of the walk done. With six flags, going from flag 1 at -2.16 to flag 2 at -0.72, a
        // value of 0.5 puts the pair at -1.44. On flag 0 the start is clamped to 0 too, so the
        // mice stay in place.
        const float t = manager->MiceWalk();
        const float x = FlagX(from) + (FlagX(c.flag) - FlagX(from)) * t;
        // The absolute value keeps the hop above the ground, and it ends once the walk reaches 1.
        // The second mouse gets 0.08 minus the hop, so one rises while the other comes down.
        const float hop = t < 1.0f ? 0.08f * std::fabs(std::sin(_time * 12.0f)) : 0.0f;
        mice[0]->GetTransform().SetLocalPosition({x - 0.25f, kFlagRowY - 0.2f + hop});
        mice[1]->GetTransform().SetLocalPosition({x + 0.25f, kFlagRowY - 0.2f + 0.08f - hop});
    }

    void Victory()
    {
        SetText(victoryText, RoomText("L1R_CAT_MOUSE_VICTORY"));
        // Swings between 0.88 and 1.12 of full size, about once a second.
        const float pulse = 1.0f + 0.12f * std::sin(_time * 6.0f);
        victoryText->GetGameObject().GetTransform().SetLocalScale({pulse, pulse});
        for (std::size_t i = 0; i < stars.size(); ++i) {
            // Each star gets an equal share of the full circle, 30 degrees for twelve stars, and
            // all move on together, taking nearly 8 seconds per round.
            const float a = _time * 0.8f + static_cast<float>(i) * 6.2832f / static_cast<float>(stars.size());
            // The stars hang directly under the victory screen, not under the centred banner, so
            // the glass centre is added here.
            stars[i]->GetTransform().SetLocalPosition({kGlassCentre.x + 3.4f * std::cos(a), kGlassCentre.y + 2.0f * std::sin(a)});
            stars[i]->GetTransform().SetLocalRotation(_time * 90.0f + static_cast<float>(i) * 20.0f);
        }
    }

    float _time = 0.0f;
    // Starts at -1 so that a first count of 0 already differs and the stripes get colours the
    // first time they are shown.
    int _stripesShown = -1;
    std::mt19937 _random{std::random_device{}()};
};

// Ten corners 36 degrees apart, starting straight up at half pi. Even ones lie at r and odd ones
// at 0.45 r, which makes five points.
std::vector<Vec2> Star(float r)
{
    std::vector<Vec2> points;
    for (int i = 0; i < 10; ++i) {
        const float a = 1.5708f + static_cast<float>(i) * 3.14159f / 5.0f;
        const float k = i % 2 == 0 ? r : r * 0.45f;
        points.push_back({k * std::cos(a), k * std::sin(a)});
    }
    return points;
}

// Builds a sequence holding a single sound and returns it without playing it; Screens ties it to
// one of the manager's feedbacks.
Effects::EffectSequence& Sting(GameObject& fx, std::string name, std::string clip)
{
    auto& sequence = Child(fx, std::move(name)).AddComponent<Effects::EffectSequence>();
    sequence.Add<Effects::SoundEffect>().SetClip(std::move(clip));
    return sequence;
}

} // namespace

// Builds all five screens once; ScreensView then only switches and animates them. The view keeps a
// plain pointer to the manager, so the manager must outlive it.
void Screens(GameObject& game, CM::Manager& manager)
{
    auto& root = Child(game, "Screens");
    // The view sits on the root, not on one of the screens, so switching a screen off leaves the
    // object that does the switching alone.
    auto& view = root.AddComponent<ScreensView>();
    view.manager = &manager;
    const Vec2 c = kGlassCentre;

    auto& start = Child(root, "StartScreen", {}, false);
    Rect(start, "Frame", c, kGlassSize, Colours::StartFrame, kScreen);
    // 0.8 smaller than the frame and drawn above it, which leaves a border 0.4 wide on each side.
    Rect(start, "Back", c, {kGlassSize.x - 0.8f, kGlassSize.y - 0.8f}, Colours::StartBack, kScreen + 1);
    view.title = &ScreenText(start, "Title", {c.x, c.y + 1.2f}, 0.5f);
    view.pressKey = &ScreenText(start, "PressKey", {c.x, c.y - 1.0f}, 0.32f);
    SideMouse(start, "Mouse", {c.x, c.y + 0.1f}, 1.2f);
    view.start = &start;

    auto& loading = Child(root, "Loading", {}, false);
    constexpr int kStripes = 14;
    // Equal bands from the top edge down, each placed by its middle (hence the 0.5), together
    // covering the whole glass. They keep the dark back colour until Stripes first recolours them.
    for (int i = 0; i < kStripes; ++i) {
        const float h = kGlassSize.y / kStripes;
        view.stripes.push_back(&Rect(loading, "Stripe" + std::to_string(i),
                                     {c.x, c.y + kGlassSize.y / 2 - h * (static_cast<float>(i) + 0.5f)}, {kGlassSize.x, h},
                                     Colours::Back, kScreen + 1));
    }
    // A plate between the stripes and the text, so the label stays readable whatever colours come
    // up.
    Rect(loading, "Label", c, {3.4f, 0.7f}, Colours::Back, kScreen + 2);
    view.loadingText = &ScreenText(loading, "Text", c, 0.34f);
    view.loading = &loading;

    auto& menu = Child(root, "Menu", {}, false);
    Rect(menu, "Back", c, kGlassSize, Colours::Back, kScreen);
    view.menuTitle = &ScreenText(menu, "Title", {c.x, c.y + 1.6f}, 0.5f);
    view.menuPlay = &ScreenText(menu, "Play", {c.x, c.y - 1.4f}, 0.32f);
    SideMouse(menu, "Lefty", {c.x - 0.7f, c.y}, 1.0f);
    SideMouse(menu, "Righty", {c.x + 0.7f, c.y}, 1.0f);
    view.menu = &menu;

    auto& cleared = Child(root, "LevelCleared", {}, false);
    Rect(cleared, "Back", c, kGlassSize, Colours::Back, kScreen);
    view.header = &ScreenText(cleared, "Header", {c.x, c.y + 2.0f}, 0.42f);
    view.secret = &ScreenText(cleared, "Secret", {c.x, c.y + 1.2f}, 0.34f);
    Rect(cleared, "Ground", {c.x, kFlagRowY - 0.45f}, {kGlassSize.x - 0.4f, 0.06f}, Colours::FlagDown, kScreen + 1);
    // Counted once, here, while Cleared asks for Flags() again on every update; the number must
    // not change after the screens are built.
    const int flags = manager.Flags() + 1; // the bonus flag last
    for (int i = 0; i < flags; ++i) {
        const bool bonus = i == flags - 1;
        // The same spacing as ScreensView::FlagX, which steers the mice. Change both together, or
        // the mice will stop beside the poles.
        const float x = -3.6f + 7.2f * static_cast<float>(i) / static_cast<float>(flags - 1);
        auto& pole = Child(cleared, bonus ? "BonusFlag" : "Flag" + std::to_string(i), {x, kFlagRowY - 0.45f});
        // Raised by half its length so that the pole's object has its origin at the foot, on the
        // ground line. The cloth's height is measured from there.
        Rect(pole, "Pole", {0, kPole / 2}, {0.05f, kPole}, Colours::Pole, kScreen + 2);
        auto& cloth = Child(pole, "Cloth");
        Polygon(cloth, "Shape", {{-0.26f, 0.2f}, {0.3f, 0.0f}, {-0.26f, -0.2f}}, bonus ? Colours::BonusFlag : Colours::Flag,
                kScreen + 3);
        // Both lists grow together, so an index means the same flag in each and back() is the
        // bonus flag.
        view.flags.push_back(&cloth);
        view.flagPoles.push_back(&pole);
    }
    // Created without a position, as Cleared places both on every update.
    view.mice = {&SideMouse(cleared, "Lefty", {}, 0.8f), &SideMouse(cleared, "Righty", {}, 0.8f)};
    view.cleared = &cleared;

    auto& victory = Child(root, "Victory", {}, false);
    Rect(victory, "Back", c, kGlassSize, Colours::Back, kScreen);
    // Holds the text at the glass centre, so the pulse in Victory scales it about that point.
    auto& text = Child(victory, "Banner", c);
    view.victoryText = &ScreenText(text, "Text", {}, 0.5f);
    static constexpr std::array<Render::Color, 4> kStarColours{
        {{0.95f, 0.82f, 0.3f, 1}, {0.95f, 0.45f, 0.45f, 1}, {0.4f, 0.75f, 0.95f, 1}, {0.7f, 1.0f, 0.75f, 1}}};
    // Four colours taken in turn, so each is used for three of the twelve stars. Victory sets
    // their positions.
    for (int i = 0; i < 12; ++i) {
        auto& star = Child(victory, "Star" + std::to_string(i));
        Polygon(star, "Shape", Star(0.3f), kStarColours[static_cast<std::size_t>(i) % kStarColours.size()], kScreen + 2);
        view.stars.push_back(&star);
    }
    view.victory = &victory;

    // The sounds: sox-made clips of content/level1/sounds.
    auto& fx = Child(root, "Feedbacks");
    auto& error = Sting(fx, "Error", "cat_mouse_error");
    auto& fanfare = Sting(fx, "Victory", "cat_mouse_victory");
    auto& bonus = Sting(fx, "SecretCleared", "cat_mouse_bonus");
    // The manager keeps these callbacks and may still call them when the sound objects are gone.
    // The handle then gives null and nothing plays, where a captured reference would dangle.
    manager._errorFeedback = [h = Core::Handle<Effects::EffectSequence>(&error)] {
        if (auto* s = h.Get()) s->Play();
    };
    manager._victoryFeedback = [h = Core::Handle<Effects::EffectSequence>(&fanfare)] {
        if (auto* s = h.Get()) s->Play();
    };
    manager._secretClearedFeedback = [h = Core::Handle<Effects::EffectSequence>(&bonus)] {
        if (auto* s = h.Get()) s->Play();
    };
}

// Passes both the press and the release of each key to the manager, which therefore knows how long
// a key is held.
void Pad(GameObject& panel, CM::Manager& manager)
{
    auto& pad = Child(panel, "Pad");
    struct KeyPlace {
        CM::PadKey key;
        Vec2 at;
    };
    // The cross at the left of the screen, the action keys at its right.
    // Between the glass (4.4 from the middle) and the panel's edge (6.4).
    const KeyPlace places[] = {{CM::PadKey::Up, {-5.42f, 1.2f}},    {CM::PadKey::Down, {-5.42f, -0.2f}},
                               {CM::PadKey::Left, {-6.12f, 0.5f}},  {CM::PadKey::Right, {-4.72f, 0.5f}},
                               {CM::PadKey::A, {5.05f, 1.2f}},      {CM::PadKey::B, {5.8f, 0.6f}},
                               {CM::PadKey::Start, {5.05f, -0.6f}}, {CM::PadKey::Reset, {5.8f, -0.6f}}};
    for (const auto& [key, at] : places) {
        auto& button = Child(pad, std::string(CM::ToName(key)), at);
        // The cap has the same size as the button's area below; change both together so that what
        // is seen is what can be pressed.
        Rect(button, "Cap", {}, {0.62f, 0.62f}, Colours::Key, 4);
        Glyph(button, key, 0.55f, Colours::KeyLabel, 5);
        auto& actions = Button(button, {0.62f, 0.62f});
        // Handle and key are captured by value, because the callback outlives this loop and the
        // local table of places.
        actions.onDown = [m = Core::Handle<CM::Manager>(&manager), key] {
            if (auto* manager = m.Get()) manager->PressKey(key);
        };
        actions.onUp = [m = Core::Handle<CM::Manager>(&manager), key] {
            if (auto* manager = m.Get()) manager->ReleaseKey(key);
        };
    }
}

// The paper grows with the code: 0.42 per key plus a margin of 0.15 at each end, all times scale.
// An empty code gives a blank strip 0.3 wide.
GameObject& CodeNote(GameObject& parent, Vec2 at, float scale, const std::vector<CM::PadKey>& code)
{
    auto& note = Child(parent, "CodeNote", at);
    const float step = 0.42f * scale;
    const float width = step * static_cast<float>(code.size()) + 0.3f * scale;
    Rect(note, "Paper", {}, {width, 0.62f * scale}, Colours::Note, 6);
    for (std::size_t i = 0; i < code.size(); ++i) {
        // Centres each key in its own step. Four keys at scale 1 make the paper 1.98 wide and put
        // the keys at -0.63, -0.21, 0.21 and 0.63.
        auto& key = Child(note, "Key" + std::to_string(i), {-width / 2 + 0.15f * scale + step * (static_cast<float>(i) + 0.5f), 0});
        Glyph(key, code[i], 0.42f * scale, Colours::Ink, 7);
    }
    return note;
}

} // namespace Brindlecove::Content::Level1::CatMouseParts
