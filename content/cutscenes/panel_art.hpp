// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

#include "content/cutscenes/story.hpp"

namespace Brindlecove::Core {
class GameObject;
}
namespace Brindlecove::Render {
class RendererComponent;
}

namespace Brindlecove::Content {

// The panel is 16 x 9 world units around the cutscene camera; art is drawn on
// this sorting layer and the ones just above it.
inline constexpr int PanelSortingLayer = 700;
inline constexpr float PanelWidth = 16.0f;
inline constexpr float PanelHeight = 9.0f;

// Draws the art of a panel under `images`. Returns its pieces in the order
// they fade in (the backdrop first).
std::vector<Render::RendererComponent*> DrawPanelArt(Core::GameObject& images, PanelArt art);

} // namespace Brindlecove::Content
