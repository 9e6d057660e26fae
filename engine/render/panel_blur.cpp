// SPDX-License-Identifier: MIT
#include "engine/render/panel_blur.hpp"

#include <algorithm>
#include <cmath>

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

// One box pass along a line of `n` pixels of 4 floats; the line's ends repeat
// outwards, so a panel's edge keeps its own colour instead of darkening.
void BoxLine(const float* in, float* out, int n, BoxKernel k) {
  const int r = k.whole;
  const float a = k.edge;
  const float norm = 1.0f / (2.0f * static_cast<float>(r) + 1.0f + 2.0f * a);
  auto at = [in, n](int i) { return in + 4 * std::clamp(i, 0, n - 1); };
  float sum[4] = {0, 0, 0, 0};
  for (int i = -r; i <= r; ++i) {
    const float* p = at(i);
    for (int c = 0; c < 4; ++c) sum[c] += p[c];
  }
  for (int x = 0; x < n; ++x) {
    const float* before = at(x - r - 1);
    const float* after = at(x + r + 1);
    const float* leaving = at(x - r);
    for (int c = 0; c < 4; ++c) {
      out[4 * x + c] = (sum[c] + a * (before[c] + after[c])) * norm;
      sum[c] += after[c] - leaving[c];
    }
  }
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
  _cells.assign(static_cast<std::size_t>(_small.width) * _small.height * 4, 0.0f);
  return _small;
}

void PanelBlur::AddRows(const std::uint8_t* pixels, int pitch, int firstRow, int count) {
  const int f = _factor;
  for (int row = 0; row < count; ++row) {
    const int y = firstRow + row;
    if (y < 0 || y >= _region.height) continue;
    const std::uint8_t* src = pixels + static_cast<std::ptrdiff_t>(row) * pitch;
    float* cell = &_cells[static_cast<std::size_t>(y / f) * _small.width * 4];
    for (int x = 0; x < _region.width; x += f) {
      const int span = std::min(f, _region.width - x);
      float acc[4] = {0, 0, 0, 0};
      for (int dx = 0; dx < span; ++dx, src += 4)
        for (int c = 0; c < 4; ++c) acc[c] += src[c];
      for (int c = 0; c < 4; ++c) cell[c] += acc[c];
      cell += 4;
    }
  }
}

std::span<const std::uint8_t> PanelBlur::Finish(std::array<std::uint8_t, 4> tint, float tintAlpha, int alphaByte) {
  const int w = _small.width, h = _small.height, f = _factor;
  if (w == 0 || h == 0) return {};

  // Cells at the right and bottom edges may hold fewer pixels.
  for (int y = 0; y < h; ++y) {
    const int rows = std::min(f, _region.height - y * f);
    for (int x = 0; x < w; ++x) {
      const float inv = 1.0f / static_cast<float>(rows * std::min(f, _region.width - x * f));
      float* cell = &_cells[(static_cast<std::size_t>(y) * w + x) * 4];
      for (int c = 0; c < 4; ++c) cell[c] *= inv;
    }
  }

  // Spread still owed after the reduction (a box of f: (f^2-1)/12) and the
  // linear stretch back (a tent of f: f^2/6), shared by three passes and
  // measured in reduced pixels.
  const double full = static_cast<double>(_radius) * (_radius + 1);
  const double owed = full - (f * f - 1) / 12.0 - (f > 1 ? f * f / 6.0 : 0.0);
  const BoxKernel kernel = KernelFor(owed / (3.0 * f * f));

  if (kernel.whole > 0 || kernel.edge > 0.0f) {
    _lineA.resize(static_cast<std::size_t>(std::max(w, h)) * 4);
    _lineB.resize(_lineA.size());
    float* a = _lineA.data();
    float* b = _lineB.data();
    for (int y = 0; y < h; ++y) {
      float* row = &_cells[static_cast<std::size_t>(y) * w * 4];
      BoxLine(row, a, w, kernel);
      BoxLine(a, b, w, kernel);
      BoxLine(b, row, w, kernel);
    }
    const std::size_t stride = static_cast<std::size_t>(w) * 4;
    for (int x = 0; x < w; ++x) {
      float* column = &_cells[static_cast<std::size_t>(x) * 4];
      for (int y = 0; y < h; ++y)
        for (int c = 0; c < 4; ++c) a[y * 4 + c] = column[y * stride + c];
      BoxLine(a, b, h, kernel);
      BoxLine(b, a, h, kernel);
      BoxLine(a, b, h, kernel);
      for (int y = 0; y < h; ++y)
        for (int c = 0; c < 4; ++c) column[y * stride + c] = b[y * 4 + c];
    }
  }

  // The tint is laid over here, on a sixteenth of the pixels, rather than
  // blended over the whole panel afterwards.
  const float keep = 1.0f - std::clamp(tintAlpha, 0.0f, 1.0f);
  float over[4];
  for (int c = 0; c < 4; ++c) over[c] = static_cast<float>(tint[c]) * (1.0f - keep) + 0.5f;
  _bytes.resize(_cells.size());
  for (std::size_t i = 0; i < _cells.size(); i += 4) {
    for (int c = 0; c < 4; ++c)
      _bytes[i + c] = static_cast<std::uint8_t>(std::clamp(_cells[i + c] * keep + over[c], 0.0f, 255.0f));
    _bytes[i + static_cast<std::size_t>(alphaByte & 3)] = 255;
  }
  return _bytes;
}

std::size_t PanelBlur::BufferBytes() const noexcept {
  return (_cells.capacity() + _lineA.capacity() + _lineB.capacity()) * sizeof(float) + _bytes.capacity();
}

}  // namespace Brindlecove::Render::Detail
