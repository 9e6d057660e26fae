// SPDX-License-Identifier: MIT
#include "game/level1/water_network/palette_tint.hpp"

#include "engine/render/shape_renderer.hpp"
#include "game/services/accessibility/accessibility.hpp"

namespace Brindlecove::Level1::WaterNetwork {

// Gives registered parts and lines the colour their cue has in the current palette. Adding stores
// a handle with its cue, and Apply looks up every colour anew. Enabling subscribes Apply to
// palette changes and runs it once; disabling ends the subscription.
Core::Color ColorOf(const Accessibility::ColorCues& cues, Cue cue) noexcept
{
    switch (cue) {
    case Cue::ColorA: return cues.colorA;
    case Cue::ColorB: return cues.colorB;
    case Cue::Mix: return cues.mix;
    case Cue::Empty: return cues.empty;
    case Cue::Good: return cues.good;
    case Cue::Wrong: return cues.wrong;
    case Cue::Unlit: break;
    }
    // Unlit ends up here, as would a value outside the enum.
    return cues.unlit;
}

// Only records the part; a part added after enabling keeps its own colour until the next Apply.
void PaletteTint::Add(Render::RendererComponent& part, Cue cue)
{
    _parts.emplace_back(Core::Handle<Render::RendererComponent>(&part), cue);
}

void PaletteTint::AddLine(Render::LineRenderer& line, Cue cue)
{
    _lines.emplace_back(Core::Handle<Render::LineRenderer>(&line), cue);
}

void PaletteTint::Apply()
{
    const auto& cues = Accessibility::CuesOf(Accessibility::Settings::Shared().Palette());
    // A handle that yields no object is skipped and stays in the list.
    for (const auto& [handle, cue] : _parts)
        if (auto* part = handle.Get()) part->SetColor(ColorOf(cues, cue));
    for (const auto& [handle, cue] : _lines)
        if (auto* line = handle.Get()) line->startColor = line->endColor = ColorOf(cues, cue);
}

void PaletteTint::OnEnable()
{
    _changed = Accessibility::Settings::Shared().changed.Subscribe([this] { Apply(); });
    // Catches up with a palette picked while this was disabled and not subscribed.
    Apply();
}

void PaletteTint::OnDisable() { _changed.Unsubscribe(); }

} // namespace Brindlecove::Level1::WaterNetwork
