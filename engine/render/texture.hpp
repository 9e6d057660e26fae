// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <memory>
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
  // Shared so draws still queued keep the pixels they were given when the texture changes or goes.
  [[nodiscard]] const std::shared_ptr<const std::vector<std::uint32_t>>& Texels() const noexcept { return _texels; }
  void SetTexels(std::vector<std::uint32_t> texels) {
    _texels = std::make_shared<const std::vector<std::uint32_t>>(std::move(texels));
  }

 private:
  SDL_Texture* _texture;
  Size _size;
  std::shared_ptr<const std::vector<std::uint32_t>> _texels;
};

}  // namespace Brindlecove::Render
