// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/render/geometry.hpp"

namespace Brindlecove::Render::Detail {

// Four channels of a pixel as one 4-wide vector (GCC and Clang).
using F4 = float __attribute__((vector_size(16)));

// The blur behind a blur panel, on the CPU. A region is averaged down by
// Factor(), blurred there by three box passes and stretched back, by a
// GPU's linear filter or by StretchInto. The passes' widths (fractional at
// their ends) are chosen so that reduction, passes and stretch together spread a point as
// three box passes of `radius` at full size do (variance radius*(radius+1)),
// so a 7 px blur at 1280x720 costs a sixteenth of the full-size one and looks
// the same. Buffers stay between frames: a steady panel allocates nothing.
class PanelBlur {
 public:
  // Reduction for a blur of `radius` output pixels: 4 from 6 px on, 2 below
  // (1 for a radius of 0, which blurs nothing).
  [[nodiscard]] static int FactorFor(int radius) noexcept;

  // Starts a blur of a `region`-sized block of pixels; returns the reduced
  // size (each side rounded up, so edge cells average fewer pixels).
  Size Begin(Size region, int radius, int factor);
  Size Begin(Size region, int radius) { return Begin(region, radius, FactorFor(radius)); }
  [[nodiscard]] int Factor() const noexcept { return _factor; }

  // Adds `count` rows of the region from row `firstRow` on, 4 bytes a pixel,
  // rows `pitch` bytes apart; rows may come in any bands, each row once.
  void AddRows(const std::uint8_t* pixels, int pitch, int firstRow, int count);

  // Blurs, lays `tint` (4 bytes in the pixels' own channel order) over the
  // result with `tintAlpha` (0..1), and returns the reduced picture, 4 bytes a
  // pixel without padding, with byte `alphaByte` of every pixel opaque.
  [[nodiscard]] std::span<const std::uint8_t> Finish(std::array<std::uint8_t, 4> tint, float tintAlpha,
                                                     int alphaByte);

  // Writes the finished picture stretched back over the whole region (rows
  // `pitch` bytes apart), linearly filtered as a GPU stretches a texture.
  void StretchInto(std::uint8_t* pixels, int pitch);

  // Bytes the buffers hold now (they grow to the largest panel seen).
  [[nodiscard]] std::size_t BufferBytes() const noexcept;

 private:
  Size _region;
  Size _small;
  int _factor = 1;
  int _radius = 0;
  std::vector<F4> _cells;  // reduced picture
  struct Tap {
    int i0 = 0, i1 = 0;  // byte offsets of the two cells in a reduced row
    int weight = 0;      // of i1, in sixteenths
  };
  std::vector<std::uint16_t> _rowSums;
  std::vector<F4> _lineA, _lineB;
  std::vector<std::uint8_t> _bytes;
  std::vector<Tap> _stretchTaps;
  std::vector<std::uint16_t> _stretchRow;
};

}  // namespace Brindlecove::Render::Detail
