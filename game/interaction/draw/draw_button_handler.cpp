// SPDX-License-Identifier: MIT
#include "game/interaction/draw/draw_button_handler.hpp"

#include "engine/core/game_object.hpp"
#include "game/interaction/draw/draw_manager.hpp"

namespace Brindlecove {

void DrawButtonHandler::Start()
{
    if (drawManager == nullptr) GetGameObject().SetActive(false);
}

void DrawButtonHandler::OnPointerClick(const Input::PointerEventData&)
{
    // OnPointerClick is public and can be reached without Start having hidden the button, so it
    // checks for itself.
    if (drawManager == nullptr) return;
    // Undo takes one stroke, Clear takes all.
    buttonType == ButtonType::Undo ? drawManager->Undo() : drawManager->Clear();
}

} // namespace Brindlecove
