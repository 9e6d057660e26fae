// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "engine/render/geometry.hpp"

namespace Brindlecove::Render {

// CPU-side RGBA8 pixels, rows top to bottom, no padding.
struct Image {
  Size size;
  std::vector<std::uint8_t> rgba;

  [[nodiscard]] bool Empty() const noexcept { return size.width <= 0 || size.height <= 0; }
  [[nodiscard]] const std::uint8_t* Pixel(int x, int y) const noexcept {
    return rgba.data() + (static_cast<std::size_t>(y) * size.width + x) * 4;
  }
};

// PNG, JPEG or SVG (at its own size) from a file; nullopt when it cannot be read.
[[nodiscard]] std::optional<Image> LoadImageFile(const std::filesystem::path& path);
// SVG rasterised to `width` x `height` (0 keeps that side proportional).
[[nodiscard]] std::optional<Image> LoadSvgFile(const std::filesystem::path& path, int width, int height);
// Writes a PNG; false (and nothing half-written left behind) on failure.
[[nodiscard]] bool SavePng(const Image& image, const std::filesystem::path& path);

struct ImageDifference {
  bool sameSize = false;
  double meanAbsolute = 0.0;   // mean over all channels, 0..255
  int maxChannel = 0;          // largest single-channel difference
  double differingFraction = 0.0;  // pixels with any channel off by more than the threshold
};

// Per-channel comparison; `threshold` decides which pixels count as differing.
[[nodiscard]] ImageDifference CompareImages(const Image& a, const Image& b, int threshold = 16);

}  // namespace Brindlecove::Render
