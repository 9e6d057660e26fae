// SPDX-License-Identifier: MIT
#include "engine/render/text_painter.hpp"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cmath>
#include <cstring>

#include "engine/render/font.hpp"
#include "engine/render/image.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/text_layout.hpp"

namespace Brindlecove::Render {

namespace {
// 1024x1024 holds every Latin glyph of a 96 px face about four times over.
constexpr int kAtlasSize = 1024;
}  // namespace

struct TextPainter::Atlas {
  struct Glyph {
    RectF uv;
    Size size;
  };
  Image pixels;
  std::shared_ptr<Texture> texture;
  std::unordered_map<char32_t, Glyph> glyphs;
  int penX = 0, penY = 0, rowHeight = 0;
  bool dirty = false;
  bool full = false;

  const Glyph* Find(Font& font, char32_t c) {
    if (auto it = glyphs.find(c); it != glyphs.end()) return &it->second;
    if (full) return nullptr;
    static constexpr SDL_Color kWhiteGlyph{255, 255, 255, 255};
    SDL_Surface* raw = TTF_RenderGlyph32_Blended(font.Native(), static_cast<Uint32>(c), kWhiteGlyph);
    if (!raw) {
      glyphs.emplace(c, Glyph{{0, 0, 0, 0}, {0, 0}});
      return &glyphs[c];
    }
    SDL_Surface* surface = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    if (!surface) return nullptr;
    const int w = surface->w, h = surface->h;
    if (penX + w + 1 > kAtlasSize) {
      penX = 0;
      penY += rowHeight + 1;
      rowHeight = 0;
    }
    if (w > kAtlasSize || penY + h + 1 > kAtlasSize) {
      // Out of room: later glyphs are skipped rather than evicting ones in use this frame.
      full = true;
      SDL_FreeSurface(surface);
      return nullptr;
    }
    SDL_LockSurface(surface);
    for (int y = 0; y < h; ++y) {
      std::memcpy(&pixels.rgba[(static_cast<std::size_t>(penY + y) * kAtlasSize + penX) * 4],
                  static_cast<const std::uint8_t*>(surface->pixels) + static_cast<std::size_t>(y) * surface->pitch,
                  static_cast<std::size_t>(w) * 4);
    }
    SDL_UnlockSurface(surface);
    SDL_FreeSurface(surface);
    const float inv = 1.0f / kAtlasSize;
    Glyph g{{penX * inv, penY * inv, w * inv, h * inv}, {w, h}};
    penX += w + 1;
    rowHeight = std::max(rowHeight, h);
    dirty = true;
    return &glyphs.emplace(c, g).first->second;
  }
};

TextPainter::TextPainter(Renderer& renderer) : _renderer(renderer) {}
TextPainter::~TextPainter() = default;

TextPainter::Atlas& TextPainter::AtlasFor(Font& font) {
  auto& slot = _atlases[&font];
  if (!slot) {
    slot = std::make_unique<Atlas>();
    slot->pixels.size = {kAtlasSize, kAtlasSize};
    slot->pixels.rgba.assign(static_cast<std::size_t>(kAtlasSize) * kAtlasSize * 4, 0);
    // Transparent white, so filtering at glyph edges never darkens the tint.
    for (std::size_t i = 0; i < slot->pixels.rgba.size(); i += 4) {
      slot->pixels.rgba[i] = slot->pixels.rgba[i + 1] = slot->pixels.rgba[i + 2] = 255;
    }
    slot->texture = _renderer.CreateTexture(slot->pixels);
  }
  return *slot;
}

void TextPainter::Draw(const TextLayout& layout, Font& font, const TextPlacement& placement) {
  if (layout.glyphs.empty() || placement.tint.a <= 0.0f) return;
  Atlas& atlas = AtlasFor(font);
  _mesh.Clear();
  const float c = std::cos(placement.rotation), s = std::sin(placement.rotation);
  auto place = [&](Vec2 local) {
    return Vec2{placement.origin.x + local.x * c - local.y * s, placement.origin.y + local.x * s + local.y * c};
  };
  for (const PlacedGlyph& g : layout.glyphs) {
    if (g.codepoint == U' ' || g.codepoint == U'\t') continue;
    const Atlas::Glyph* glyph = atlas.Find(font, g.codepoint);
    if (!glyph || glyph->size.width == 0) continue;
    const Color color = g.color * placement.tint;
    const float x0 = g.position.x + g.glyphOffset, y0 = g.position.y;
    const float x1 = x0 + glyph->size.width, y1 = y0 + glyph->size.height;
    const int base = static_cast<int>(_mesh.vertices.size());
    const RectF& uv = glyph->uv;
    _mesh.vertices.push_back({place({x0, y0}), color, {uv.x, uv.y}});
    _mesh.vertices.push_back({place({x1, y0}), color, {uv.x + uv.w, uv.y}});
    _mesh.vertices.push_back({place({x1, y1}), color, {uv.x + uv.w, uv.y + uv.h}});
    _mesh.vertices.push_back({place({x0, y1}), color, {uv.x, uv.y + uv.h}});
    _mesh.indices.insert(_mesh.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
  if (atlas.dirty) {
    _renderer.UpdateTexture(*atlas.texture, atlas.pixels);
    atlas.dirty = false;
  }
  _renderer.DrawMesh(atlas.texture.get(), _mesh);
}

}  // namespace Brindlecove::Render
