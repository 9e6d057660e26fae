// SPDX-License-Identifier: MIT
#include "game/interaction/draw/draw_manager.hpp"

#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/render/shape_renderer.hpp"

namespace Brindlecove {

void DrawManager::OnPointerEnter(const Input::PointerEventData& data)
{
    canDraw = true;
    // Taken on entry too, so the next Update does not draw to a position from before the pointer
    // left.
    _pointer = {data.worldPosition.x, data.worldPosition.y};
}

// _held and touchPositions are kept: returning with the button still down continues the same
// stroke, joined by a straight segment.
void DrawManager::OnPointerExit(const Input::PointerEventData&) { canDraw = false; }

void DrawManager::OnPointerMove(const Input::PointerEventData& data)
{
    _pointer = {data.worldPosition.x, data.worldPosition.y};
}

void DrawManager::OnDrag(const Input::PointerEventData& data) { OnPointerMove(data); }

void DrawManager::OnPointerDown(const Input::PointerEventData& data)
{
    _pointer = {data.worldPosition.x, data.worldPosition.y};
    // Remembered until the next Update, so a press and release between two frames still begins a
    // stroke.
    _pressedThisFrame = true;
    _held = true;
}

void DrawManager::OnPointerUp(const Input::PointerEventData&) { _held = false; }

void DrawManager::Update(float)
{
    // The press is consumed before the canDraw test. One made off the surface is therefore dropped
    // instead of starting a stroke when the pointer enters later.
    const bool began = std::exchange(_pressedThisFrame, false);
    if (!canDraw) return;
    if (began) {
        BeginStroke(_pointer);
    } else if (_held) {
        ExtendStroke(_pointer);
    }
}

void DrawManager::NewStroke()
{
    // Without a template no line is made, and the null pointers tell BeginStroke and ExtendStroke
    // to record points only.
    if (!lineTemplate) {
        currentLine = nullptr;
        lineRenderer = nullptr;
        return;
    }
    lineRenderer = &lineTemplate(GetGameObject());
    currentLine = &lineRenderer->GetGameObject();
    lineRenderer->startColor = LineColor;
    lineRenderer->endColor = LineColor;
    lineRenderer->width = StrokeWidth;
    // The points handed to the line are world positions.
    lineRenderer->useWorldSpace = true;
}

void DrawManager::BeginStroke(Core::Vec2 world)
{
    NewStroke();
    touchPositions.clear();
    // The start is stored twice so that a click without movement already has a line with two ends.
    touchPositions.push_back(world);
    touchPositions.push_back(world);
    if (lineRenderer != nullptr) lineRenderer->SetPositions({world, world});
}

void DrawManager::ExtendStroke(Core::Vec2 world)
{
    // Nothing to extend until BeginStroke has run once.
    if (touchPositions.empty()) return;
    const Core::Vec2 last = touchPositions.back();
    // Measured from the last point kept, so slow movement adds up until it counts. From (0, 0), a
    // move to (0.03, 0.04) is 0.05 away and skipped, while (0.3, 0.4) is 0.5 away and added.
    if (std::hypot(world.x - last.x, world.y - last.y) <= kMinPointDistance) return;
    // The stroke went away under the pen (an undo while drawing): a new one carries on.
    if (currentLine == nullptr || currentLine->IsPendingDestroy()) NewStroke();
    // NewStroke does not clear touchPositions, so after an undo in mid-stroke it still holds the
    // points of the removed line.
    touchPositions.push_back(world);
    if (lineRenderer != nullptr) lineRenderer->points.push_back(world);
}

Core::GameObject* DrawManager::NewestStroke() const noexcept
{
    // Children are in creation order, so the search runs from the back; null means no stroke is
    // left to undo.
    const auto children = GetGameObject().Children();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (!(*it)->IsPendingDestroy()) return it->get();
    return nullptr;
}

std::size_t DrawManager::StrokeCount() const noexcept
{
    std::size_t n = 0;
    for (const auto& child : GetGameObject().Children()) n += child->IsPendingDestroy() ? 0 : 1;
    return n;
}

void DrawManager::Undo()
{
    // Destruction lands at the end of the frame; pending strokes are skipped
    // so two undos in one frame take two strokes.
    if (auto* newest = NewestStroke()) {
        // Letting go of the line under the pen makes ExtendStroke start a new one instead of
        // adding points to a stroke about to vanish.
        if (newest == currentLine) {
            currentLine = nullptr;
            lineRenderer = nullptr;
        }
        newest->Destroy();
    }
}

void DrawManager::Clear()
{
    for (const auto& child : GetGameObject().Children())
        if (!child->IsPendingDestroy()) child->Destroy();
    // Strokes are only marked for destruction above, so the pointers must go now. A pen still held
    // down carries on in a new stroke.
    currentLine = nullptr;
    lineRenderer = nullptr;
}

} // namespace Brindlecove
