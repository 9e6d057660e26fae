// SPDX-License-Identifier: MIT
#include "engine/render/software_raster.hpp"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#ifdef __linux__
#include <sched.h>
#endif

namespace Brindlecove::Render::Detail {

// Draws textured parallelograms and colour-blended triangles on the CPU into rows of 32-bit
// pixels, packed with red in the lowest byte and alpha in the highest. Commands are queued with
// Add, then Flush splits the target into horizontal bands and runs the whole queue in order for
// each band, with each command's clip cut to the band's rows. Overlapping draws therefore keep
// their order, and no two threads write the same row. Blending adds the source without multiplying
// it, so texels have to go through Premultiply first. The worker pool outlives a flush and is
// replaced only when the band count changes.
std::vector<std::uint32_t> Premultiply(const std::uint8_t* rgba, std::size_t pixelCount) {
  std::vector<std::uint32_t> out(pixelCount);
  for (std::size_t i = 0; i < pixelCount; ++i) {
    const std::uint32_t a = rgba[i * 4 + 3];
    // Adding 127 rounds to nearest: 3 at alpha 128 is 384 / 255 = 1.5 and becomes 2. A full 255
    // becomes exactly the alpha, so no colour byte ends up above its alpha, which Over relies on.
    const std::uint32_t r = (rgba[i * 4 + 0] * a + 127) / 255;
    const std::uint32_t g = (rgba[i * 4 + 1] * a + 127) / 255;
    const std::uint32_t b = (rgba[i * 4 + 2] * a + 127) / 255;
    out[i] = r | (g << 8) | (b << 16) | (a << 24);
  }
  return out;
}

namespace {

inline std::uint32_t Scale8(std::uint32_t c, std::uint32_t f) noexcept {  // c * f / 255, both 0..255
  // Divides by 255 with shifts and still rounds to nearest: 255 * 255 + 128 = 65153, plus 254 is
  // 65407, and the shift gives 255, so full times full stays full.
  const std::uint32_t t = c * f + 128;
  return (t + (t >> 8)) >> 8;
}

// Source-over of a premultiplied source onto the destination.
inline std::uint32_t Over(std::uint32_t src, std::uint32_t dst) noexcept {
  const std::uint32_t inv = 255 - (src >> 24);
  // Two channels share one word in 16-bit lanes. A lane reaches at most 65025 + 128 + 254 = 65407,
  // so it cannot carry into its neighbour.
  std::uint32_t rb = (dst & 0x00FF00FFu) * inv + 0x00800080u;
  rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
  std::uint32_t ag = ((dst >> 8) & 0x00FF00FFu) * inv + 0x00800080u;
  // Green and alpha already sit in the high byte of their lanes, where the packed pixel wants
  // them, so the last shift is left out.
  ag = (ag + ((ag >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
  // The plain addition cannot carry between bytes as long as each source channel is at most the
  // source alpha: the scaled destination is at most 255 minus that alpha.
  return src + (rb | ag);
}

// All four premultiplied channels times one factor (a white tint with alpha).
inline std::uint32_t ScaleAll(std::uint32_t s, std::uint32_t f) noexcept {
  // The same two-lane arithmetic as in Over, so each channel rounds just as Scale8 would round it.
  std::uint32_t rb = (s & 0x00FF00FFu) * f + 0x00800080u;
  rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
  std::uint32_t ag = ((s >> 8) & 0x00FF00FFu) * f + 0x00800080u;
  ag = (ag + ((ag >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
  return rb | ag;
}

// The factors are a premultiplied tint in the order r, g, b, a. With both inputs premultiplied the
// result is too, so it can go straight into Over.
inline std::uint32_t Modulate(std::uint32_t s, const std::uint32_t f[4]) noexcept {
  return Scale8(s & 0xFF, f[0]) | (Scale8((s >> 8) & 0xFF, f[1]) << 8) | (Scale8((s >> 16) & 0xFF, f[2]) << 16) |
         (Scale8(s >> 24, f[3]) << 24);
}

}  // namespace

// Maps each pixel centre back to a and b, its position along the two edges, solves per row for the
// span where both are in range, and steps the texel position along it. Corners 0, 1 and 3 with
// their uv define the mapping; corner 2 only widens the bounding box and uv[2] is not read.
void RasterQuad(const RasterTarget& target, const RasterTexture& texture, const Vec2 corners[4], const Vec2 uv[4],
                Color tint) {
  if (!texture.texels || texture.size.width <= 0 || texture.size.height <= 0) return;
  // P = c0 + a * e1 + b * e2 with e1 along the top edge and e2 down the left one.
  const Vec2 c0 = corners[0];
  const Vec2 e1 = corners[1] - c0;
  const Vec2 e2 = corners[3] - c0;
  const float det = Cross(e1, e2);
  // A parallelogram with almost no area has no usable inverse. A mirrored quad has a negative det
  // and is still drawn.
  if (std::fabs(det) < 1e-6f) return;
  const float inv = 1.0f / det;
  // a = cross(P - c0, e2) / det, b = cross(e1, P - c0) / det: linear in x and y.
  const float daDx = e2.y * inv, daDy = -e2.x * inv;
  const float dbDx = -e1.y * inv, dbDy = e1.x * inv;

  float minX = c0.x, maxX = c0.x, minY = c0.y, maxY = c0.y;
  for (int i = 1; i < 4; ++i) {
    minX = std::min(minX, corners[i].x);
    maxX = std::max(maxX, corners[i].x);
    minY = std::min(minY, corners[i].y);
    maxY = std::max(maxY, corners[i].y);
  }
  if (!std::isfinite(minX) || !std::isfinite(maxX) || !std::isfinite(minY) || !std::isfinite(maxY)) return;
  // The bounds are half-open and cut to the clip. The clip has to lie inside the pixel buffer,
  // because the loops below write without looking at target.size.
  const int x0 = std::max(target.clip.x, static_cast<int>(std::floor(std::max(minX, -1e8f))));
  const int x1 = std::min(target.clip.x + target.clip.w, static_cast<int>(std::ceil(std::min(maxX, 1e8f))));
  const int y0 = std::max(target.clip.y, static_cast<int>(std::floor(std::max(minY, -1e8f))));
  const int y1 = std::min(target.clip.y + target.clip.h, static_cast<int>(std::ceil(std::min(maxY, 1e8f))));
  if (x0 >= x1 || y0 >= y1) return;

  const int tw = texture.size.width, th = texture.size.height;
  // Texel coordinates as 16.16 fixed point, linear in a and b.
  const float u0 = uv[0].x * tw, v0 = uv[0].y * th;
  const float duDa = (uv[1].x - uv[0].x) * tw, dvDa = (uv[1].y - uv[0].y) * th;
  const float duDb = (uv[3].x - uv[0].x) * tw, dvDb = (uv[3].y - uv[0].y) * th;

  const std::uint32_t ta = ToByte(tint.a);
  // The tint's colour is multiplied by its alpha to match the premultiplied texels. White at alpha
  // 128 gives 128 four times, which selects mode 1; red at alpha 128 gives 128, 0, 0, 128 and
  // needs mode 2.
  const std::uint32_t factors[4] = {Scale8(ToByte(tint.r), ta), Scale8(ToByte(tint.g), ta), Scale8(ToByte(tint.b), ta),
                                    ta};
  // Three loops by tint: none, a uniform fade (white tint), any colour.
  const int mode = factors[0] == 255 && factors[1] == 255 && factors[2] == 255 && ta == 255 ? 0
                   : factors[0] == ta && factors[1] == ta && factors[2] == ta             ? 1
                                                                                          : 2;
  if (ta == 0) return;

  for (int y = y0; y < y1; ++y) {
    const float py = static_cast<float>(y) + 0.5f - c0.y;
    // Values of a and b at the centre of column x0; each pixel to the right adds daDx and dbDx.
    const float aRow = (static_cast<float>(x0) + 0.5f - c0.x) * daDx + py * daDy;
    const float bRow = (static_cast<float>(x0) + 0.5f - c0.x) * dbDx + py * dbDy;
    // The x-span where 0 <= a < 1 and 0 <= b < 1 (pixel centres).
    float lo = 0.0f, hi = static_cast<float>(x1 - x0);
    // Narrows lo..hi to the steps where start + slope * t is within 0..1. With start -0.5 and
    // slope 0.25 the crossings are 2 and 6, so pixels 2 to 5 remain. With a flat slope the value
    // is constant along the row, so the row is kept as it is or emptied through hi = -1.
    auto limit = [&](float start, float slope) {
      if (std::fabs(slope) < 1e-12f) {
        if (start < 0.0f || start >= 1.0f) hi = -1.0f;
        return;
      }
      float t0 = (0.0f - start) / slope, t1 = (1.0f - start) / slope;
      if (t0 > t1) std::swap(t0, t1);
      lo = std::max(lo, t0);
      hi = std::min(hi, t1);
    };
    limit(aRow, daDx);
    limit(bRow, dbDx);
    // A nearly flat slope can put a crossing far outside the row, so both ends are bounded before
    // they are converted to int.
    lo = std::min(lo, static_cast<float>(x1 - x0));
    hi = std::max(hi, -1.0f);
    const int xs = x0 + static_cast<int>(std::ceil(lo));
    const int xe = x0 + static_cast<int>(std::ceil(hi));
    if (xs >= std::min(xe, x1)) continue;
    const float aStart = aRow + static_cast<float>(xs - x0) * daDx;
    const float bStart = bRow + static_cast<float>(xs - x0) * dbDx;
    // The upper 16 bits are the texel index: 2.5 is stored as 163840, and >> 16 gives 2. Texel
    // positions have to stay below 32768 to fit.
    std::int32_t u = static_cast<std::int32_t>((u0 + aStart * duDa + bStart * duDb) * 65536.0f);
    std::int32_t v = static_cast<std::int32_t>((v0 + aStart * dvDa + bStart * dvDb) * 65536.0f);
    const std::int32_t du = static_cast<std::int32_t>((daDx * duDa + dbDx * duDb) * 65536.0f);
    const std::int32_t dv = static_cast<std::int32_t>((daDx * dvDa + dbDx * dvDb) * 65536.0f);
    auto* row = reinterpret_cast<std::uint32_t*>(target.pixels + static_cast<std::ptrdiff_t>(y) * target.pitch);
    const int end = std::min(xe, x1);
    const std::uint32_t* texels = texture.texels;
    // Repeated steps gather rounding error, so an index may land just past the edge; the clamp
    // repeats the border texel instead of reading outside the texture.
    auto fetch = [&](std::int32_t uu, std::int32_t vv) {
      const int tx = std::clamp(uu >> 16, 0, tw - 1);
      const int ty = std::clamp(vv >> 16, 0, th - 1);
      return texels[ty * tw + tx];
    };
    if (mode == 0 && dv == 0) {
      // Unrotated (sprites at rest, every glyph): one texel row per span.
      const std::uint32_t* texRow = texels + std::clamp(v >> 16, 0, th - 1) * tw;
      for (int x = xs; x < end; ++x, u += du) {
        const std::uint32_t s = texRow[std::clamp(u >> 16, 0, tw - 1)];
        const std::uint32_t a = s >> 24;
        // With alpha 255 Over would return the source unchanged, so the destination need not be
        // read. With alpha 0 a premultiplied texel adds nothing and the pixel is left alone.
        if (a == 255) {
          row[x] = s;
        } else if (a != 0) {
          row[x] = Over(s, row[x]);
        }
      }
    } else if (mode == 0) {
      for (int x = xs; x < end; ++x, u += du, v += dv) {
        const std::uint32_t s = fetch(u, v);
        const std::uint32_t a = s >> 24;
        if (a == 255) {
          row[x] = s;
        } else if (a != 0) {
          row[x] = Over(s, row[x]);
        }
      }
    } else if (mode == 1) {
      for (int x = xs; x < end; ++x, u += du, v += dv) {
        const std::uint32_t s = fetch(u, v);
        // No shortcut for opaque texels here: in this mode ta is below 255, so the scaled texel is
        // always translucent.
        if ((s >> 24) != 0) row[x] = Over(ScaleAll(s, ta), row[x]);
      }
    } else {
      for (int x = xs; x < end; ++x, u += du, v += dv) {
        const std::uint32_t s = fetch(u, v);
        if ((s >> 24) != 0) row[x] = Over(Modulate(s, factors), row[x]);
      }
    }
  }
}

// Describes each channel as a plane through the three corners and fills each row between its edge
// crossings. Either winding works, as the signed area cancels out in the slopes and the span takes
// the smallest and largest crossing.
void RasterTriangle(const RasterTarget& target, const Vec2 points[3], const Color colors[3]) {
  const Vec2 a = points[0], b = points[1], c = points[2];
  const float area = Cross(b - a, c - a);
  if (!std::isfinite(area) || std::fabs(area) < 1e-6f) return;
  const int y0 = std::max(target.clip.y, static_cast<int>(std::floor(std::max(std::min({a.y, b.y, c.y}), -1e8f))));
  const int y1 =
      std::min(target.clip.y + target.clip.h, static_cast<int>(std::ceil(std::min(std::max({a.y, b.y, c.y}), 1e8f))));
  const int clipX0 = target.clip.x, clipX1 = target.clip.x + target.clip.w;
  // Each channel (premultiplied, 0..255) is a plane over the screen: value = base + dx * x + dy * y.
  float base[4], dx[4], dy[4];
  for (int ch = 0; ch < 4; ++ch) {
    auto channel = [ch](const Color& col) {
      const float alpha = std::clamp(col.a, 0.0f, 1.0f);
      const float v = ch == 0 ? col.r : ch == 1 ? col.g : ch == 2 ? col.b : 1.0f;
      // Multiplying by alpha before interpolating keeps the hidden colour of a clear corner out of
      // the blend: halfway from opaque red to clear green is half-transparent pure red.
      return std::clamp(v, 0.0f, 1.0f) * alpha * 255.0f;
    };
    const float va = channel(colors[0]), vb = channel(colors[1]), vc = channel(colors[2]);
    // Corners (0,0), (10,0), (0,10) with values 0, 255, 0 have area 100, so dx is 2550 / 100 =
    // 25.5 per pixel and dy is 0.
    dx[ch] = ((vb - va) * (c.y - a.y) - (vc - va) * (b.y - a.y)) / area;
    dy[ch] = ((vc - va) * (b.x - a.x) - (vb - va) * (c.x - a.x)) / area;
    base[ch] = va - dx[ch] * a.x - dy[ch] * a.y;
  }
  const Vec2 edges[3][2] = {{a, b}, {b, c}, {c, a}};
  for (int y = y0; y < y1; ++y) {
    const float py = static_cast<float>(y) + 0.5f;
    float left = 1e30f, right = -1e30f;
    for (const auto& e : edges) {
      const Vec2 p = e[0], q = e[1];
      // The lower y bound counts and the upper does not, so a row centre exactly on an edge shared
      // by two stacked triangles is drawn by one of them. Horizontal edges are skipped, which also
      // avoids dividing by zero below.
      if ((py < std::min(p.y, q.y)) || (py >= std::max(p.y, q.y)) || p.y == q.y) continue;
      const float x = p.x + (py - p.y) * (q.x - p.x) / (q.y - p.y);
      left = std::min(left, x);
      right = std::max(right, x);
    }
    if (left > right) continue;
    left = std::max(left, static_cast<float>(clipX0) - 1.0f);
    right = std::min(right, static_cast<float>(clipX1) + 1.0f);
    // Picks pixels whose centres lie in left <= centre < right: 2.3 to 5.5 gives pixels 2, 3 and
    // 4.
    const int xs = std::max(clipX0, static_cast<int>(std::ceil(left - 0.5f)));
    const int xe = std::min(clipX1, static_cast<int>(std::ceil(right - 0.5f)));
    auto* row = reinterpret_cast<std::uint32_t*>(target.pixels + static_cast<std::ptrdiff_t>(y) * target.pitch);
    for (int x = xs; x < xe; ++x) {
      const float px = static_cast<float>(x) + 0.5f;
      std::uint32_t bytes[4];
      for (int ch = 0; ch < 4; ++ch) {
        bytes[ch] = static_cast<std::uint32_t>(std::clamp(base[ch] + dx[ch] * px + dy[ch] * py, 0.0f, 255.0f) + 0.5f);
      }
      // Each channel is computed and rounded separately, so a colour may end up just above alpha;
      // the cap restores what Over's addition needs.
      bytes[0] = std::min(bytes[0], bytes[3]);
      bytes[1] = std::min(bytes[1], bytes[3]);
      bytes[2] = std::min(bytes[2], bytes[3]);
      const std::uint32_t s = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (bytes[3] << 24);
      if (bytes[3] == 255) {
        row[x] = s;
      } else if (bytes[3] != 0) {
        row[x] = Over(s, row[x]);
      }
    }
  }
}

}  // namespace Brindlecove::Render::Detail

namespace Brindlecove::Render::Detail {

// Workers wait on a generation counter; each flush hands out bands of rows.
struct QuadBatch::Pool {
  std::vector<std::thread> threads;
  std::mutex mutex;
  std::condition_variable wake, done;
  // Goes up once per Run. A worker compares it with the last value it saw, so it neither repeats a
  // job on a spurious wake-up nor misses one announced before it started waiting.
  std::uint64_t generation = 0;
  // Workers that have not finished the current job; changed only under the mutex.
  int pending = 0;
  bool quit = false;
  std::function<void(int)> job;  // band index
  int bands = 1;

  explicit Pool(int workers) {
    // One band more than there are workers, because the thread calling Run draws band 0.
    bands = workers + 1;
    for (int i = 0; i < workers; ++i) {
      threads.emplace_back([this, band = i + 1] {
        std::uint64_t seen = 0;
        for (;;) {
          std::unique_lock lock(mutex);
          wake.wait(lock, [&] { return quit || generation != seen; });
          if (quit) return;
          seen = generation;
          lock.unlock();
          // Runs unlocked so the bands overlap in time. This works because Run replaces job only
          // after the previous call has seen pending reach 0.
          job(band);
          lock.lock();
          if (--pending == 0) done.notify_one();
        }
      });
    }
  }
  ~Pool() {
    {
      std::lock_guard lock(mutex);
      // Set under the mutex so that a worker cannot check the old value and then sleep through the
      // notification.
      quit = true;
    }
    wake.notify_all();
    for (auto& t : threads) t.join();
  }
  void Run(std::function<void(int)> work) {
    {
      std::lock_guard lock(mutex);
      job = std::move(work);
      // Job, count and generation change under one lock, so a woken worker sees all three
      // together.
      pending = bands - 1;
      ++generation;
    }
    wake.notify_all();
    job(0);  // the caller takes the first band
    std::unique_lock lock(mutex);
    // The job refers to locals of the caller, so Run must not return while a worker still uses
    // them.
    done.wait(lock, [&] { return pending == 0; });
  }
};

namespace {
// Cores this process may run on (a CI runner or taskset may allow fewer than the machine has).
unsigned UsableCores() {
#ifdef __linux__
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof(set), &set) == 0) return static_cast<unsigned>(CPU_COUNT(&set));
#endif
  // hardware_concurrency may return 0 when the count is unknown.
  return std::max(1u, std::thread::hardware_concurrency());
}
}  // namespace

QuadBatch::QuadBatch() = default;
// Defined here because unique_ptr needs the complete Pool type to destroy it, and the header only
// declares it.
QuadBatch::~QuadBatch() = default;

void QuadBatch::Add(const QuadCommand& command) {
  _commands.push_back(command);
  const Vec2 e1 = command.corners[1] - command.corners[0];
  const Vec2 e2 = command.corners[3] - command.corners[0];
  // The cross product of two edges is the area in pixels, 5000 for a 100 by 50 quad. The clip is
  // not taken into account, so this is an estimate of the work.
  _area += std::fabs(Cross(e1, e2));
}

void QuadBatch::Add(const TriangleCommand& command) {
  _commands.push_back(command);
  _area += 0.5f * std::fabs(Cross(command.points[1] - command.points[0], command.points[2] - command.points[0]));
}

void QuadBatch::Flush(const RasterTarget& target, int bands) {
  if (_commands.empty()) return;
  if (bands <= 0) {
    // Below ~150k pixels a hand-off costs more than it saves; past 8 bands memory is the limit.
    constexpr float kParallelArea = 150000.0f;
    // One 400 by 400 quad (160000) is split, while a hundred 32 by 32 sprites (102400) stay on the
    // caller.
    bands = _area >= kParallelArea ? static_cast<int>(std::min(UsableCores(), 8u)) : 1;
  }
  if (bands > 1 && (!_pool || _pool->bands != bands)) _pool = std::make_unique<Pool>(bands - 1);
  auto drawBand = [&](int band, int bands) {
    const int rows = target.size.height;
    // Neighbouring bands share the same rounded boundary, so no row is lost or drawn twice: 100
    // rows in 3 bands give 0-33, 33-66 and 66-100, ends excluded.
    const int from = rows * band / bands, to = rows * (band + 1) / bands;
    for (const auto& command : _commands) {
      const RectI& clip = std::visit([](const auto& c) -> const RectI& { return c.clip; }, command);
      RasterTarget t = target;
      const int y0 = std::max(clip.y, from), y1 = std::min(clip.y + clip.h, to);
      if (y0 >= y1) continue;
      t.clip = {clip.x, y0, clip.w, y1 - y0};
      if (const auto* q = std::get_if<QuadCommand>(&command)) {
        RasterQuad(t, q->texture, q->corners, q->uv, q->tint);
      } else {
        const auto& tri = std::get<TriangleCommand>(command);
        RasterTriangle(t, tri.points, tri.colors);
      }
    }
  };
  if (bands > 1) {
    _pool->Run([&](int band) { drawBand(band, bands); });
  } else {
    drawBand(0, 1);
  }
  // Clearing also releases the keepAlive owners of the textures, so it has to wait until all bands
  // are drawn.
  _commands.clear();
  _area = 0.0f;
}

}  // namespace Brindlecove::Render::Detail
