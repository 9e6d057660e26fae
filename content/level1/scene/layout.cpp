// SPDX-License-Identifier: MIT
#include "content/level1/scene/layout.hpp"

#include "engine/core/game_object.hpp"
#include "engine/effects/effect_sequence.hpp"
#include "engine/effects/standard_effects.hpp"
#include "engine/input/pointer_target.hpp"
#include "engine/render/shape_renderer.hpp"
#include "engine/render/text_renderer.hpp"
#include "game/interaction/pointer/cursor_changer.hpp"
#include "game/interaction/pointer/press_look.hpp"

namespace Brindlecove::Content::Level1 {

// The position is local, so it is counted from the parent and moves with it. The other helpers
// here make their objects through this one.
Core::GameObject& Child(Core::GameObject& parent, std::string name, Core::Vec2 position, bool active)
{
    auto& o = parent.CreateChild(std::move(name), active);
    o.GetTransform().SetLocalPosition(position);
    return o;
}

namespace {
// The common part of the three shape helpers. It leaves kind and size to the caller.
Render::ShapeRenderer& Shape(Core::GameObject& parent, std::string name, Core::Vec2 position, Render::Color color,
                             int order)
{
    auto& shape = Child(parent, std::move(name), position).AddComponent<Render::ShapeRenderer>();
    shape.SetColor(color);
    shape.sortingOrder = order;
    return shape;
}
} // namespace

// Sets no kind, and so relies on a new ShapeRenderer being a rectangle.
Render::ShapeRenderer& Rect(Core::GameObject& parent, std::string name, Core::Vec2 position, Core::Vec2 size,
                            Render::Color color, int order)
{
    auto& shape = Shape(parent, std::move(name), position, color, order);
    shape.size = size;
    return shape;
}

Render::ShapeRenderer& Ellipse(Core::GameObject& parent, std::string name, Core::Vec2 position, Core::Vec2 size,
                               Render::Color color, int order)
{
    auto& shape = Shape(parent, std::move(name), position, color, order);
    shape.shape = Render::ShapeKind::Ellipse;
    shape.size = size;
    return shape;
}

// There is no position parameter: the object sits at the parent's origin, so the points are given
// in the parent's coordinates.
Render::ShapeRenderer& Polygon(Core::GameObject& parent, std::string name, std::vector<Core::Vec2> points,
                               Render::Color color, int order)
{
    auto& shape = Shape(parent, std::move(name), {}, color, order);
    shape.shape = Render::ShapeKind::Polygon;
    shape.points = std::move(points);
    return shape;
}

// As with Polygon, the points count from the parent's origin. Both end colours are set alike to
// give an even line.
Render::LineRenderer& Line(Core::GameObject& parent, std::string name, std::vector<Core::Vec2> points, float width,
                           Render::Color color, int order)
{
    auto& line = Child(parent, std::move(name)).AddComponent<Render::LineRenderer>();
    line.points = std::move(points);
    line.width = width;
    line.startColor = color;
    line.endColor = color;
    line.sortingOrder = order;
    return line;
}

// The text is centred on its position both ways. No box size is set, so callers that need one,
// such as the hints panel, set boxSize on the returned renderer.
Render::TextRenderer& Text(Core::GameObject& parent, std::string name, Core::Vec2 position, std::string markup,
                           float size, Render::Color color, int order)
{
    auto& text = Child(parent, std::move(name), position).AddComponent<Render::TextRenderer>();
    text.fontSize = size;
    text.horizontalAlignment = Render::HorizontalAlign::Center;
    text.verticalAlignment = Render::VerticalAlign::Middle;
    text.SetColor(color);
    text.sortingOrder = order;
    text.SetText(std::move(markup));
    return text;
}

void ClickableLook(Core::GameObject& object)
{
    auto& cursor = object.AddComponent<CursorChanger>();
    cursor.changeCursorOnPress = true;
    object.AddComponent<PressLook>();
}

// The target is sized before ClickableLook is called, which is the order that helper asks for. The
// returned actions start empty, and an unset one is skipped when its event comes. The target's
// sorting is left at its defaults, so a caller that needs another layer must set it.
PointerActions& Button(Core::GameObject& object, Core::Vec2 size)
{
    auto& target = object.AddComponent<Input::PointerTarget>();
    target.size = size;
    ClickableLook(object);
    return object.AddComponent<PointerActions>();
}

// Each call adds a new sequence to the owner, so callers here pass a fresh child for each one.
// Nothing runs until the sequence is played. The action must not be empty, since calling an empty
// std::function throws.
Effects::EffectSequence& EventSequence(Core::GameObject& owner, std::function<void()> action)
{
    auto& sequence = owner.AddComponent<Effects::EffectSequence>();
    auto& event = sequence.Add<Effects::EventEffect>();
    // The subscription is never removed here, so whatever the action refers to must live as long
    // as the sequence, or be held by a handle that is checked.
    event.onPlay.SubscribeForever([action = std::move(action)] { action(); });
    return sequence;
}

} // namespace Brindlecove::Content::Level1
