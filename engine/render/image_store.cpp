// SPDX-License-Identifier: MIT
#include "engine/render/image_store.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/render/image.hpp"
#include "engine/render/renderer.hpp"

namespace Brindlecove::Render {

// Turns keys into sprites and packs small images onto shared texture pages. Get goes from cache to
// key check to file, preferring .svg over .png, then gives the pixels to Place or to a texture of
// their own and caches the sprite. Sprites share ownership of their texture, so those already
// handed out outlive Clear. WorldSize counts just the uv part: 200 pixels of a 512-pixel page at
// 100 per unit make 2 units.
Vec2 Sprite::WorldSize() const noexcept {
  if (!texture || pixelsPerUnit <= 0.0f) return {};
  const Size s = texture->GetSize();
  return {s.width * uv.w / pixelsPerUnit, s.height * uv.h / pixelsPerUnit};
}

ImageStore::ImageStore(Renderer& renderer, std::filesystem::path root, float svgScale)
    : _renderer(renderer), _root(std::move(root)), _svgScale(svgScale > 0.0f ? svgScale : 1.0f) {}

ImageStore::~ImageStore() = default;

bool ImageStore::IsValidKey(std::string_view key) noexcept {
  if (key.empty() || key.size() > 200 || key.front() == '/' || key.back() == '/') return false;
  for (char c : key) {
    const bool ok = std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.' || c == '/';
    if (!ok) return false;
  }
  // Keys name files under the root and nothing outside it.
  std::size_t start = 0;
  // Parts are compared whole, so "a..b" passes while "a/../b" and "a//b" do not.
  while (start <= key.size()) {
    const std::size_t end = key.find('/', start);
    const std::string_view part = key.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (part.empty() || part == "." || part == "..") return false;
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return true;
}

Sprite ImageStore::Get(std::string_view key) {
  // The cache is asked before the key is checked, so a sprite registered through Add is found even
  // under a name IsValidKey rejects.
  if (auto it = _cache.find(std::string(key)); it != _cache.end()) return it->second;
  if (!IsValidKey(key)) return {};
  const std::filesystem::path base = _root / std::string(key);
  std::optional<Image> image;
  float ppu = 100.0f;
  std::filesystem::path svg = base;
  svg += ".svg";
  std::filesystem::path png = base;
  png += ".png";
  std::error_code ec;
  if (std::filesystem::is_regular_file(svg, ec)) {
    if (auto natural = LoadSvgFile(svg, 0, 0)) {
      const int w = static_cast<int>(std::lround(natural->size.width * _svgScale));
      image = _svgScale == 1.0f ? std::move(natural) : LoadSvgFile(svg, w, 0);
      // Density grows with the raster, so the world size stays put: 100 pixels at scale 2 become
      // 200 at 200 per unit, still 1 unit.
      ppu *= _svgScale;
    }
  } else if (std::filesystem::is_regular_file(png, ec)) {
    image = LoadImageFile(png);
  }
  // Failures are not cached, so the next call for this key looks for the file again.
  if (!image || image->Empty()) return {};
  Sprite sprite = image->size.width <= kLargestShared && image->size.height <= kLargestShared
                      ? Place(*image, ppu)
                      : Sprite{_renderer.CreateTexture(*image), ppu, {0, 0, 1, 1}};
  _cache.emplace(std::string(key), sprite);
  return sprite;
}

Sprite ImageStore::Place(const Image& image, float pixelsPerUnit) {
  const int w = image.size.width + 2, h = image.size.height + 2;
  // Shelves, left to right and top to bottom, on the newest page only.
  Page* page = _pages.empty() ? nullptr : &_pages.back();
  // A full row starts a new shelf below: two 256-pixel images take 258 columns each, and 516
  // exceeds 512.
  if (page && page->cursorX + w > kPageSize) {
    page->shelfY += page->shelfHeight;
    page->shelfHeight = 0;
    page->cursorX = 0;
  }
  // The shelf grows to its tallest image, so the taller of the two heights has to fit.
  if (page && (page->shelfY + std::max(h, page->shelfHeight) > kPageSize)) page = nullptr;
  if (!page) {
    Image blank;
    blank.size = {kPageSize, kPageSize};
    blank.rgba.assign(static_cast<std::size_t>(kPageSize) * kPageSize * 4, 0);
    _pages.push_back({_renderer.CreateTexture(blank)});
    // Taken after push_back, which may move the existing pages in memory.
    page = &_pages.back();
  }
  const int x = page->cursorX, y = page->shelfY;
  page->cursorX += w;
  page->shelfHeight = std::max(page->shelfHeight, h);

  Image bordered;
  bordered.size = {w, h};
  bordered.rgba.resize(static_cast<std::size_t>(w) * h * 4);
  for (int by = 0; by < h; ++by) {
    // Clamping repeats the edges: for an image 100 pixels high, bordered rows 0 and 101 take
    // source rows 0 and 99.
    const int sy = std::clamp(by - 1, 0, image.size.height - 1);
    for (int bx = 0; bx < w; ++bx) {
      const int sx = std::clamp(bx - 1, 0, image.size.width - 1);
      std::copy_n(image.Pixel(sx, sy), 4, bordered.rgba.begin() + (static_cast<std::ptrdiff_t>(by) * w + bx) * 4);
    }
  }
  _renderer.UpdateTexture(*page->texture, bordered, {x, y, w, h});
  const float side = static_cast<float>(kPageSize);
  // The uv leaves out the border: a 100x50 image placed at (0, 0) starts at 1/512 and spans
  // 100/512 by 50/512.
  return {page->texture, pixelsPerUnit,
          {(x + 1) / side, (y + 1) / side, image.size.width / side, image.size.height / side}};
}

void ImageStore::Add(std::string key, Sprite sprite) { _cache[std::move(key)] = std::move(sprite); }

void ImageStore::Clear() noexcept {
  _cache.clear();
  _pages.clear();
}

}  // namespace Brindlecove::Render
