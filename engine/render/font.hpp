// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>
#include <utility>

struct _TTF_Font;

namespace Brindlecove::Render {

// One face at one pixel size, with the faces that stand in for the code
// points it lacks (tried in order). Metrics are cached per code point.
class Font {
 public:
  // fallbackFiles are opened at this size the first time the face lacks a
  // code point: most texts never need them, and every new size would open them.
  Font(_TTF_Font* font, int pixelSize, std::vector<std::filesystem::path> fallbackFiles = {}) noexcept
      : _font(font), _pixelSize(pixelSize), _fallbackFiles(std::move(fallbackFiles)) {}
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
  // The glyph drawn for `codepoint`: the first face of the chain that has it,
  // else U+FFFD (or '?') of the main face, never the empty box of a missing glyph.
  struct Resolved {
    _TTF_Font* face;
    char32_t codepoint;
    int yOffset;  // pixels down so a stand-in face's baseline meets the main face's
  };
  [[nodiscard]] Resolved Resolve(char32_t codepoint) const noexcept;

 private:
  const std::vector<_TTF_Font*>& Fallbacks() const noexcept;

  _TTF_Font* _font;
  int _pixelSize;
  std::vector<std::filesystem::path> _fallbackFiles;
  mutable std::vector<_TTF_Font*> _fallbacks;
  mutable bool _fallbacksOpened = false;
  std::unordered_map<char32_t, float> _advances;
};

// Opens faces on demand and keeps them; one per (file, pixel size).
class FontLibrary {
 public:
  // The bundled face of the game: DejaVu Sans from the system's fonts.
  static std::filesystem::path DefaultFontFile();
  // Faces for the scripts and symbols the default face lacks (CJK, emoji and
  // other symbols; Debian's fonts-noto-cjk and fonts-symbola), in the order
  // they are tried. A missing file is skipped.
  static std::vector<std::filesystem::path> FallbackFontFiles();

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
