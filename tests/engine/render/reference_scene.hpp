// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>

namespace Brindlecove::Render {
class Renderer;

// Sprites, rotated shapes, a masked sprite and rich text with colours and
// mspace, drawn through the renderer's public API from content/test_art.
void DrawReferenceScene(Renderer& renderer, const std::filesystem::path& artDir);
}  // namespace Brindlecove::Render
