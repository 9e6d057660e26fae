// SPDX-License-Identifier: MIT
#include "game/interaction/pointer/cursor_changer.hpp"

#include "engine/core/game_object.hpp"
#include "game/interaction/pointer/cursor_controller.hpp"

namespace Brindlecove {

// Turns pointer events into cursor requests made under this object's instance id, and fires
// onHoverStart and onHoverEnd alongside them. The handlers keep the flags isHovering, isPressing
// and isDragging, which decide whether a shape is asked for or given back. Requests are not
// forced, so CursorController may refuse one while another object owns the shape.
void CursorChanger::Ask(CursorType type) const
{
    if (CursorController* controller = CursorController::Instance())
        controller->ChangeToCursor(type, ObjectInstanceId(GetGameObject()), false);
}

void CursorChanger::GiveBack() const
{
    if (CursorController* controller = CursorController::Instance())
        controller->ChangeToDefault(ObjectInstanceId(GetGameObject()), false);
}

void CursorChanger::Renew() const
{
    if (isHovering && changeCursorOnHover)
        Ask(changeToCursor);
    else
        GiveBack();
}

void CursorChanger::OnPointerEnter(const Input::PointerEventData&)
{
    if (!isDragging && changeCursorOnHover) {
        Ask(changeToCursor);
        onHoverStart.Invoke();
    }
    // Recorded even during a drag or with changeCursorOnHover off, because Renew and the release
    // handlers need to know whether the pointer is over the object.
    isHovering = true;
}

void CursorChanger::OnPointerExit(const Input::PointerEventData&)
{
    // Leaving during a press or drag keeps the shape; OnPointerUp or OnEndDrag settles it later.
    if (!isDragging && !isPressing) {
        GiveBack();
        onHoverEnd.Invoke();
    }
    isHovering = false;
}

void CursorChanger::OnPointerMove(const Input::PointerEventData&)
{
    if (isDragging)
        return;
    // Asking again on each move lets this object take the shape once another owner has given it
    // back.
    if (isPressing && changeCursorOnPress)
        Ask(changeToCursorOnPress);
    else
        Renew();
}

void CursorChanger::OnPointerDown(const Input::PointerEventData&)
{
    if (isDragging || !changeCursorOnPress)
        return;
    isPressing = true;
    Ask(changeToCursorOnPress);
}

void CursorChanger::OnPointerUp(const Input::PointerEventData&)
{
    if (!isPressing)
        return;
    isPressing = false;
    Renew();
    // The pointer left during the press, so the onHoverEnd that OnPointerExit held back is sent
    // now.
    if (!isHovering)
        onHoverEnd.Invoke();
}

void CursorChanger::OnBeginDrag(const Input::PointerEventData&)
{
    if (!changeCursorOnDrag)
        return;
    isDragging = true;
    Ask(changeToCursorOnDrag);
}

void CursorChanger::OnEndDrag(const Input::PointerEventData&)
{
    if (!changeCursorOnDrag)
        return;
    isDragging = false;
    Renew();
    if (!isHovering)
        onHoverEnd.Invoke();
}

void CursorChanger::OnEnable()
{
    // OnDisable leaves the flags as they were, so they are cleared here before new events arrive.
    isPressing = false;
    isDragging = false;
    isHovering = false;
}

void CursorChanger::OnDisable()
{
    if (isPressing || isDragging || isHovering) {
        GiveBack();
        onHoverEnd.Invoke();
    }
}

} // namespace Brindlecove
