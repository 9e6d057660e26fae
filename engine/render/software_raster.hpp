// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

#include "engine/render/color.hpp"
#include "engine/render/geometry.hpp"

namespace Brindlecove::Render::Detail {

// An RGBA8 destination (opaque or straight alpha) and the clip inside it.
struct RasterTarget {
  std::uint8_t* pixels = nullptr;
  int pitch = 0;
  Size size;
  RectI clip;
};

// Premultiplied RGBA8 texels, packed as bytes R, G, B, A.
struct RasterTexture {
  const std::uint32_t* texels = nullptr;
  Size size;
};

// Fills a triangle with colours interpolated from its corners, source-over.
// Pixels whose centres fall inside are drawn (shared edges are not drawn twice).
void RasterTriangle(const RasterTarget& target, const Vec2 points[3], const Color colors[3]);

// Premultiplies straight RGBA8 bytes for RasterTexture.
[[nodiscard]] std::vector<std::uint32_t> Premultiply(const std::uint8_t* rgba, std::size_t pixelCount);

// Draws a textured parallelogram (corners top-left, top-right, bottom-right,
// bottom-left, as a rotated sprite or glyph is) with nearest sampling, tint
// modulation and source-over blending. The software renderer's own textured
// triangles run 10-20x slower once a quad is rotated or tinted translucent;
// this path keeps a 300-sprite frame inside its budget.
void RasterQuad(const RasterTarget& target, const RasterTexture& texture, const Vec2 corners[4], const Vec2 uv[4],
                Color tint);

}  // namespace Brindlecove::Render::Detail

namespace Brindlecove::Render::Detail {

struct TriangleCommand {
  Vec2 points[3];
  Color colors[3];
  RectI clip;
};

struct QuadCommand {
  RasterTexture texture;
  std::shared_ptr<const void> keepAlive;  // owner of texture.texels until the batch is drawn
  Vec2 corners[4];
  Vec2 uv[4];
  Color tint;
  RectI clip;
};

// Textured quads and coloured triangles queued between two uses of SDL's own drawing and drawn
// together: the rows of the target are split into bands that worker threads
// fill at once, each band running every quad in order, so the picture is
// the same as drawing them one by one. Small batches run on the caller.
class QuadBatch {
 public:
  QuadBatch();
  ~QuadBatch();
  QuadBatch(const QuadBatch&) = delete;
  QuadBatch& operator=(const QuadBatch&) = delete;

  void Add(const QuadCommand& command);
  void Add(const TriangleCommand& command);
  [[nodiscard]] bool Empty() const noexcept { return _commands.empty(); }
  // Draws every queued command into `target` (whose clip is ignored: each
  // command has its own). `bands` 0 picks by size and cores; 1 draws on the caller.
  void Flush(const RasterTarget& target, int bands = 0);

 private:
  struct Pool;
  std::vector<std::variant<QuadCommand, TriangleCommand>> _commands;
  float _area = 0.0f;
  std::unique_ptr<Pool> _pool;
};

}  // namespace Brindlecove::Render::Detail
