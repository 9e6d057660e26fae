// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/math.hpp"
#include "engine/input/pointer_events.hpp"

namespace Brindlecove::Effects {
class EffectSequence;
}
namespace Brindlecove::Render {
class CameraComponent;
class RendererComponent;
} // namespace Brindlecove::Render

namespace Brindlecove {

// A sprite the pointer drags about inside the visible area, in whole units,
// brought to the front of its siblings when picked up. Its rectangle is its
// object's local position (the anchored position, in the parent's space)
// with `rectSize` and `pivot`.
class DraggableSprite final : public Core::Component, public Input::IPointerHandler {
public:
    bool moveToFrontOnPointerDown = true;
    int startingSortingOrder = 1;
    std::vector<Core::Handle<Render::RendererComponent>> sortingOrderSpriteRenderers;
    Core::Vec2 rectSize{1, 1};
    Core::Vec2 pivot{0.5f, 0.5f};
    Core::Handle<Effects::EffectSequence> onPickUpFeedback;
    Core::Handle<Effects::EffectSequence> onPutDownFeedback;
    // Empty: the first camera of the scene, else the 1920x1080 reference view.
    Core::Handle<Render::CameraComponent> mainCamera;
    // Drags land on whole steps of 1/snapsPerUnit: reference pixels (100 per
    // world unit) for the menus, 1 for a layout made in pixels.
    float snapsPerUnit = 100.0f;

    Core::Vec2 viewportSize{};
    Core::Vec2 spriteSize{};
    Core::Vec2 spritePivotOffset{};
    Core::Vec2 offset{};

    void MoveToFront();
    void MoveToBack();
    void SetSortingOrder(int order);

    [[nodiscard]] Core::Vec2 AnchoredPosition() const noexcept;
    void SetAnchoredPosition(Core::Vec2 position) noexcept;

    void OnPointerDown(const Input::PointerEventData& data) override;
    void OnPointerUp(const Input::PointerEventData& data) override;
    void OnDrag(const Input::PointerEventData& data) override;
    [[nodiscard]] bool HandlesDrag() const noexcept override { return true; }

    // Recomputes the viewport and sprite sizes (every frame, and on demand).
    void Measure();

protected:
    void Start() override;
    void Update(float deltaTime) override;

private:
    [[nodiscard]] Core::Vec2 ParentLocalPoint(const Input::PointerEventData& data) const noexcept;
    [[nodiscard]] std::vector<DraggableSprite*> Siblings() const;
};

} // namespace Brindlecove
