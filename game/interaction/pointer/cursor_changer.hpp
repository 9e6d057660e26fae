// SPDX-License-Identifier: MIT
#pragma once

#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/input/pointer_events.hpp"
#include "game/interaction/pointer/cursor_type.hpp"

namespace Brindlecove {

// Asks the cursor service for a shape while its object is hovered, pressed
// or dragged (the object needs a PointerTarget), and gives the shape back
// when the pointer leaves.
class CursorChanger final : public Core::Component, public Input::IPointerHandler {
public:
    bool changeCursorOnHover = true;
    CursorType changeToCursor = CursorType::Push;
    bool changeCursorOnDrag = false;
    CursorType changeToCursorOnDrag = CursorType::Grabbing;
    bool changeCursorOnPress = false;
    CursorType changeToCursorOnPress = CursorType::Pushing;

    bool isPressing = false;
    bool isDragging = false;
    bool isHovering = false;

    Core::Event<> onHoverStart;
    Core::Event<> onHoverEnd;

    void OnPointerEnter(const Input::PointerEventData& data) override;
    void OnPointerExit(const Input::PointerEventData& data) override;
    void OnPointerMove(const Input::PointerEventData& data) override;
    void OnPointerDown(const Input::PointerEventData& data) override;
    void OnPointerUp(const Input::PointerEventData& data) override;
    void OnBeginDrag(const Input::PointerEventData& data) override;
    void OnEndDrag(const Input::PointerEventData& data) override;
    [[nodiscard]] bool HandlesDrag() const noexcept override { return changeCursorOnDrag; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Ask(CursorType type) const;
    void GiveBack() const;
    // After a press or drag ends: the hover shape while still hovered, else default.
    void Renew() const;
};

} // namespace Brindlecove
