// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>

struct _TTF_Font;

namespace Brindlecove::Render {

// One face at one pixel size. Metrics are cached per code point.
class Font {
 public:
  Font(_TTF_Font* font, int pixelSize) noexcept : _font(font), _pixelSize(pixelSize) {}
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  [[nodiscard]] int PixelSize() const noexcept { return _pixelSize; }
  // Pen advance of `codepoint` in pixels; 0 for a glyph the face lacks and cannot substitute.
  [[nodiscard]] float Advance(char32_t codepoint);
  [[nodiscard]] float Kerning(char32_t previous, char32_t next) const noexcept;
  [[nodiscard]] float Ascent() const noexcept;
  [[nodiscard]] float LineHeight() const noexcept;
  [[nodiscard]] _TTF_Font* Native() const noexcept { return _font; }

 private:
  _TTF_Font* _font;
  int _pixelSize;
  std::unordered_map<char32_t, float> _advances;
};

// Opens faces on demand and keeps them; one per (file, pixel size).
class FontLibrary {
 public:
  // The bundled face of the game: DejaVu Sans from the system's fonts.
  static std::filesystem::path DefaultFontFile();

  FontLibrary();
  ~FontLibrary();
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;

  // Throws std::runtime_error naming the file when it cannot be opened. Sizes clamp to 1..512 px.
  [[nodiscard]] Font& Get(const std::filesystem::path& file, int pixelSize);
  [[nodiscard]] Font& Get(int pixelSize) { return Get(DefaultFontFile(), pixelSize); }
  // Faces opened so far (each file and size once).
  [[nodiscard]] std::size_t OpenFaceCount() const noexcept { return _fonts.size(); }

 private:
  std::map<std::pair<std::string, int>, std::unique_ptr<Font>> _fonts;
};

}  // namespace Brindlecove::Render
