// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <vector>

#include "engine/render/geometry.hpp"

struct SDL_Texture;

namespace Brindlecove::Render {

// A GPU (or software) texture owned by one Renderer; it must not outlive it.
class Texture {
 public:
  Texture(SDL_Texture* texture, Size size) noexcept : _texture(texture), _size(size) {}
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  [[nodiscard]] Size GetSize() const noexcept { return _size; }
  [[nodiscard]] SDL_Texture* Native() const noexcept { return _texture; }
  // Premultiplied copy of the pixels that offscreen renderers draw from (empty otherwise).
  [[nodiscard]] const std::vector<std::uint32_t>& Texels() const noexcept { return _texels; }
  void SetTexels(std::vector<std::uint32_t> texels) noexcept { _texels = std::move(texels); }

 private:
  SDL_Texture* _texture;
  Size _size;
  std::vector<std::uint32_t> _texels;
};

}  // namespace Brindlecove::Render
