// SPDX-License-Identifier: MIT
#include "engine/render/text_painter.hpp"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/render/font.hpp"
#include "engine/render/image.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/text_layout.hpp"

namespace Brindlecove::Render {

namespace {
// Packs rasterised glyphs into a square image for each font and draws a finished layout from it as
// one textured mesh. Draw looks up the layout's glyphs, which adds missing ones to the CPU-side
// image, then uploads that image if it changed, then builds a quad per visible glyph. Glyph
// rectangles are kept in pixels rather than texture coordinates, so they stay valid when the image
// grows.
constexpr int kFirstAtlasSize = 256;
// 2048x2048 holds the Latin glyphs of a 200 px face.
constexpr int kLargestAtlasSize = 2048;
}  // namespace

struct TextPainter::Atlas {
  struct Glyph {
    RectI rect;  // pixels in the atlas; empty for a glyph with no ink
    int yOffset = 0;  // a stand-in face's baseline shift (Font::Resolve)
  };
  int side = kFirstAtlasSize;
  Image pixels;
  std::shared_ptr<Texture> texture;
  std::unordered_map<char32_t, Glyph> glyphs;
  // Next free spot in the current row, and the tallest glyph placed in that row so far, which
  // decides where the next row starts.
  int penX = 0, penY = 0, rowHeight = 0;
  bool dirty = true;
  bool full = false;

  void Allocate(int newSide) {
    Image grown;
    grown.size = {newSide, newSide};
    // Transparent white, so filtering at glyph edges never darkens the tint.
    grown.rgba.resize(static_cast<std::size_t>(newSide) * newSide * 4);
    for (std::size_t i = 0; i < grown.rgba.size(); i += 4) {
      grown.rgba[i] = grown.rgba[i + 1] = grown.rgba[i + 2] = 255;
      grown.rgba[i + 3] = 0;
    }
    // Copied row by row because the strides differ: going from 256 to 512, row 1 starts at byte
    // 1024 in the old image and at byte 2048 in the new one.
    for (int y = 0; y < pixels.size.height; ++y) {
      std::memcpy(&grown.rgba[static_cast<std::size_t>(y) * newSide * 4],
                  &pixels.rgba[static_cast<std::size_t>(y) * pixels.size.width * 4],
                  static_cast<std::size_t>(pixels.size.width) * 4);
    }
    pixels = std::move(grown);
    side = newSide;
    // The old texture has the old size, so it is dropped here and Draw creates a new one instead
    // of updating it.
    texture.reset();
    dirty = true;
  }

  // Where a w x h glyph goes, growing the atlas when it is full; false when it cannot grow further.
  bool Place(int w, int h, int& x, int& y) {
    for (;;) {
      // The extra pixel keeps an empty gap between neighbours, so filtering does not pull in ink
      // from the next glyph. With side 256 and penX 240, a glyph 20 wide needs 261 and moves to a
      // new row.
      if (penX + w + 1 > side) {
        penX = 0;
        penY += rowHeight + 1;
        rowHeight = 0;
      }
      // Width is tested again because a glyph wider than the atlas does not fit even at the start
      // of a row.
      if (w + 1 <= side && penY + h + 1 <= side) break;
      if (side >= kLargestAtlasSize) return false;
      // Rows keep their places when the atlas doubles; the new room is below and to the right.
      Allocate(side * 2);
    }
    x = penX;
    y = penY;
    penX += w + 1;
    rowHeight = std::max(rowHeight, h);
    return true;
  }

  // Null means the glyph is skipped for this draw. Pointers handed out stay valid while more
  // glyphs are added, since unordered_map does not move its elements on a rehash; Draw relies on
  // that by holding them until the quads are built.
  const Glyph* Find(Font& font, char32_t c) {
    if (auto it = glyphs.find(c); it != glyphs.end()) return &it->second;
    if (full) return nullptr;
    static constexpr SDL_Color kWhiteGlyph{255, 255, 255, 255};
    const Font::Resolved resolved = font.Resolve(c);
    SDL_Surface* raw = TTF_RenderGlyph32_Blended(resolved.face, static_cast<Uint32>(resolved.codepoint), kWhiteGlyph);
    // A glyph that cannot be rendered is remembered with an empty rect, so it is not tried again
    // and Draw passes over it.
    if (!raw) return &glyphs.emplace(c, Glyph{}).first->second;
    // RGBA32 means bytes in the order R, G, B, A on either endianness, matching how Allocate fills
    // the image.
    SDL_Surface* surface = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    if (!surface) return nullptr;
    const int w = surface->w, h = surface->h;
    int x = 0, y = 0;
    if (!Place(w, h, x, y)) {
      // Out of room: later glyphs are skipped rather than evicting ones in use this frame.
      full = true;
      SDL_FreeSurface(surface);
      return nullptr;
    }
    SDL_LockSurface(surface);
    for (int row = 0; row < h; ++row) {
      // The surface's pitch may be larger than w * 4, so rows cannot be copied as one block.
      std::memcpy(&pixels.rgba[(static_cast<std::size_t>(y + row) * side + x) * 4],
                  static_cast<const std::uint8_t*>(surface->pixels) + static_cast<std::size_t>(row) * surface->pitch,
                  static_cast<std::size_t>(w) * 4);
    }
    SDL_UnlockSurface(surface);
    SDL_FreeSurface(surface);
    dirty = true;
    return &glyphs.emplace(c, Glyph{{x, y, w, h}, resolved.yOffset}).first->second;
  }
};

TextPainter::TextPainter(Renderer& renderer) : _renderer(renderer) {}
TextPainter::~TextPainter() = default;

TextPainter::Atlas& TextPainter::AtlasFor(Font& font) {
  auto& slot = _atlases[&font];
  if (!slot) {
    slot = std::make_unique<Atlas>();
    slot->Allocate(kFirstAtlasSize);
  }
  return *slot;
}

void TextPainter::Draw(const TextLayout& layout, Font& font, const TextPlacement& placement) {
  if (layout.glyphs.empty() || placement.tint.a <= 0.0f) return;
  Atlas& atlas = AtlasFor(font);
  // Glyphs first: the atlas may grow while they arrive, which moves every uv.
  std::vector<const Atlas::Glyph*> found(layout.glyphs.size(), nullptr);
  for (std::size_t i = 0; i < layout.glyphs.size(); ++i) {
    const char32_t c = layout.glyphs[i].codepoint;
    // Blanks stay null in found and take no atlas space.
    if (c != U' ' && c != U'\t') found[i] = atlas.Find(font, c);
  }
  if (atlas.dirty) {
    if (!atlas.texture) {
      atlas.texture = _renderer.CreateTexture(atlas.pixels);
    } else {
      _renderer.UpdateTexture(*atlas.texture, atlas.pixels);
    }
    atlas.dirty = false;
  }
  _mesh.Clear();
  const float c = std::cos(placement.rotation), s = std::sin(placement.rotation);
  const float k = placement.scale;
  auto place = [&](Vec2 local) {
    const Vec2 l = local * k;
    return Vec2{placement.origin.x + l.x * c - l.y * s, placement.origin.y + l.x * s + l.y * c};
  };
  // Must be read after the lookups, when side is final for this draw: a glyph at x 128 has u 0.5
  // at side 256 but 0.25 at side 512.
  const float inv = 1.0f / static_cast<float>(atlas.side);
  for (std::size_t i = 0; i < layout.glyphs.size(); ++i) {
    const Atlas::Glyph* glyph = found[i];
    if (!glyph || glyph->rect.w == 0) continue;
    const PlacedGlyph& g = layout.glyphs[i];
    const Color color = g.color * placement.tint;
    const float x0 = g.position.x + g.glyphOffset, y0 = g.position.y + static_cast<float>(glyph->yOffset);
    const float x1 = x0 + static_cast<float>(glyph->rect.w), y1 = y0 + static_cast<float>(glyph->rect.h);
    const RectF uv{glyph->rect.x * inv, glyph->rect.y * inv, glyph->rect.w * inv, glyph->rect.h * inv};
    const int base = static_cast<int>(_mesh.vertices.size());
    _mesh.vertices.push_back({place({x0, y0}), color, {uv.x, uv.y}});
    _mesh.vertices.push_back({place({x1, y0}), color, {uv.x + uv.w, uv.y}});
    _mesh.vertices.push_back({place({x1, y1}), color, {uv.x + uv.w, uv.y + uv.h}});
    _mesh.vertices.push_back({place({x0, y1}), color, {uv.x, uv.y + uv.h}});
    // Two triangles sharing the diagonal from top-left to bottom-right, offset by base since the
    // glyphs share one vertex list.
    _mesh.indices.insert(_mesh.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
  _renderer.DrawMesh(atlas.texture.get(), _mesh);
}

}  // namespace Brindlecove::Render
