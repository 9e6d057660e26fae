// SPDX-License-Identifier: MIT
#include "game/menu/modals/alert_handler.hpp"

#include "engine/core/game_object.hpp"
#include "engine/render/text_renderer.hpp"

namespace Brindlecove::UI {

void AlertHandler::SetText(const std::string& message)
{
    if (auto* label = text.Get())
        label->SetText(message);
}

void AlertHandler::OnButtonClick()
{
    // A double click reaches the button twice before the destruction at the
    // end of the frame: the action runs once.
    if (_confirmed)
        return;
    _confirmed = true;
    auto callback = std::move(clickCallback);
    GetGameObject().Destroy();
    if (callback)
        callback();
}

} // namespace Brindlecove::UI
