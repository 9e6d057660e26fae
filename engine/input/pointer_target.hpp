// SPDX-License-Identifier: MIT
#pragma once

#include "engine/core/component.hpp"
#include "engine/input/pointer_events.hpp"

#include <vector>

namespace Brindlecove::Input {

// Makes its object pointer-sensitive: while active it is a target of the
// engine's PointerDispatcher, and every event that reaches it is handed to
// each active component of the object that implements IPointerHandler.
//
// The hit shape is in the object's local space: world units, or screen
// pixels for a target whose transform is laid out on the screen.
class PointerTarget final : public Core::Component, public IPointerTarget {
public:
    enum class Shape : std::uint8_t { Rectangle, Circle, Polygon };
    enum class Space : std::uint8_t { World, Screen };

    PointerLayer layer = PointerLayer::World;  // Interface targets are hit before any World one
    Space space = Space::World;
    int sortingLayer = 0;
    int sortingOrder = 0;
    Shape shape = Shape::Rectangle;
    Vector2 size{1.0f, 1.0f};    // rectangle
    Vector2 pivot{0.5f, 0.5f};   // rectangle: the point of it at the origin (0,0 = min corner)
    float radius = 0.5f;         // circle
    Vector2 offset{};            // shifts the rectangle or the circle's centre
    std::vector<Vector2> points; // polygon (any simple polygon, even-odd rule)
    bool acceptsDrag = false;    // drags start also without a handler that asks for them

    [[nodiscard]] PointerLayer GetPointerLayer() const noexcept override { return layer; }
    [[nodiscard]] int GetPointerSortingLayer() const noexcept override { return sortingLayer; }
    [[nodiscard]] int GetPointerSortingOrder() const noexcept override { return sortingOrder; }
    [[nodiscard]] bool HitTest(Vector2 screen, Vector2 world) const noexcept override;
    // The shape test alone, for a point in the object's local space.
    [[nodiscard]] bool ContainsLocal(Vector2 local) const noexcept;
    [[nodiscard]] bool AcceptsDrag() const noexcept override;

    void OnPointerEnter(const PointerEventData& data) override;
    void OnPointerExit(const PointerEventData& data) override;
    void OnPointerMove(const PointerEventData& data) override;
    void OnPointerDown(const PointerEventData& data) override;
    void OnPointerUp(const PointerEventData& data) override;
    void OnPointerClick(const PointerEventData& data) override;
    void OnBeginDrag(const PointerEventData& data) override;
    void OnDrag(const PointerEventData& data) override;
    void OnEndDrag(const PointerEventData& data) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    template <class Fn>
    void Forward(Fn fn);

    PointerDispatcher::TargetId _id = 0;
};

} // namespace Brindlecove::Input
