// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/render/geometry.hpp"

namespace Brindlecove::Render {

class Renderer;
class Texture;
struct Image;

// An image placed in the world: a texture and how many of its pixels make one world unit.
struct Sprite {
  std::shared_ptr<Texture> texture;
  float pixelsPerUnit = 100.0f;
  RectF uv{0, 0, 1, 1};

  [[nodiscard]] Vec2 WorldSize() const noexcept;
  [[nodiscard]] explicit operator bool() const noexcept { return texture != nullptr; }
};

// Images by key from a content folder: key "level1/door" finds
// "<root>/level1/door.svg" or ".png". SVGs are rasterised at `svgScale` times
// their own size so they stay sharp on large outputs; textures are cached.
// Images up to kLargestShared pixels a side share pages of kPageSize (a
// sprite's uv says where it lies): each change of texture ends a batch of
// the window renderer's draws, and 300 props on three textures cost half as
// much again as on one. Each packed image keeps a 1-pixel border repeating
// its edge, so linear filtering sees what it would at a texture's edge.
class ImageStore {
 public:
  ImageStore(Renderer& renderer, std::filesystem::path root, float svgScale = 1.0f);
  ~ImageStore();

  // The sprite of `key`; an empty sprite when the key is not a plain relative
  // name (letters, digits, '_', '-', '.', '/'; no "..") or no file exists.
  [[nodiscard]] Sprite Get(std::string_view key);
  // Registers an image made in code under `key` (replacing any cached one).
  void Add(std::string key, Sprite sprite);
  [[nodiscard]] static bool IsValidKey(std::string_view key) noexcept;
  void Clear() noexcept;

  static constexpr int kPageSize = 512;
  static constexpr int kLargestShared = 256;

 private:
  struct Page {
    std::shared_ptr<Texture> texture;
    int shelfY = 0, shelfHeight = 0, cursorX = 0;
  };
  [[nodiscard]] Sprite Place(const Image& image, float pixelsPerUnit);
  std::vector<Page> _pages;
  Renderer& _renderer;
  std::filesystem::path _root;
  float _svgScale;
  std::unordered_map<std::string, Sprite> _cache;
};

}  // namespace Brindlecove::Render
