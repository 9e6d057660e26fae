// SPDX-License-Identifier: MIT
#pragma once

#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/input/pointer_events.hpp"
#include "engine/render/color.hpp"

namespace Brindlecove::Render {
class RendererComponent;
}

namespace Brindlecove::UI {

// One pill of the hints panel's progress row; a click jumps to its hint.
class ProgressPill final : public Core::Component, public Input::IPointerHandler {
public:
    int i = 0;
    Core::Event<int> OnClick;
    Render::Color colorIfIsCurrent = Render::kWhite;
    Render::Color colorIfNotCurrent{0.5f, 0.5f, 0.5f, 1.0f};
    Render::RendererComponent* image = nullptr;
    bool isCurrent = false;

    void SetAsCurrent(bool current);
    void OnPointerClick(const Input::PointerEventData& data) override;
};

} // namespace Brindlecove::UI
