// SPDX-License-Identifier: MIT
#include "content/cutscenes/panel_art.hpp"

#include <string>

#include "engine/core/game_object.hpp"
#include "engine/render/color.hpp"
#include "engine/render/shape_renderer.hpp"

namespace Brindlecove::Content {

namespace {

using Render::Color;
using Render::ColorFromBytes;
using Render::ShapeKind;
using Render::ShapeRenderer;

// Draws the still picture of a cutscene panel out of flat shapes. DrawPanelArt picks a case by
// PanelArt, and each call on its Canvas makes one child object with a ShapeRenderer under the
// images object and notes it in a list. That list is the result, so the order of calls in a case
// is the order of the fade-in, while the separate order argument decides what covers what.
// Coordinates are world units from the panel's centre, so x runs from -8 to 8 and y from -4.5 to
// 4.5.
struct Palette {
    Color sky, ground, wall, ink, oldDog, ally, warm;
};

// The values fill the fields by position: sky, ground, wall, ink, oldDog, ally, warm. A field
// added in the middle would shift the later colours in all three palettes without a compile error.
const Palette Night{ColorFromBytes(22, 28, 44), ColorFromBytes(30, 34, 40), ColorFromBytes(58, 54, 62),
                    ColorFromBytes(12, 12, 16), ColorFromBytes(120, 84, 52), ColorFromBytes(64, 112, 168),
                    ColorFromBytes(236, 188, 96)};
const Palette Stone{ColorFromBytes(48, 44, 50), ColorFromBytes(36, 32, 36), ColorFromBytes(88, 80, 84),
                    ColorFromBytes(16, 14, 16), ColorFromBytes(132, 92, 58), ColorFromBytes(70, 122, 178),
                    ColorFromBytes(244, 200, 110)};
const Palette Morning{ColorFromBytes(236, 178, 128), ColorFromBytes(70, 78, 86), ColorFromBytes(120, 112, 120),
                      ColorFromBytes(30, 28, 32), ColorFromBytes(140, 98, 60), ColorFromBytes(78, 132, 190),
                      ColorFromBytes(255, 228, 150)};

// Keeps a reference to the images object and plain pointers to the shapes. It owns neither: the
// shapes belong to the child objects, so a Canvas is meant to live no longer than one drawing
// call.
class Canvas {
public:
    explicit Canvas(Core::GameObject& images) : _images(images) {}

    ShapeRenderer& Box(Core::Vec2 at, Core::Vec2 size, Color color, int order = 0)
    {
        return Add(ShapeKind::Rectangle, at, size, color, order);
    }
    ShapeRenderer& Ellipse(Core::Vec2 at, Core::Vec2 size, Color color, int order = 0)
    {
        return Add(ShapeKind::Ellipse, at, size, color, order);
    }
    // The points are offsets from `at`, not panel coordinates. The outline comes from them, so the
    // size passed on is just 1 by 1.
    ShapeRenderer& Polygon(Core::Vec2 at, std::vector<Core::Vec2> points, Color color, int order = 0)
    {
        ShapeRenderer& shape = Add(ShapeKind::Polygon, at, {1.0f, 1.0f}, color, order);
        shape.points = std::move(points);
        return shape;
    }
    // A detective seen from behind: coat, head, and OldDog's hat.
    void Figure(Core::Vec2 feet, bool oldDog, const Palette& p, float scale = 1.0f)
    {
        // The parts are placed as fractions of this height, so one scale changes the whole figure.
        // At scale 1 OldDog is 2.6 high: the coat ends at 0.72 of that, 1.87 above the feet, and
        // the head is centred at 2.18.
        const float h = (oldDog ? 2.6f : 2.3f) * scale;
        const Color coat = oldDog ? p.oldDog : p.ally;
        // The coat's lower edge lies at local y 0, so `feet` is the bottom middle of the figure
        // and a larger scale grows it upwards from the ground.
        Polygon(feet, {{-0.55f * scale, 0.0f}, {0.55f * scale, 0.0f}, {0.38f * scale, h * 0.72f},
                       {-0.38f * scale, h * 0.72f}},
                coat, 5);
        Ellipse({feet.x, feet.y + h * 0.84f}, {0.5f * scale, 0.56f * scale}, ColorFromBytes(214, 176, 142), 6);
        if (oldDog) {
            Box({feet.x, feet.y + h * 1.02f}, {0.95f * scale, 0.1f * scale}, p.ink, 7);
            Box({feet.x, feet.y + h * 1.1f}, {0.55f * scale, 0.26f * scale}, p.ink, 7);
        } else {
            // Hair takes the hat's place at the same order, above the head. It is wider than the
            // head and centred a little higher, so the face colour shows only below it.
            Ellipse({feet.x, feet.y + h * 0.9f}, {0.6f * scale, 0.34f * scale}, ColorFromBytes(60, 40, 30), 7);
        }
    }
    void Bars(Core::Vec2 centre, Core::Vec2 size, const Palette& p)
    {
        Box(centre, size, p.sky, 2);
        // Five bars stand a fifth of the width apart. For a width of 2.2 they are at -0.88, -0.44,
        // 0, 0.44 and 0.88 from the centre, so the outer ones stay inside the opening.
        for (int i = -2; i <= 2; ++i)
            Box({centre.x + i * size.x / 5.0f, centre.y}, {0.08f, size.y}, p.ink, 3);
    }
    void Lock(Core::Vec2 at, bool open, const Palette& p)
    {
        // The shackle lies one order below the body, which hides its lower part and leaves an
        // arch. An open lock differs in colour only; its shape stays the same.
        Ellipse({at.x, at.y + 0.3f}, {0.6f, 0.7f}, open ? p.warm : p.ink, 4);
        Box(at, {0.8f, 0.6f}, open ? p.warm : ColorFromBytes(150, 140, 120), 5);
    }
    // Gives a reference that can be changed, so that DrawPanelArt can move the list out once the
    // drawing is done.
    std::vector<Render::RendererComponent*>& Pieces() { return _pieces; }

private:
    ShapeRenderer& Add(ShapeKind kind, Core::Vec2 at, Core::Vec2 size, Color color, int order)
    {
        // The running count gives each piece of one canvas its own name: Piece0, Piece1 and so on,
        // which is also its place in the list.
        auto& object = _images.CreateChild("Piece" + std::to_string(_pieces.size()));
        object.GetTransform().SetLocalPosition(at);
        auto& shape = object.AddComponent<ShapeRenderer>();
        shape.shape = kind;
        shape.size = size;
        shape.SetColor(color);
        shape.sortingLayer = PanelSortingLayer;
        shape.sortingOrder = order;
        // Appending at creation keeps the list in call order, whatever sorting order the piece
        // has.
        _pieces.push_back(&shape);
        return shape;
    }

    Core::GameObject& _images;
    std::vector<Render::RendererComponent*> _pieces;
};

// Adds two pieces, sky and then ground, so it must come first in a case for them to fade in first.
// The ground is centred at -3.4 and 2.2 high, so it covers -4.5 to -2.3 and figures with feet at
// -2.9 stand on it.
void Backdrop(Canvas& c, const Palette& p)
{
    c.Box({0.0f, 0.0f}, {PanelWidth, PanelHeight}, p.sky);
    c.Box({0.0f, -3.4f}, {PanelWidth, 2.2f}, p.ground, 1);
}

} // namespace

std::vector<Render::RendererComponent*> DrawPanelArt(Core::GameObject& images, PanelArt art)
{
    Canvas c(images);
    // There is no default case: a value without a case of its own would give an empty list. A new
    // PanelArt needs a case here.
    switch (art) {
    case PanelArt::Harbour:
        Backdrop(c, Night);
        c.Box({-4.0f, 0.2f}, {6.0f, 5.0f}, Night.wall, 1);
        // The roof's base sits on the top of the wall, at 0.2 + 2.5 = 2.7, and reaches 0.3 past it
        // on each side.
        c.Polygon({-4.0f, 2.7f}, {{-3.3f, 0.0f}, {3.3f, 0.0f}, {0.0f, 1.4f}}, Night.ink, 2);
        c.Box({-4.0f, -1.3f}, {1.2f, 2.0f}, Night.warm, 2);
        // Nine thin strokes from x -7.0 to 6.6, their heights cycling through 3.2, 2.3 and 1.4.
        // Order 8 puts them in front of the figures, whose parts end at 7, although they fade in
        // earlier.
        for (int i = 0; i < 9; ++i)
            c.Box({-7.0f + i * 1.7f, 3.2f - (i % 3) * 0.9f}, {0.04f, 0.7f}, ColorFromBytes(120, 140, 170), 8);
        c.Figure({1.6f, -2.9f}, true, Night);
        c.Figure({3.0f, -2.9f}, false, Night);
        break;
    case PanelArt::Darkness:
        // No Backdrop here: a single near-black piece fills the panel, so there is no ground
        // strip.
        c.Box({0.0f, 0.0f}, {PanelWidth, PanelHeight}, ColorFromBytes(8, 8, 10));
        for (int i = 0; i < 5; ++i)
            c.Ellipse({-5.0f + i * 2.5f, -1.0f + (i % 2) * 1.5f}, {2.4f, 1.2f}, ColorFromBytes(70, 86, 70), 2);
        c.Box({0.0f, 3.2f}, {0.3f, 0.3f}, Stone.warm, 3);
        break;
    case PanelArt::Cells:
        Backdrop(c, Stone);
        c.Box({0.0f, 0.2f}, {0.6f, 7.0f}, Stone.ink, 2);
        // The opening takes the Night palette inside a Stone room, so the sky behind the bars is
        // night blue instead of the room's grey.
        c.Bars({0.0f, 1.4f}, {2.2f, 1.6f}, Night);
        c.Figure({-3.5f, -2.9f}, true, Stone);
        c.Figure({3.5f, -2.9f}, false, Stone);
        break;
    case PanelArt::Radios:
        Backdrop(c, Stone);
        c.Box({-3.0f, -0.8f}, {2.6f, 1.6f}, ColorFromBytes(70, 80, 60), 3);
        c.Box({3.0f, -0.8f}, {2.6f, 1.6f}, ColorFromBytes(70, 80, 60), 3);
        c.Box({-3.0f, -0.6f}, {1.4f, 0.5f}, Stone.warm, 4);
        c.Box({3.0f, -0.6f}, {1.4f, 0.5f}, Stone.warm, 4);
        c.Box({-2.2f, 0.6f}, {0.06f, 1.4f}, Stone.ink, 4);
        c.Box({3.8f, 0.6f}, {0.06f, 1.4f}, Stone.ink, 4);
        break;
    case PanelArt::OpenDoors:
        Backdrop(c, Stone);
        c.Box({-3.5f, -0.6f}, {2.2f, 4.2f}, Stone.warm, 2);
        c.Box({3.5f, -0.6f}, {2.2f, 4.2f}, Stone.warm, 2);
        // A door leaf standing open: it starts at the doorway's lower left corner (-3.5 - 1.1,
        // -0.6 - 2.1) and has its full height of 4.2. The far edge is raised by 0.4 to suggest
        // depth. The other leaf is built the same way, so moving a doorway means moving its leaf
        // too.
        c.Polygon({-4.6f, -2.7f}, {{0.0f, 0.0f}, {0.7f, 0.4f}, {0.7f, 4.6f}, {0.0f, 4.2f}}, Stone.wall, 3);
        c.Polygon({2.4f, -2.7f}, {{0.0f, 0.0f}, {0.7f, 0.4f}, {0.7f, 4.6f}, {0.0f, 4.2f}}, Stone.wall, 3);
        c.Figure({-3.5f, -2.9f}, true, Stone, 0.8f);
        c.Figure({3.5f, -2.9f}, false, Stone, 0.8f);
        break;
    case PanelArt::Hall:
        Backdrop(c, Stone);
        c.Box({0.0f, 0.0f}, {0.5f, 6.0f}, ColorFromBytes(110, 70, 56), 2);
        c.Box({0.0f, 0.8f}, {0.5f, 2.2f}, ColorFromBytes(150, 190, 210), 3);
        c.Figure({-2.5f, -2.9f}, true, Stone, 0.9f);
        c.Figure({2.5f, -2.9f}, false, Stone, 0.9f);
        break;
    case PanelArt::ThreeLocks:
        Backdrop(c, Stone);
        c.Box({0.0f, -0.2f}, {4.0f, 5.6f}, ColorFromBytes(96, 70, 48), 2);
        // Locks at x -1.2, 0 and 1.2; each is 0.8 wide, which leaves gaps of 0.4.
        for (int i = -1; i <= 1; ++i)
            c.Lock({i * 1.2f, 0.4f}, false, Stone);
        break;
    case PanelArt::OpenVault:
        Backdrop(c, Stone);
        c.Box({0.0f, -0.2f}, {4.0f, 5.6f}, ColorFromBytes(20, 18, 20), 2);
        // The leaf hangs on the right edge of the dark opening, at x 2.0, and starts at its lower
        // edge, -0.2 - 2.8 = -3.0.
        c.Polygon({2.0f, -3.0f}, {{0.0f, 0.0f}, {1.6f, 0.6f}, {1.6f, 5.8f}, {0.0f, 5.6f}}, ColorFromBytes(96, 70, 48), 3);
        for (int i = -1; i <= 1; ++i)
            c.Lock({-5.0f + i * 1.2f, 2.6f}, true, Stone);
        c.Figure({-0.6f, -2.9f}, true, Stone, 0.8f);
        c.Figure({0.6f, -2.9f}, false, Stone, 0.8f);
        break;
    case PanelArt::Machine:
        Backdrop(c, Night);
        c.Ellipse({0.0f, 0.6f}, {4.6f, 4.6f}, Night.wall, 2);
        c.Polygon({0.0f, 0.6f}, {{0.0f, 1.8f}, {-1.6f, -1.0f}, {1.6f, -1.0f}}, ColorFromBytes(200, 90, 70), 3);
        c.Box({-3.6f, 0.6f}, {1.2f, 1.2f}, ColorFromBytes(90, 170, 110), 3);
        c.Ellipse({3.6f, 0.6f}, {1.3f, 1.3f}, ColorFromBytes(90, 130, 200), 3);
        c.Figure({-5.5f, -2.9f}, true, Night, 0.8f);
        c.Figure({5.5f, -2.9f}, false, Night, 0.8f);
        break;
    case PanelArt::DoorShut:
        Backdrop(c, Night);
        c.Box({0.0f, -0.2f}, {4.4f, 5.8f}, ColorFromBytes(80, 60, 44), 2);
        c.Box({0.0f, -0.2f}, {0.15f, 5.8f}, Night.ink, 3);
        // Six short strokes left of the door, from y 2.0 down to -2.0, stepping between x -2.8 and
        // -3.2.
        for (int i = 0; i < 6; ++i)
            c.Box({-2.8f - (i % 2) * 0.4f, 2.0f - i * 0.8f}, {0.7f, 0.06f}, Night.warm, 4);
        break;
    case PanelArt::Smoke:
        Backdrop(c, Night);
        // The puffs are 3 wide but only 2 apart, so neighbours overlap into one bank. The alpha is
        // set through the returned reference, after Add has given the piece its colour.
        for (int i = 0; i < 7; ++i)
            c.Ellipse({-6.0f + i * 2.0f, 2.6f - (i % 3) * 0.6f}, {3.0f, 1.6f}, ColorFromBytes(150, 150, 156), 4)
                .SetAlpha(0.7f);
        c.Figure({-1.2f, -2.9f}, true, Night, 0.9f);
        c.Figure({1.2f, -2.9f}, false, Night, 0.9f);
        break;
    case PanelArt::Voices:
        c.Box({0.0f, 0.0f}, {PanelWidth, PanelHeight}, ColorFromBytes(14, 14, 18));
        c.Ellipse({-2.6f, 0.8f}, {3.6f, 2.0f}, Night.warm, 2);
        c.Ellipse({2.6f, -0.6f}, {3.0f, 1.8f}, ColorFromBytes(170, 200, 240), 2);
        break;
    case PanelArt::Light:
        Backdrop(c, Night);
        c.Ellipse({0.0f, 1.2f}, {5.0f, 5.0f}, Morning.warm, 2);
        c.Ellipse({0.0f, 1.2f}, {2.6f, 2.6f}, ColorFromBytes(255, 250, 230), 3);
        c.Figure({-2.0f, -2.9f}, true, Night);
        c.Figure({2.0f, -2.9f}, false, Night);
        break;
    case PanelArt::Dawn:
        Backdrop(c, Morning);
        c.Ellipse({4.0f, -1.6f}, {3.0f, 3.0f}, Morning.warm, 1);
        // Order 2 lays the water over the ground and the lower part of the sun. Its top edge is at
        // -1.5 and the sun's centre at -1.6, so about half of the disc stays in view.
        c.Box({0.0f, -3.0f}, {PanelWidth, 3.0f}, ColorFromBytes(60, 90, 120), 2);
        c.Box({-5.0f, -0.4f}, {3.6f, 3.6f}, Morning.wall, 2);
        break;
    case PanelArt::Note:
        Backdrop(c, Morning);
        // Seven bars from x -3.3 to 3.3 at order 2, behind the note at order 3 and its lines at
        // order 4.
        for (int i = -3; i <= 3; ++i)
            c.Box({i * 1.1f, -0.2f}, {0.12f, 6.0f}, Morning.ink, 2);
        c.Box({0.2f, 0.6f}, {2.4f, 1.6f}, ColorFromBytes(244, 236, 214), 3);
        for (int i = 0; i < 3; ++i)
            c.Box({0.2f, 1.0f - i * 0.4f}, {1.8f, 0.07f}, Morning.ink, 4);
        break;
    case PanelArt::Partners:
        Backdrop(c, Morning);
        c.Ellipse({0.0f, -0.8f}, {6.0f, 6.0f}, Morning.warm, 1);
        c.Figure({-0.9f, -2.9f}, true, Morning, 1.2f);
        c.Figure({0.9f, -2.9f}, false, Morning, 1.2f);
        break;
    }
    // Pieces returns a reference, so without the move the list would be copied. The canvas is not
    // used again after this.
    return std::move(c.Pieces());
}

} // namespace Brindlecove::Content
