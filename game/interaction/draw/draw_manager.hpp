// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/input/pointer_events.hpp"
#include "engine/render/color.hpp"

namespace Brindlecove::Render {
class LineRenderer;
}

namespace Brindlecove {

// The surface players scribble on over the current view: freehand strokes,
// undo of the newest, wipe of all. Local to the device. Strokes are child
// objects of the surface in creation order, the newest last.
class DrawManager final : public Core::Component, public Input::IPointerHandler {
public:
    // Points closer than this to the stroke's last point add nothing.
    static constexpr float kMinPointDistance = 0.1f;

    // Makes one stroke object (with its line renderer) as the last child of the surface.
    std::function<Render::LineRenderer&(Core::GameObject& surface)> lineTemplate;
    Render::Color LineColor{0.1f, 0.1f, 0.1f, 1.0f};
    float StrokeWidth = 0.4f;
    Core::GameObject* currentLine = nullptr;
    Render::LineRenderer* lineRenderer = nullptr;
    std::vector<Core::Vec2> touchPositions;
    // The pointer is over the surface.
    bool canDraw = false;

    void Undo();
    void Clear();
    // Strokes that are not already on their way out.
    [[nodiscard]] std::size_t StrokeCount() const noexcept;

    // The per-frame steps, also driven directly by tools and tests.
    void BeginStroke(Core::Vec2 world);
    void ExtendStroke(Core::Vec2 world);

    void OnPointerEnter(const Input::PointerEventData& data) override;
    void OnPointerExit(const Input::PointerEventData& data) override;
    void OnPointerMove(const Input::PointerEventData& data) override;
    void OnPointerDown(const Input::PointerEventData& data) override;
    void OnPointerUp(const Input::PointerEventData& data) override;
    void OnDrag(const Input::PointerEventData& data) override;
    [[nodiscard]] bool HandlesDrag() const noexcept override { return true; }

protected:
    void Update(float deltaTime) override;

private:
    [[nodiscard]] Core::GameObject* NewestStroke() const noexcept;
    void NewStroke();

    Core::Vec2 _pointer{};
    bool _pressedThisFrame = false;
    bool _held = false;
};

} // namespace Brindlecove
