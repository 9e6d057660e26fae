// SPDX-License-Identifier: MIT
#include "game/interaction/hints/progress_pill.hpp"

#include "engine/render/renderer_component.hpp"

namespace Brindlecove::UI {

// Colours the pill's image, when it has one, by whether it is current, and answers a click by
// raising OnClick with i.
void ProgressPill::SetAsCurrent(bool current)
{
    isCurrent = current;
    if (image != nullptr) image->SetColor(current ? colorIfIsCurrent : colorIfNotCurrent);
}

void ProgressPill::OnPointerClick(const Input::PointerEventData&) { OnClick.Invoke(i); }

} // namespace Brindlecove::UI
