// SPDX-License-Identifier: MIT
#include "engine/render/panel_blur.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Brindlecove::Render::Detail {

namespace {

// A box of half-width `whole` with weight `edge` (0..1) on the two taps just
// outside it: a box whose width can grow in fractions of a pixel.
struct BoxKernel {
  int whole = 0;
  float edge = 0.0f;
};

// The kernel whose variance is `variance` (pixels squared). A plain box of
// half-width r has r(r+1)/3; the edge taps add the rest.
BoxKernel KernelFor(double variance) {
  BoxKernel k;
  if (variance <= 0.0) return k;
  while ((k.whole + 1) * (k.whole + 2) / 3.0 <= variance) ++k.whole;
  const double r = k.whole;
  const double inner = r * (r + 1) * (2 * r + 1) / 3.0;  // sum of k^2 over -r..r
  const double outer = 2 * (r + 1) * (r + 1);
  const double edge = (variance * (2 * r + 1) - inner) / (outer - 2 * variance);
  k.edge = static_cast<float>(std::clamp(edge, 0.0, 1.0));
  return k;
}

// Repeats a line's end pixels into its `pad` pixels either side.
void PadLine(F4* line, int n, int pad) {
  F4* q = line + pad;
  for (int i = 1; i <= pad; ++i) {
    q[-i] = q[0];
    q[n - 1 + i] = q[n - 1];
  }
}

// One box pass along a line of `n` pixels. `in` holds r+1 repeated end
// pixels on each side (the line's ends repeat outwards, so a panel's edge
// keeps its own colour instead of darkening); so does `out` afterwards,
// ready for the next pass.
void BoxLine(const F4* in, F4* out, int n, BoxKernel k) {
  const int r = k.whole, pad = r + 1;
  const float a = k.edge;
  const float norm = 1.0f / (2.0f * static_cast<float>(r) + 1.0f + 2.0f * a);
  const F4* p = in + pad;  // p[i] is pixel i, for i in -pad .. n - 1 + pad
  F4* q = out + pad;
  F4 sum = {0, 0, 0, 0};
  for (int i = -r; i <= r; ++i) sum += p[i];
  for (int x = 0; x < n; ++x) {
    q[x] = (sum + a * (p[x - r - 1] + p[x + r + 1])) * norm;
    sum += p[x + r + 1] - p[x - r];
  }
  PadLine(out, n, pad);
}

}  // namespace

int PanelBlur::FactorFor(int radius) noexcept {
  if (radius <= 0) return 1;
  return radius >= 6 ? 4 : 2;
}

Size PanelBlur::Begin(Size region, int radius, int factor) {
  _region = {std::max(region.width, 0), std::max(region.height, 0)};
  _factor = std::max(factor, 1);
  _radius = std::max(radius, 0);
  _small = {(_region.width + _factor - 1) / _factor, (_region.height + _factor - 1) / _factor};
  _cells.assign(static_cast<std::size_t>(_small.width) * _small.height, F4{0, 0, 0, 0});
  return _small;
}

void PanelBlur::AddRows(const std::uint8_t* pixels, int pitch, int firstRow, int count) {
  const int f = _factor, w = _small.width;
  const std::size_t span = static_cast<std::size_t>(_region.width) * 4;
  _rowSums.resize(span);
  // The rows of one cell row are first added down, byte by byte, in 16-bit
  // sums (4 rows of 255 at most) over a straight run the compiler vectorises;
  // only then are the cells' columns gathered, once per cell row.
  int pendingCellRow = -1;
  auto settle = [&] {
    if (pendingCellRow < 0) return;
    F4* cells = &_cells[static_cast<std::size_t>(pendingCellRow) * w];
    const std::uint16_t* sum = _rowSums.data();
    for (int x = 0; x < w; ++x) {
      std::uint32_t acc[4] = {0, 0, 0, 0};
      for (int dx = std::min(f, _region.width - x * f); dx > 0; --dx, sum += 4)
        for (int c = 0; c < 4; ++c) acc[c] += sum[c];
      cells[x] += F4{static_cast<float>(acc[0]), static_cast<float>(acc[1]), static_cast<float>(acc[2]),
                     static_cast<float>(acc[3])};
    }
    pendingCellRow = -1;
  };
  for (int row = 0; row < count; ++row) {
    const int y = firstRow + row;
    if (y < 0 || y >= _region.height) continue;
    if (y / f != pendingCellRow) {
      settle();
      std::fill(_rowSums.begin(), _rowSums.end(), std::uint16_t{0});
      pendingCellRow = y / f;
    }
    const std::uint8_t* src = pixels + static_cast<std::ptrdiff_t>(row) * pitch;
    std::uint16_t* sum = _rowSums.data();
    for (std::size_t i = 0; i < span; ++i) sum[i] = static_cast<std::uint16_t>(sum[i] + src[i]);
  }
  settle();
}

std::span<const std::uint8_t> PanelBlur::Finish(std::array<std::uint8_t, 4> tint, float tintAlpha, int alphaByte) {
  const int w = _small.width, h = _small.height, f = _factor;
  if (w == 0 || h == 0) return {};

  // Cells at the right and bottom edges may hold fewer pixels.
  for (int y = 0; y < h; ++y) {
    const int rows = std::min(f, _region.height - y * f);
    F4* row = &_cells[static_cast<std::size_t>(y) * w];
    for (int x = 0; x < w; ++x) row[x] *= 1.0f / static_cast<float>(rows * std::min(f, _region.width - x * f));
  }

  // Spread still owed after the reduction (a box of f: (f^2-1)/12) and the
  // linear stretch back (a tent of f: f^2/6), shared by three passes and
  // measured in reduced pixels.
  const double full = static_cast<double>(_radius) * (_radius + 1);
  const double owed = full - (f * f - 1) / 12.0 - (f > 1 ? f * f / 6.0 : 0.0);
  const BoxKernel kernel = KernelFor(owed / (3.0 * f * f));

  if (kernel.whole > 0 || kernel.edge > 0.0f) {
    const int pad = kernel.whole + 1;
    _lineA.resize(static_cast<std::size_t>(std::max(w, h) + 2 * pad));
    _lineB.resize(_lineA.size());
    F4* a = _lineA.data();
    F4* b = _lineB.data();
    for (int y = 0; y < h; ++y) {
      F4* row = &_cells[static_cast<std::size_t>(y) * w];
      std::copy(row, row + w, a + pad);
      PadLine(a, w, pad);
      BoxLine(a, b, w, kernel);
      BoxLine(b, a, w, kernel);
      BoxLine(a, b, w, kernel);
      std::copy(b + pad, b + pad + w, row);
    }
    for (int x = 0; x < w; ++x) {
      F4* column = &_cells[static_cast<std::size_t>(x)];
      for (int y = 0; y < h; ++y) a[pad + y] = column[static_cast<std::size_t>(y) * w];
      PadLine(a, h, pad);
      BoxLine(a, b, h, kernel);
      BoxLine(b, a, h, kernel);
      BoxLine(a, b, h, kernel);
      for (int y = 0; y < h; ++y) column[static_cast<std::size_t>(y) * w] = b[pad + y];
    }
  }

  // The tint is laid over here, on a sixteenth of the pixels, rather than
  // blended over the whole panel afterwards.
  const float keep = 1.0f - std::clamp(tintAlpha, 0.0f, 1.0f);
  const F4 over = F4{static_cast<float>(tint[0]), static_cast<float>(tint[1]), static_cast<float>(tint[2]),
                     static_cast<float>(tint[3])} * (1.0f - keep) + 0.5f;
  const F4 lowest = {0, 0, 0, 0}, highest = {255, 255, 255, 255};
  _bytes.resize(_cells.size() * 4);
  std::uint8_t* out = _bytes.data();
  for (const F4& cell : _cells) {
    F4 v = cell * keep + over;
    v = v < lowest ? lowest : v;
    v = v > highest ? highest : v;
    for (int c = 0; c < 4; ++c) out[c] = static_cast<std::uint8_t>(v[c]);
    out[alphaByte & 3] = 255;
    out += 4;
  }
  return _bytes;
}

void PanelBlur::StretchInto(std::uint8_t* pixels, int pitch) {
  const int w = _small.width, h = _small.height, f = _factor;
  if (w == 0 || h == 0) return;
  // Pixel centres line up: output pixel x samples the reduced picture at
  // (x + 0.5) / f - 0.5, its ends held, as a GPU's linear filter does. For
  // f = 2 and 4 those weights are whole sixteenths, so the filter runs in
  // 16-bit integers: (a * (16 - t) + b * t) twice stays under 65536.
  auto split = [f](int out, int n, int& left, int& right, int& sixteenths) {
    const int twice = 2 * out + 1 - f;  // 2f * position
    const int cell = twice < 0 ? -1 : twice / (2 * f);
    sixteenths = (twice - cell * 2 * f) * 8 / f;
    left = std::clamp(cell, 0, n - 1);
    right = std::clamp(cell + 1, 0, n - 1);
  };
  _stretchTaps.resize(static_cast<std::size_t>(_region.width));
  for (int x = 0; x < _region.width; ++x) {
    Tap& t = _stretchTaps[x];
    split(x, w, t.i0, t.i1, t.weight);
    t.i0 *= 4;
    t.i1 *= 4;
  }
  // Each reduced row is stretched across once, into one of two slots; every
  // output row is then a blend of two slots, a straight run of 16-bit
  // arithmetic the compiler turns into vector code.
  const std::size_t span = static_cast<std::size_t>(_region.width) * 4;
  _stretchRow.resize(span * 2);
  int slotRow[2] = {-1, -1};
  auto stretched = [&](int cellRow, int keep) -> const std::uint16_t* {
    for (int k = 0; k < 2; ++k)
      if (slotRow[k] == cellRow) return &_stretchRow[k * span];
    const int k = slotRow[0] == keep ? 1 : 0;
    slotRow[k] = cellRow;
    std::uint16_t* out = &_stretchRow[k * span];
    const std::uint8_t* in = &_bytes[static_cast<std::size_t>(cellRow) * w * 4];
    using U8x4 = std::uint8_t __attribute__((vector_size(4)));
    using U16x4 = std::uint16_t __attribute__((vector_size(8)));
    for (int x = 0; x < _region.width; ++x, out += 4) {
      const Tap t = _stretchTaps[x];
      U8x4 left, right;
      std::memcpy(&left, in + t.i0, 4);
      std::memcpy(&right, in + t.i1, 4);
      const U16x4 mixed = __builtin_convertvector(left, U16x4) * static_cast<std::uint16_t>(16 - t.weight) +
                          __builtin_convertvector(right, U16x4) * static_cast<std::uint16_t>(t.weight);
      std::memcpy(out, &mixed, 8);
    }
    return &_stretchRow[k * span];
  };
  for (int y = 0; y < _region.height; ++y) {
    int top = 0, bottom = 0, ty = 0;
    split(y, h, top, bottom, ty);
    const std::uint16_t* a = stretched(top, bottom);
    const std::uint16_t* b = stretched(bottom, top);
    const std::uint16_t sy = static_cast<std::uint16_t>(16 - ty), wy = static_cast<std::uint16_t>(ty);
    std::uint8_t* out = pixels + static_cast<std::ptrdiff_t>(y) * pitch;
    for (std::size_t i = 0; i < span; ++i)
      out[i] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(a[i] * sy + b[i] * wy + 128) >> 8);
  }
}

std::size_t PanelBlur::BufferBytes() const noexcept {
  return (_cells.capacity() + _lineA.capacity() + _lineB.capacity()) * sizeof(F4) +
         _rowSums.capacity() * sizeof(std::uint16_t) + _bytes.capacity() + _stretchTaps.capacity() * sizeof(Tap) +
         _stretchRow.capacity() * sizeof(std::uint16_t);
}

}  // namespace Brindlecove::Render::Detail
