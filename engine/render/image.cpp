// SPDX-License-Identifier: MIT
#include "engine/render/image.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <system_error>

namespace Brindlecove::Render {

namespace {

// Reads picture files into tightly packed RGBA8 pixels, writes such pixels as PNG and measures how
// far two images differ. LoadImageFile sends .svg files to LoadSvgFile and the rest to IMG_Load;
// both routes end in FromSurface, which takes over the surface, treats null as a failed load and
// copies the pixels out. SurfacePtr frees a surface on whichever path returns. Failures are
// reported as nullopt or false.
struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const noexcept { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

std::optional<Image> FromSurface(SDL_Surface* raw) {
  SurfacePtr rgba(raw);
  if (!rgba) return std::nullopt;
  // At most two copies of the pixels at once (a 1080p backdrop is 8 MB each):
  // the decoded surface goes as soon as it is converted, and one already in
  // RGBA order (as rasterised SVGs are) is not converted at all.
  if (rgba->format->format != SDL_PIXELFORMAT_RGBA32) {
    // The conversion finishes before reset frees the old surface, so its source is still alive
    // while it is read.
    rgba.reset(SDL_ConvertSurfaceFormat(rgba.get(), SDL_PIXELFORMAT_RGBA32, 0));
    if (!rgba) return std::nullopt;
  }
  Image image;
  image.size = {rgba->w, rgba->h};
  image.rgba.resize(static_cast<std::size_t>(rgba->w) * rgba->h * 4);
  SDL_LockSurface(rgba.get());
  // Rows are copied one at a time because a surface's pitch may exceed width * 4, while Image has
  // no padding.
  for (int y = 0; y < rgba->h; ++y) {
    std::memcpy(image.rgba.data() + static_cast<std::size_t>(y) * rgba->w * 4,
                static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<std::size_t>(y) * rgba->pitch,
                static_cast<std::size_t>(rgba->w) * 4);
  }
  SDL_UnlockSurface(rgba.get());
  return image;
}

// ext must be lower case and include the dot, as only the path's extension is folded.
bool HasExtension(const std::filesystem::path& path, const char* ext) {
  std::string e = path.extension().string();
  for (auto& c : e) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return e == ext;
}

}  // namespace

std::optional<Image> LoadImageFile(const std::filesystem::path& path) {
  if (HasExtension(path, ".svg")) return LoadSvgFile(path, 0, 0);
  return FromSurface(IMG_Load(path.string().c_str()));
}

std::optional<Image> LoadSvgFile(const std::filesystem::path& path, int width, int height) {
  SDL_RWops* rw = SDL_RWFromFile(path.string().c_str(), "rb");
  if (!rw) return std::nullopt;
  SDL_Surface* surface = IMG_LoadSizedSVG_RW(rw, width, height);
  // IMG_LoadSizedSVG_RW leaves the stream open, so it is closed here whether or not decoding
  // worked.
  SDL_RWclose(rw);
  return FromSurface(surface);
}

bool SavePng(const Image& image, const std::filesystem::path& path) {
  if (image.Empty()) return false;
  // The surface borrows the pixels instead of copying them, so image must outlive it and freeing
  // the surface leaves them alone.
  SurfacePtr surface(SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(image.rgba.data()),
                                                        image.size.width, image.size.height, 32,
                                                        image.size.width * 4, SDL_PIXELFORMAT_RGBA32));
  if (!surface) return false;
  // Write beside the target and rename, so a reader never sees half a PNG.
  std::filesystem::path temp = path;
  temp += ".tmp";
  if (IMG_SavePNG(surface.get(), temp.string().c_str()) != 0) {
    std::error_code ignored;
    std::filesystem::remove(temp, ignored);
    return false;
  }
  std::error_code ec;
  std::filesystem::rename(temp, path, ec);
  return !ec;
}

ImageDifference CompareImages(const Image& a, const Image& b, int threshold) {
  ImageDifference diff;
  // Two empty images do not count as the same size, which also keeps the divisions below from
  // meeting zero pixels.
  diff.sameSize = a.size == b.size && !a.Empty();
  if (!diff.sameSize) return diff;
  const std::size_t pixels = static_cast<std::size_t>(a.size.width) * a.size.height;
  std::uint64_t total = 0;
  std::size_t differing = 0;
  for (std::size_t i = 0; i < pixels; ++i) {
    int worst = 0;
    for (int c = 0; c < 4; ++c) {
      const int d = std::abs(int{a.rgba[i * 4 + c]} - int{b.rgba[i * 4 + c]});
      total += static_cast<std::uint64_t>(d);
      worst = std::max(worst, d);
    }
    diff.maxChannel = std::max(diff.maxChannel, worst);
    // A pixel counts once, by its worst channel, alpha included: at threshold 16 a difference of
    // 16 is tolerated and 17 counts.
    if (worst > threshold) ++differing;
  }
  // Two pixels with a single channel off by 80 average 80 / 8 = 10.
  diff.meanAbsolute = static_cast<double>(total) / static_cast<double>(pixels * 4);
  diff.differingFraction = static_cast<double>(differing) / static_cast<double>(pixels);
  return diff;
}

}  // namespace Brindlecove::Render
