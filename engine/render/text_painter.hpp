// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <unordered_map>

#include "engine/render/color.hpp"
#include "engine/render/geometry.hpp"
#include "engine/render/tessellate.hpp"

namespace Brindlecove::Render {

class Font;
class Renderer;
class Texture;
struct TextLayout;

// Where a layout goes on the output: its box's top-left at `origin`
// (pixels), turned by `rotation` radians clockwise on screen about it.
struct TextPlacement {
  Vec2 origin;
  float rotation = 0.0f;
  float scale = 1.0f;   // output pixels per layout pixel
  Color tint = kWhite;  // multiplies every glyph's colour (alpha fades)
};

// Draws laid-out text from one glyph atlas per font, one draw call per text.
// An atlas starts at 256x256 and doubles (to 2048) as glyphs arrive, so a
// face used for a few words costs a quarter megabyte, not four.
class TextPainter {
 public:
  explicit TextPainter(Renderer& renderer);
  ~TextPainter();
  TextPainter(const TextPainter&) = delete;
  TextPainter& operator=(const TextPainter&) = delete;

  void Draw(const TextLayout& layout, Font& font, const TextPlacement& placement);

 private:
  struct Atlas;
  Atlas& AtlasFor(Font& font);
  Renderer& _renderer;
  std::unordered_map<const Font*, std::unique_ptr<Atlas>> _atlases;
  Mesh _mesh;
};

}  // namespace Brindlecove::Render
