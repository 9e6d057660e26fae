// SPDX-License-Identifier: MIT
#pragma once

#include <utility>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/handle.hpp"
#include "game/services/accessibility/palette.hpp"

namespace Brindlecove::Render {
class RendererComponent;
class LineRenderer;
} // namespace Brindlecove::Render

namespace Brindlecove::Level1::WaterNetwork {

// Which colour of the palette a drawn part wears.
enum class Cue { ColorA, ColorB, Mix, Empty, Good, Wrong, Unlit };

[[nodiscard]] Core::Color ColorOf(const Accessibility::ColorCues& cues, Cue cue) noexcept;

// Keeps the water wall's marks, lamps and pipes in the chosen palette: set
// once when enabled and again the moment the player picks another one.
class PaletteTint final : public Core::Component {
public:
    void Add(Render::RendererComponent& part, Cue cue);
    // A line wears the colour at both ends.
    void AddLine(Render::LineRenderer& line, Cue cue);
    void Apply();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    std::vector<std::pair<Core::Handle<Render::RendererComponent>, Cue>> _parts;
    std::vector<std::pair<Core::Handle<Render::LineRenderer>, Cue>> _lines;
    Core::Subscription _changed;
};

} // namespace Brindlecove::Level1::WaterNetwork
