// SPDX-License-Identifier: MIT
#include "engine/render/renderer.hpp"

#include <SDL.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "engine/render/panel_blur.hpp"
#include "engine/render/software_raster.hpp"
#include "engine/render/window.hpp"

namespace Brindlecove::Render {

Texture::~Texture() {
  if (_texture) SDL_DestroyTexture(_texture);
}

namespace {

SDL_Color ToSdl(const Color& c) noexcept {
  return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
}

// The steps of a mask: BeginMaskedContent moves None to Content, BeginMaskShape moves on to Shape,
// and EndMask returns to None. Each throws std::logic_error when called out of turn.
enum class MaskPhase { None, Content, Shape };

struct TextureDeleter {
  void operator()(SDL_Texture* t) const noexcept { SDL_DestroyTexture(t); }
};
using TexturePtr = std::unique_ptr<SDL_Texture, TextureDeleter>;

}  // namespace

// Everything behind the Renderer. Two drawing queues live here: SDL's own and, for an offscreen
// surface, `batch`. Whichever queue is about to receive a draw, the other must be emptied first,
// or the picture comes out in the wrong order: QueueQuad and DrawMesh flush SDL before starting a
// batch, and the methods that draw through SDL call FlushQuads.
struct Renderer::State {
  SDL_Renderer* renderer = nullptr;
  SDL_Surface* surface = nullptr;  // offscreen target, owned
  Window* window = nullptr;
  MaskPhase mask = MaskPhase::None;
  TexturePtr maskContent;
  TexturePtr maskShape;
  // Static textures for CPU compositing: SDL_UpdateTexture fills them as it
  // does streaming ones, without the streaming texture's whole-size shadow copy.
  TexturePtr scratch;
  Size scratchSize;
  Detail::PanelBlur blur;
  TexturePtr blurTexture;
  Size blurTextureSize;
  Uint32 blurFormat = SDL_PIXELFORMAT_UNKNOWN;
  std::vector<std::uint8_t> blurBand;
  // Bounds of what was drawn into the mask shape, in pixels. A maximum below the minimum means
  // that nothing has been drawn yet.
  float shapeMinX = 0, shapeMinY = 0, shapeMaxX = -1, shapeMaxY = -1;
  std::vector<SDL_Vertex> vertexScratch;
  // Remembered here as well as in SDL, because the clip has to be set again after each change of
  // render target and the rasteriser needs it too.
  std::optional<RectI> clip;

  ~State() {
    // Pending quads point at texels that may already be gone: drop them unseen.
    maskContent.reset();
    maskShape.reset();
    scratch.reset();
    blurTexture.reset();
    // The textures above go first: SDL_DestroyRenderer frees a renderer's textures itself, so
    // deleters running later would be handed dead pointers. The surface goes last, as the software
    // renderer draws into it.
    if (renderer) SDL_DestroyRenderer(renderer);
    if (surface) SDL_FreeSurface(surface);
  }

  Size Output() const noexcept {
    if (surface) return {surface->w, surface->h};
    Size s;
    SDL_GetRendererOutputSize(renderer, &s.width, &s.height);
    return s;
  }

  // Returns the mask layer in `slot`, made anew whenever the output size has changed, for instance
  // after a window is resized. The caller clears it, since a reused layer still holds the previous
  // mask's pixels.
  SDL_Texture* EnsureTarget(TexturePtr& slot) {
    const Size out = Output();
    int w = 0, h = 0;
    if (slot) SDL_QueryTexture(slot.get(), nullptr, nullptr, &w, &h);
    if (!slot || w != out.width || h != out.height) {
      slot.reset(SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, out.width, out.height));
      if (!slot) throw std::runtime_error(std::string("Renderer: cannot create a mask layer: ") + SDL_GetError());
      SDL_SetTextureBlendMode(slot.get(), SDL_BLENDMODE_BLEND);
    }
    return slot.get();
  }

  SDL_Texture* EnsureScratch(Size size) {
    if (!scratch || scratchSize.width < size.width || scratchSize.height < size.height) {
      // Each side only grows, so masks of varying size soon stop causing new textures: 100x300
      // followed by 200x50 gives 200x300. Users must therefore copy only the part they uploaded.
      scratchSize = {std::max(size.width, scratchSize.width), std::max(size.height, scratchSize.height)};
      scratch.reset(SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                      scratchSize.width, scratchSize.height));
      if (!scratch) throw std::runtime_error(std::string("Renderer: cannot create a scratch texture: ") + SDL_GetError());
      SDL_SetTextureBlendMode(scratch.get(), SDL_BLENDMODE_BLEND);
    }
    return scratch.get();
  }

  // Blurs `region` of what is drawn, tinted, as an opaque copy; false when
  // the pixels cannot be read back (the caller then lays the tint alone).
  bool Blur(const SDL_Rect& region, int radius, Color tint) {
    // The offscreen surface is read in place; a window's frame (or a mask
    // layer) is read back in bands of 64 rows, in the format its backend
    // reads without converting, so a 1080p panel needs 0.5 MB, not 8 MB.
    const bool inPlace = surface && mask == MaskPhase::None;
    const Uint32 format = surface || mask != MaskPhase::None ? SDL_PIXELFORMAT_RGBA32 : SDL_PIXELFORMAT_ARGB8888;
    // Begin, AddRows for every row and then Finish must run in this order. The reduction factor
    // comes from the radius, and `small` is the size of the picture that Finish will return.
    const Size small = blur.Begin({region.w, region.h}, radius);
    if (inPlace) {
      // SDL queues its draws; without this the surface would lack those still waiting, and the
      // blur would read an older picture. DrawBlurPanel has already emptied the quad batch.
      SDL_RenderFlush(renderer);
      const auto* base = static_cast<const std::uint8_t*>(surface->pixels);
      blur.AddRows(base + static_cast<std::ptrdiff_t>(region.y) * surface->pitch + region.x * 4, surface->pitch, 0,
                   region.h);
    } else {
      constexpr int kBandRows = 64;
      blurBand.resize(static_cast<std::size_t>(region.w) * kBandRows * 4);
      // The last band may be shorter: 150 rows are read as 64, 64 and 22. A failed read returns
      // before anything is drawn, so the caller can still lay the plain tint.
      for (int row = 0; row < region.h; row += kBandRows) {
        const SDL_Rect band{region.x, region.y + row, region.w, std::min(kBandRows, region.h - row)};
        if (SDL_RenderReadPixels(renderer, &band, format, blurBand.data(), region.w * 4) != 0) return false;
        blur.AddRows(blurBand.data(), region.w * 4, row, band.h);
      }
    }
    // The tint and the opaque alpha as bytes in the pixels' own order.
    int bpp = 0;
    Uint32 masks[4] = {0, 0, 0, 0};
    SDL_PixelFormatEnumToMasks(format, &bpp, &masks[0], &masks[1], &masks[2], &masks[3]);
    const std::uint8_t channel[4] = {ToByte(tint.r), ToByte(tint.g), ToByte(tint.b), 255};
    Uint32 packed = 0;
    // Each mask's lowest set bit tells how far to shift its channel: red in ARGB8888 has mask
    // 0x00FF0000 and is shifted by 16. Copying the packed value to memory then gives the bytes in
    // the machine's own order, so this does not depend on endianness.
    for (int c = 0; c < 4; ++c) packed |= static_cast<Uint32>(channel[c]) << std::countr_zero(masks[c]);
    std::array<std::uint8_t, 4> tintBytes{};
    std::memcpy(tintBytes.data(), &packed, 4);
    std::uint8_t alphaBytes[4];
    std::memcpy(alphaBytes, &masks[3], 4);
    // The alpha mask laid out in memory has a single 0xFF byte, and its index is the alpha byte's
    // place in a pixel: 3 for ARGB8888 on a little-endian machine.
    const int alphaByte = static_cast<int>(std::find(alphaBytes, alphaBytes + 4, std::uint8_t{0xFF}) - alphaBytes);
    // The tint is blended in here, so a caller that gets true must not lay it again. The span
    // points into the blur's own buffer and is used before the next blur overwrites it.
    const std::span<const std::uint8_t> picture = blur.Finish(tintBytes, tint.a, alphaByte);
    if (inPlace) {
      // SDL's software stretch costs three times this one, which knows its factor.
      auto* base = static_cast<std::uint8_t*>(surface->pixels);
      blur.StretchInto(base + static_cast<std::ptrdiff_t>(region.y) * surface->pitch + region.x * 4, surface->pitch);
      return true;
    }

    // Exactly the picture's size: a GPU's linear filter reads past a smaller
    // picture's last texel (37 % of it at a fourth) into a larger texture.
    if (!blurTexture || blurFormat != format || blurTextureSize != small) {
      blurTextureSize = small;
      blurFormat = format;
      blurTexture.reset(SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STATIC, blurTextureSize.width,
                                          blurTextureSize.height));
      if (!blurTexture) throw std::runtime_error(std::string("Renderer: cannot create a blur texture: ") + SDL_GetError());
      // Opaque by construction: copied, not blended.
      SDL_SetTextureBlendMode(blurTexture.get(), SDL_BLENDMODE_NONE);
      SDL_SetTextureScaleMode(blurTexture.get(), SDL_ScaleModeLinear);
    }
    const SDL_Rect upload{0, 0, small.width, small.height};
    SDL_UpdateTexture(blurTexture.get(), &upload, picture.data(), small.width * 4);
    // SDL stretches the reduced picture over the region with the texture's linear filter, doing
    // here what StretchInto does for the surface.
    SDL_RenderCopy(renderer, blurTexture.get(), &upload, &region);
    return true;
  }

  // Grows the bounds that EndMask reads back. Any geometry sent to SDL while the mask shape is
  // drawn has to pass through here; pixels outside the bounds are left out of the result.
  void TrackShapeBounds(const std::vector<SDL_Vertex>& v) {
    if (mask != MaskPhase::Shape) return;
    for (const auto& vertex : v) {
      // The first vertex replaces the empty bounds; merely growing them would leave (0, 0) inside
      // every mask and enlarge the readback.
      if (shapeMaxX < shapeMinX) {
        shapeMinX = shapeMaxX = vertex.position.x;
        shapeMinY = shapeMaxY = vertex.position.y;
      }
      shapeMinX = std::min(shapeMinX, vertex.position.x);
      shapeMaxX = std::max(shapeMaxX, vertex.position.x);
      shapeMinY = std::min(shapeMinY, vertex.position.y);
      shapeMaxY = std::max(shapeMaxY, vertex.position.y);
    }
  }

  // Reads from the current render target, so callers select the right layer first. If the read
  // fails the pixels come back fully transparent, with no error reported.
  std::vector<std::uint8_t> Read(SDL_Rect rect) const {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(rect.w) * rect.h * 4);
    if (SDL_RenderReadPixels(renderer, &rect, SDL_PIXELFORMAT_RGBA32, pixels.data(), rect.w * 4) != 0) {
      std::fill(pixels.begin(), pixels.end(), std::uint8_t{0});
    }
    return pixels;
  }

  // The offscreen surface takes textured quads from our own rasteriser
  // (see software_raster.hpp) except while drawing into a mask layer.
  bool CanRaster(const Texture* texture) const noexcept {
    // Texels exist only for textures made or updated by an offscreen renderer; a texture without
    // them takes SDL's path.
    return surface && mask == MaskPhase::None && texture && texture->Texels() && !texture->Texels()->empty();
  }
  Detail::QuadBatch batch;

  Detail::RasterTarget RasterTargetNow() const {
    Detail::RasterTarget t;
    t.pixels = static_cast<std::uint8_t*>(surface->pixels);
    t.pitch = surface->pitch;
    t.size = {surface->w, surface->h};
    t.clip = clip ? *clip : RectI{0, 0, surface->w, surface->h};
    t.clip.x = std::max(t.clip.x, 0);
    t.clip.y = std::max(t.clip.y, 0);
    t.clip.w = std::min(t.clip.w, surface->w - t.clip.x);
    t.clip.h = std::min(t.clip.h, surface->h - t.clip.y);
    return t;
  }

  // Queues a quad for the batch; SDL's queued draws land first, keeping the order.
  void QueueQuad(const Texture& texture, const Vec2 corners[4], const Vec2 uv[4], Color tint) {
    // Needed only when a batch starts: while it holds quads, other drawing calls empty it before
    // they use SDL, so nothing of SDL's can be waiting.
    if (batch.Empty()) SDL_RenderFlush(renderer);
    Detail::QuadCommand c;
    c.texture = {texture.Texels()->data(), texture.GetSize()};
    // Shares ownership of the texels, so the raw pointer above stays valid if the texture is
    // destroyed or given new texels before the batch is drawn.
    c.keepAlive = texture.Texels();
    std::copy(corners, corners + 4, c.corners);
    std::copy(uv, uv + 4, c.uv);
    c.tint = tint;
    // The clip is stored with each quad because SetClip does not flush: quads queued before a clip
    // change keep the old one.
    c.clip = RasterTargetNow().clip;
    batch.Add(c);
  }
  // Draws queued quads; every use of SDL's drawing (and any texture change) comes after this.
  void FlushQuads() {
    if (!batch.Empty()) batch.Flush(RasterTargetNow());
  }

  void ApplyClip() {
    if (clip) {
      SDL_Rect r{clip->x, clip->y, clip->w, clip->h};
      SDL_RenderSetClipRect(renderer, &r);
    } else {
      SDL_RenderSetClipRect(renderer, nullptr);
    }
  }
};

Renderer::Renderer(std::unique_ptr<State> state) : _state(std::move(state)) {
  // FillRect relies on blending being the resting state: it turns blending off for opaque fills
  // and then puts it back.
  SDL_SetRenderDrawBlendMode(_state->renderer, SDL_BLENDMODE_BLEND);
}

Renderer::~Renderer() = default;

std::unique_ptr<Renderer> Renderer::CreateOffscreen(Size size) {
  if (size.width <= 0 || size.height <= 0) throw std::invalid_argument("Renderer::CreateOffscreen: size must be positive");
  // The state owns the surface and the renderer from the moment they are made, so a throw below
  // releases what already exists.
  auto state = std::make_unique<State>();
  state->surface = SDL_CreateRGBSurfaceWithFormat(0, size.width, size.height, 32, SDL_PIXELFORMAT_RGBA32);
  if (!state->surface) throw std::runtime_error(std::string("Renderer: no offscreen surface: ") + SDL_GetError());
  state->renderer = SDL_CreateSoftwareRenderer(state->surface);
  if (!state->renderer) throw std::runtime_error(std::string("Renderer: no software renderer: ") + SDL_GetError());
  return std::unique_ptr<Renderer>(new Renderer(std::move(state)));
}

std::unique_ptr<Renderer> Renderer::CreateForWindow(Window& window, bool software) {
  auto state = std::make_unique<State>();
  state->window = &window;
  const Uint32 flags = software ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED;
  state->renderer = SDL_CreateRenderer(window.Native(), -1, flags | SDL_RENDERER_TARGETTEXTURE);
  // A machine without a usable accelerated driver still gets a picture; only when the software
  // renderer fails as well does this throw.
  if (!state->renderer && !software) state->renderer = SDL_CreateRenderer(window.Native(), -1, SDL_RENDERER_SOFTWARE);
  if (!state->renderer) throw std::runtime_error(std::string("Renderer: no renderer for the window: ") + SDL_GetError());
  return std::unique_ptr<Renderer>(new Renderer(std::move(state)));
}

Size Renderer::OutputSize() const noexcept { return _state->Output(); }
bool Renderer::IsOffscreen() const noexcept { return _state->surface != nullptr; }
SDL_Renderer* Renderer::Native() const noexcept { return _state->renderer; }

std::string Renderer::DriverName() const {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(_state->renderer, &info) != 0 || !info.name) return "unknown";
  return info.name;
}

std::shared_ptr<Texture> Renderer::CreateTexture(const Image& image) {
  if (image.Empty()) throw std::invalid_argument("Renderer::CreateTexture: the image is empty");
  SDL_Texture* t = SDL_CreateTexture(_state->renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                     image.size.width, image.size.height);
  if (!t) throw std::runtime_error(std::string("Renderer: cannot create a texture: ") + SDL_GetError());
  SDL_UpdateTexture(t, nullptr, image.rgba.data(), image.size.width * 4);
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  auto texture = std::make_shared<Texture>(t, image.size);
  // Offscreen, the image is kept a second time with premultiplied alpha for the rasteriser. The
  // SDL texture is still needed there, for drawing into mask layers and for meshes that are not
  // quad lists.
  if (_state->surface) texture->SetTexels(Detail::Premultiply(image.rgba.data(), image.rgba.size() / 4));
  return texture;
}

void Renderer::UpdateTexture(Texture& texture, const Image& image) {
  // Quads already queued are drawn before the texture changes.
  _state->FlushQuads();
  if (image.size != texture.GetSize()) throw std::invalid_argument("Renderer::UpdateTexture: size differs from the texture's");
  SDL_UpdateTexture(texture.Native(), nullptr, image.rgba.data(), image.size.width * 4);
  if (_state->surface) texture.SetTexels(Detail::Premultiply(image.rgba.data(), image.rgba.size() / 4));
}

void Renderer::UpdateTexture(Texture& texture, const Image& image, RectI rect) {
  _state->FlushQuads();
  const Size size = texture.GetSize();
  if (image.size != Size{rect.w, rect.h} || rect.x < 0 || rect.y < 0 || rect.x + rect.w > size.width ||
      rect.y + rect.h > size.height)
    throw std::invalid_argument("Renderer::UpdateTexture: the region is not inside the texture or not the image's size");
  // An empty region passes the checks above and is simply nothing to do.
  if (image.Empty()) return;
  const SDL_Rect where{rect.x, rect.y, rect.w, rect.h};
  SDL_UpdateTexture(texture.Native(), &where, image.rgba.data(), image.size.width * 4);
  if (_state->surface) {
    // A new copy: draws still queued keep the texels they were given.
    std::vector<std::uint32_t> texels = texture.Texels() ? *texture.Texels()
                                                         : std::vector<std::uint32_t>(static_cast<std::size_t>(size.width) * size.height, 0u);
    for (int y = 0; y < rect.h; ++y) {
      const auto row = Detail::Premultiply(image.Pixel(0, y), static_cast<std::size_t>(rect.w));
      // Rows are placed by the texture's width, not the region's: in a texture 64 wide, the first
      // row of a region at (3, 2) starts at texel 2 * 64 + 3 = 131.
      std::copy(row.begin(), row.end(), texels.begin() + static_cast<std::ptrdiff_t>(rect.y + y) * size.width + rect.x);
    }
    texture.SetTexels(std::move(texels));
  }
}

void Renderer::Clear(Color color) {
  _state->FlushQuads();
  const SDL_Color c = ToSdl(color);
  SDL_SetRenderDrawColor(_state->renderer, c.r, c.g, c.b, c.a);
  // The clear covers the whole output, letterbox bars included; the caller's clip is put back
  // afterwards.
  SDL_RenderSetClipRect(_state->renderer, nullptr);
  SDL_RenderClear(_state->renderer);
  _state->ApplyClip();
}

void Renderer::SetClip(std::optional<RectI> rect) {
  _state->clip = rect;
  _state->ApplyClip();
}

namespace {
// True when a mesh is a list of quads as DrawQuad and the text painter make
// them: 4 vertices and indices {0,1,2,0,2,3} each, one colour per quad.
bool IsQuadList(const Mesh& mesh) {
  if (mesh.vertices.size() % 4 != 0 || mesh.indices.size() != mesh.vertices.size() / 4 * 6) return false;
  for (std::size_t q = 0; q < mesh.vertices.size() / 4; ++q) {
    const int b = static_cast<int>(q * 4);
    // Indices must count up through the vertices quad by quad: the second quad has to be {4, 5, 6,
    // 4, 6, 7}. Anything else, such as shared vertices, sends the mesh to SDL.
    const int* i = &mesh.indices[q * 6];
    if (i[0] != b || i[1] != b + 1 || i[2] != b + 2 || i[3] != b || i[4] != b + 2 || i[5] != b + 3) return false;
    const Color& c = mesh.vertices[q * 4].color;
    for (int k = 1; k < 4; ++k) {
      if (!(mesh.vertices[q * 4 + k].color == c)) return false;
    }
  }
  return true;
}
}  // namespace

// Chooses one of three ways. Untextured meshes on the offscreen surface are queued as triangles,
// textured quad lists there are queued as quads, and the rest goes to SDL: window output, mask
// layers and irregular textured meshes. The first two only queue, so their pixels appear at the
// next flush.
void Renderer::DrawMesh(const Texture* texture, const Mesh& mesh) {
  if (mesh.vertices.empty() || mesh.indices.empty()) return;
  if (!texture && _state->surface && _state->mask == MaskPhase::None) {
    if (_state->batch.Empty()) SDL_RenderFlush(_state->renderer);
    const RectI clip = _state->RasterTargetNow().clip;
    // One or two indices left over at the end are ignored: 7 indices make two triangles.
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
      Detail::TriangleCommand t;
      for (int k = 0; k < 3; ++k) {
        // `at` checks the range, so an index outside the vertices throws std::out_of_range instead
        // of reading stray memory; a negative one becomes a huge value and is caught too.
        const Vertex& v = mesh.vertices.at(static_cast<std::size_t>(mesh.indices[i + k]));
        t.points[k] = v.position;
        t.colors[k] = v.color;
      }
      t.clip = clip;
      _state->batch.Add(t);
    }
    return;
  }
  if (_state->CanRaster(texture) && IsQuadList(mesh)) {
    for (std::size_t q = 0; q < mesh.vertices.size(); q += 4) {
      const Vec2 corners[4] = {mesh.vertices[q].position, mesh.vertices[q + 1].position, mesh.vertices[q + 2].position,
                               mesh.vertices[q + 3].position};
      const Vec2 uvs[4] = {mesh.vertices[q].uv, mesh.vertices[q + 1].uv, mesh.vertices[q + 2].uv, mesh.vertices[q + 3].uv};
      // The first vertex's colour stands for the whole quad, which is sound because IsQuadList has
      // checked that all four are equal.
      _state->QueueQuad(*texture, corners, uvs, mesh.vertices[q].color);
    }
    return;
  }
  _state->FlushQuads();
  // One vector is kept between calls, so steady drawing stops allocating once it has grown to the
  // largest mesh.
  auto& v = _state->vertexScratch;
  v.resize(mesh.vertices.size());
  for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
    const Vertex& src = mesh.vertices[i];
    v[i] = {{src.position.x, src.position.y}, ToSdl(src.color), {src.uv.x, src.uv.y}};
  }
  _state->TrackShapeBounds(v);
  SDL_RenderGeometry(_state->renderer, texture ? texture->Native() : nullptr, v.data(), static_cast<int>(v.size()),
                     mesh.indices.data(), static_cast<int>(mesh.indices.size()));
}

void Renderer::DrawQuad(const Texture& texture, const std::array<Vec2, 4>& corners, RectF uv, Color tint) {
  if (_state->CanRaster(&texture)) {
    // Corner and texture coordinate pair up by index, going round the quad from the uv rectangle's
    // origin: along its width, down its height and back.
    const Vec2 uvs[4] = {{uv.x, uv.y}, {uv.x + uv.w, uv.y}, {uv.x + uv.w, uv.y + uv.h}, {uv.x, uv.y + uv.h}};
    _state->QueueQuad(texture, corners.data(), uvs, tint);
    return;
  }
  _state->FlushQuads();
  const SDL_Color c = ToSdl(tint);
  auto& v = _state->vertexScratch;
  v.resize(4);
  v[0] = {{corners[0].x, corners[0].y}, c, {uv.x, uv.y}};
  v[1] = {{corners[1].x, corners[1].y}, c, {uv.x + uv.w, uv.y}};
  v[2] = {{corners[2].x, corners[2].y}, c, {uv.x + uv.w, uv.y + uv.h}};
  v[3] = {{corners[3].x, corners[3].y}, c, {uv.x, uv.y + uv.h}};
  static constexpr int kIndices[6] = {0, 1, 2, 0, 2, 3};
  _state->TrackShapeBounds(v);
  SDL_RenderGeometry(_state->renderer, texture.Native(), v.data(), 4, kIndices, 6);
}

void Renderer::FillRect(RectF rect, Color color) {
  _state->FlushQuads();
  if (_state->mask == MaskPhase::Shape) {
    // Mask shapes go through the mesh path, which tracks their bounds.
    Mesh mesh;
    const std::array<Vec2, 4> corners{Vec2{rect.x, rect.y}, Vec2{rect.x + rect.w, rect.y},
                                      Vec2{rect.x + rect.w, rect.y + rect.h}, Vec2{rect.x, rect.y + rect.h}};
    for (const Vec2& p : corners) mesh.vertices.push_back({p, color, {}});
    mesh.indices = {0, 1, 2, 0, 2, 3};
    // DrawMesh cannot take the batch here, as the mask is in its Shape phase; it goes on to
    // TrackShapeBounds and SDL.
    DrawMesh(nullptr, mesh);
    return;
  }
  // An axis-aligned fill: SDL's rectangle fill is a memset-speed loop where
  // its triangle path costs about 10 ns a pixel in software.
  // An opaque one skips blending altogether (a 1080p blend costs ~20 ms in software).
  const SDL_Color c = ToSdl(color);
  SDL_SetRenderDrawColor(_state->renderer, c.r, c.g, c.b, c.a);
  const bool opaque = c.a == 255;
  if (opaque) SDL_SetRenderDrawBlendMode(_state->renderer, SDL_BLENDMODE_NONE);
  const SDL_FRect r{rect.x, rect.y, rect.w, rect.h};
  SDL_RenderFillRectF(_state->renderer, &r);
  // Left off, this would make later translucent fills overwrite what is beneath them.
  if (opaque) SDL_SetRenderDrawBlendMode(_state->renderer, SDL_BLENDMODE_BLEND);
}

void Renderer::FillPolygon(std::span<const Vec2> points, Color color) {
  Mesh mesh;
  AppendPolygon(mesh, points, color);
  DrawMesh(nullptr, mesh);
}

void Renderer::DrawPolyline(std::span<const Vec2> points, float width, Color start, Color end, bool closed) {
  Mesh mesh;
  AppendPolyline(mesh, points, width, start, end, closed);
  DrawMesh(nullptr, mesh);
}

bool Renderer::InMask() const noexcept { return _state->mask != MaskPhase::None; }

// Starts a mask: until BeginMaskShape, drawing goes to a transparent layer the size of the output,
// so screen coordinates stay the same. Quads queued earlier are flushed first, because they belong
// to the surface and not to the layer.
void Renderer::BeginMaskedContent() {
  _state->FlushQuads();
  if (_state->mask != MaskPhase::None) throw std::logic_error("Renderer::BeginMaskedContent: masks do not nest; call EndMask first");
  SDL_Texture* layer = _state->EnsureTarget(_state->maskContent);
  SDL_SetRenderTarget(_state->renderer, layer);
  SDL_SetRenderDrawColor(_state->renderer, 0, 0, 0, 0);
  SDL_RenderClear(_state->renderer);
  // SDL drops the clip when a texture becomes the render target, so it is set again here and in
  // BeginMaskShape.
  _state->ApplyClip();
  // Set last: if the layer cannot be made, the throw leaves no mask open.
  _state->mask = MaskPhase::Content;
}

void Renderer::BeginMaskShape() {
  _state->FlushQuads();
  if (_state->mask != MaskPhase::Content) throw std::logic_error("Renderer::BeginMaskShape: call BeginMaskedContent first");
  SDL_Texture* layer = _state->EnsureTarget(_state->maskShape);
  SDL_SetRenderTarget(_state->renderer, layer);
  SDL_SetRenderDrawColor(_state->renderer, 0, 0, 0, 0);
  SDL_RenderClear(_state->renderer);
  _state->ApplyClip();
  // Back to the empty bounds, so that the previous mask's area is not carried over.
  _state->shapeMinX = _state->shapeMinY = 0;
  _state->shapeMaxX = _state->shapeMaxY = -1;
  _state->mask = MaskPhase::Shape;
}

void Renderer::EndMask() {
  _state->FlushQuads();
  if (_state->mask != MaskPhase::Shape) throw std::logic_error("Renderer::EndMask: call BeginMaskShape first");
  State& s = *_state;
  s.mask = MaskPhase::None;
  const Size out = s.Output();
  // Only the mask's bounding box can show content, so only it is read back:
  // a 200x200 mask costs 160 KB of reads, not the whole frame.
  const int x0 = std::clamp(static_cast<int>(std::floor(s.shapeMinX)), 0, out.width);
  const int y0 = std::clamp(static_cast<int>(std::floor(s.shapeMinY)), 0, out.height);
  const int x1 = std::clamp(static_cast<int>(std::ceil(s.shapeMaxX)), 0, out.width);
  const int y1 = std::clamp(static_cast<int>(std::ceil(s.shapeMaxY)), 0, out.height);
  SDL_Rect region{x0, y0, x1 - x0, y1 - y0};
  std::vector<std::uint8_t> shape;
  if (region.w > 0 && region.h > 0) shape = s.Read(region);
  // The shape was still the render target for the first read; the content layer has to be selected
  // for the second.
  SDL_SetRenderTarget(s.renderer, s.maskContent.get());
  std::vector<std::uint8_t> content;
  if (region.w > 0 && region.h > 0) content = s.Read(region);
  SDL_SetRenderTarget(s.renderer, nullptr);
  // SetClip may have been called inside the mask, so the output gets the current clip and not the
  // one it had before.
  s.ApplyClip();
  if (region.w <= 0 || region.h <= 0) return;
  for (std::size_t i = 0; i < content.size(); i += 4) {
    // The content's alpha is scaled by the mask's; adding 127 rounds to the nearest value: 200
    // under a mask of 128 gives (25600 + 127) / 255 = 100. The mask's colour plays no part.
    content[i + 3] = static_cast<std::uint8_t>((content[i + 3] * shape[i + 3] + 127) / 255);
  }
  SDL_Texture* scratch = s.EnsureScratch({region.w, region.h});
  SDL_Rect upload{0, 0, region.w, region.h};
  SDL_UpdateTexture(scratch, &upload, content.data(), region.w * 4);
  // Source and target have the same size, so the pixels land one to one where they were drawn,
  // blended over the output and within its clip.
  SDL_RenderCopy(s.renderer, scratch, &upload, &region);
}

void Renderer::DrawBlurPanel(RectI rect, int radius, Color tint) {
  _state->FlushQuads();
  State& s = *_state;
  const Size out = s.Output();
  // Inside the clip too: the panel draws nothing beyond it, and what lies
  // beyond it (letterbox bars) is not the picture to blur.
  const RectI bounds = s.clip ? *s.clip : RectI{0, 0, out.width, out.height};
  const int x0 = std::clamp(rect.x, std::max(bounds.x, 0), out.width);
  const int y0 = std::clamp(rect.y, std::max(bounds.y, 0), out.height);
  // With a clip from x = 100 on, a panel at x = 50 and 200 wide covers 100 to 250. The blur sees
  // only those 150 columns and repeats its edge colours beyond them.
  const int x1 = std::clamp(rect.x + rect.w, 0, std::min(bounds.x + bounds.w, out.width));
  const int y1 = std::clamp(rect.y + rect.h, 0, std::min(bounds.y + bounds.h, out.height));
  const SDL_Rect region{x0, y0, x1 - x0, y1 - y0};
  if (region.w <= 0 || region.h <= 0) return;
  // The plain tint is the fallback for a radius of 0 and for a failed readback. A successful blur
  // already includes the tint, and it runs even when the tint's alpha is 0.
  if (radius <= 0 || !s.Blur(region, radius, tint)) {
    if (tint.a <= 0.0f) return;
    FillRect({static_cast<float>(region.x), static_cast<float>(region.y), static_cast<float>(region.w),
              static_cast<float>(region.h)},
             tint);
  }
}

void Renderer::DrawFade(Color color) {
  if (color.a <= 0.0f) return;
  const Size out = OutputSize();
  // Goes through FillRect, so the current clip still limits the fade.
  FillRect({0, 0, static_cast<float>(out.width), static_cast<float>(out.height)}, color);
}

Image Renderer::ReadPixels() const {
  // Queued quads are not in SDL's picture yet; without this flush they would be missing from the
  // image.
  _state->FlushQuads();
  Image image;
  image.size = OutputSize();
  SDL_Rect all{0, 0, image.size.width, image.size.height};
  image.rgba = _state->Read(all);
  return image;
}

bool Renderer::SaveScreenshot(const std::string& path) const { return SavePng(ReadPixels(), path); }

void Renderer::Present() {
  _state->FlushQuads();
  // An offscreen renderer has no window to show; its picture is fetched with ReadPixels.
  if (!_state->surface) SDL_RenderPresent(_state->renderer);
}

}  // namespace Brindlecove::Render
