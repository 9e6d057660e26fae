// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "engine/render/color.hpp"
#include "engine/render/geometry.hpp"
#include "engine/render/image.hpp"
#include "engine/render/tessellate.hpp"
#include "engine/render/texture.hpp"

struct SDL_Renderer;

namespace Brindlecove::Render {

class Window;

// Draws in output pixels (origin top-left, y down); cameras turn world
// positions into these. One Renderer per window or offscreen surface.
class Renderer {
 public:
  // Software renderer into an RGBA surface of `size`; needs no display and no SDL_Init.
  [[nodiscard]] static std::unique_ptr<Renderer> CreateOffscreen(Size size);
  // Renderer for a window; `software` forces SDL's software renderer. Throws when none can be made.
  [[nodiscard]] static std::unique_ptr<Renderer> CreateForWindow(Window& window, bool software = false);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  [[nodiscard]] Size OutputSize() const noexcept;
  [[nodiscard]] bool IsOffscreen() const noexcept;
  // SDL's name of the backend ("software", "opengl", ...).
  [[nodiscard]] std::string DriverName() const;

  // Textures live until their last shared_ptr goes; keep none past the Renderer.
  [[nodiscard]] std::shared_ptr<Texture> CreateTexture(const Image& image);
  // Replaces a texture's pixels; `image` must be the texture's size.
  void UpdateTexture(Texture& texture, const Image& image);
  // Replaces the pixels of `rect` (inside the texture, `image`'s size).
  void UpdateTexture(Texture& texture, const Image& image, RectI rect);

  void Clear(Color color);
  // Restricts drawing to `rect` (output pixels); nullopt lifts it.
  void SetClip(std::optional<RectI> rect);

  // Triangles, optionally textured (uv in 0..1, vertex colours tint).
  void DrawMesh(const Texture* texture, const Mesh& mesh);
  // A textured quad: corners top-left, top-right, bottom-right, bottom-left.
  void DrawQuad(const Texture& texture, const std::array<Vec2, 4>& corners, RectF uv, Color tint);
  void FillRect(RectF rect, Color color);
  void FillPolygon(std::span<const Vec2> points, Color color);
  void DrawPolyline(std::span<const Vec2> points, float width, Color start, Color end, bool closed);

  // Masking: draws between BeginMaskedContent() and BeginMaskShape() are
  // kept only where the draws between BeginMaskShape() and EndMask() cover
  // (their alpha scales the content's). Not nestable.
  void BeginMaskedContent();
  void BeginMaskShape();
  void EndMask();
  [[nodiscard]] bool InMask() const noexcept;

  // Blurs what is already drawn inside `rect` (as three box passes of
  // `radius` output pixels would, computed at reduced size) and lays `tint`
  // over it; a tint of alpha 0 leaves the blur alone, a radius of 0 the tint.
  void DrawBlurPanel(RectI rect, int radius, Color tint);
  // Full-output overlay (fades to and from a colour).
  void DrawFade(Color color);

  // What has been drawn so far on the output.
  [[nodiscard]] Image ReadPixels() const;
  [[nodiscard]] bool SaveScreenshot(const std::string& path) const;
  // Shows the frame in the window (nothing for offscreen).
  void Present();

  [[nodiscard]] SDL_Renderer* Native() const noexcept;

 private:
  struct State;
  explicit Renderer(std::unique_ptr<State> state);
  std::unique_ptr<State> _state;
};

}  // namespace Brindlecove::Render
