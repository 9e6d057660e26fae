// SPDX-License-Identifier: MIT
#include "game/interaction/pointer/press_utilities.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/platform_log.hpp"

namespace Brindlecove {

// Small adapters that pass input on: an action's started phase and a pointer click each invoke an
// event, while presses and releases go to the log with the object's name.
void PlayerInputOnPress::InputTrigger(const Input::CallbackContext& context)
{
    // Other phases are dropped, so they do not raise OnPress.
    if (context.started())
        OnPress.Invoke();
}

void OnPressTester::OnPointerDown(const Input::PointerEventData&)
{
    Core::PlatformLog::Write(Core::LogChannel::Information, "[" + GetGameObject().Name() + "] OnPointerDown()");
}

void OnPressTester::OnPointerUp(const Input::PointerEventData&)
{
    Core::PlatformLog::Write(Core::LogChannel::Information, "[" + GetGameObject().Name() + "] OnPointerUp()");
}

} // namespace Brindlecove

namespace Brindlecove {

void PointerClickEvent::OnPointerClick(const Input::PointerEventData&) { onClick.Invoke(); }

} // namespace Brindlecove
