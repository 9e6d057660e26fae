// SPDX-License-Identifier: MIT
#include "engine/render/font.hpp"

#include <SDL_ttf.h>

#include <algorithm>
#include <stdexcept>

namespace Brindlecove::Render {

Font::~Font() {
  for (TTF_Font* fallback : _fallbacks) TTF_CloseFont(fallback);
  TTF_CloseFont(_font);
}

const std::vector<TTF_Font*>& Font::Fallbacks() const noexcept {
  if (!_fallbacksOpened) {
    // Set before the loop, so a file that fails to open is passed over for good instead of being
    // retried at each missing glyph.
    _fallbacksOpened = true;
    for (const auto& file : _fallbackFiles) {
      if (TTF_Font* face = TTF_OpenFont(file.c_str(), _pixelSize)) {
        TTF_SetFontHinting(face, TTF_HINTING_LIGHT);
        _fallbacks.push_back(face);
      }
    }
  }
  return _fallbacks;
}

Font::Resolved Font::Resolve(char32_t codepoint) const noexcept {
  const auto has = [](TTF_Font* face, char32_t c) { return TTF_GlyphIsProvided32(face, static_cast<Uint32>(c)) != 0; };
  // Controls and spaces are laid out by the layout, not drawn.
  if (codepoint < 0x20 || has(_font, codepoint)) return {_font, codepoint, 0};
  for (TTF_Font* fallback : Fallbacks())
    if (has(fallback, codepoint)) return {fallback, codepoint, TTF_FontAscent(_font) - TTF_FontAscent(fallback)};
  return {_font, has(_font, U'\uFFFD') ? U'\uFFFD' : U'?', 0};
}

float Font::Advance(char32_t codepoint) {
  if (auto it = _advances.find(codepoint); it != _advances.end()) return it->second;
  int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
  const Resolved glyph = Resolve(codepoint);
  if (TTF_GlyphMetrics32(glyph.face, static_cast<Uint32>(glyph.codepoint), &minx, &maxx, &miny, &maxy, &advance) != 0)
    advance = 0;
  // A failed measurement is cached as 0 too, so it is not repeated.
  _advances.emplace(codepoint, static_cast<float>(advance));
  return static_cast<float>(advance);
}

float Font::Kerning(char32_t previous, char32_t next) const noexcept {
  return static_cast<float>(TTF_GetFontKerningSizeGlyphs32(_font, static_cast<Uint32>(previous), static_cast<Uint32>(next)));
}

float Font::Ascent() const noexcept { return static_cast<float>(TTF_FontAscent(_font)); }
float Font::LineHeight() const noexcept { return static_cast<float>(TTF_FontLineSkip(_font)); }

std::filesystem::path FontLibrary::DefaultFontFile() { return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"; }

std::vector<std::filesystem::path> FontLibrary::FallbackFontFiles() {
  return {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
          "/usr/share/fonts/truetype/ancient-scripts/Symbola_hint.ttf",
          "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};
}

FontLibrary::FontLibrary() {
  if (TTF_Init() != 0) throw std::runtime_error(std::string("FontLibrary: the font engine did not start: ") + TTF_GetError());
}

FontLibrary::~FontLibrary() {
  // Each Font closes its faces as it is destroyed, which has to happen while SDL_ttf is still
  // running.
  _fonts.clear();
  TTF_Quit();
}

Font& FontLibrary::Get(const std::filesystem::path& file, int pixelSize) {
  // Clamped before the key is built, so requests for 600 and 512 share one entry.
  pixelSize = std::clamp(pixelSize, 1, 512);
  auto key = std::make_pair(file.string(), pixelSize);
  if (auto it = _fonts.find(key); it != _fonts.end()) return *it->second;
  TTF_Font* font = TTF_OpenFont(key.first.c_str(), pixelSize);
  if (!font) throw std::runtime_error("FontLibrary: cannot open font " + key.first + " (install fonts-dejavu-core?): " + TTF_GetError());
  TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
  std::vector<std::filesystem::path> fallbacks;
  std::error_code error;
  for (const auto& fallback : FallbackFontFiles()) {
    // The requested file is left out because it would lack the same glyphs; the error_code
    // overload reports a failed check without throwing.
    if (fallback == file || !std::filesystem::is_regular_file(fallback, error)) continue;
    fallbacks.push_back(fallback);
  }
  auto [it, inserted] = _fonts.emplace(std::move(key), std::make_unique<Font>(font, pixelSize, std::move(fallbacks)));
  return *it->second;
}

}  // namespace Brindlecove::Render
