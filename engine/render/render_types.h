#pragma once

// Plain records shared by every renderer backend: resource handles, formats and
// the read-back image. No GL types appear here.

#include <cstdint>
#include <vector>

#include "engine/core/math.h"

namespace velmora::engine::render {

// Ids issued by a Renderer and given back to it (engine/render/resource_handle.h
// holds one and gives it back). Null is never a live resource: a null TextureId
// draws with a white texture (or, in a sprite, the material's main texture), and
// the null RenderTargetId is the window (or the offscreen window of a headless
// renderer), spelt RenderTargetId::Window where that is what is meant.
enum class MeshId : uint32_t { Null = 0 };
enum class TextureId : uint32_t { Null = 0 };
enum class RenderTargetId : uint32_t { Null = 0, Window = 0 };

enum class TextureFormat {
  Rgba8,  // 4 bytes a pixel, straight alpha
  R8,     // 1 byte a pixel, sampled as white with that alpha (glyph coverage)
};

struct SamplerOptions {
  bool linear = true;    // false: nearest-neighbour sampling
  bool mipmaps = false;  // build a mip chain on create and on every update
  bool repeat = false;   // false: clamp to edge
};

struct Rgba8 {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
  uint8_t a = 0;
  friend bool operator==(const Rgba8&, const Rgba8&) = default;
};

// CPU pixels, 4 bytes a pixel, row 0 is the TOP row of the picture.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;

  bool Empty() const { return width <= 0 || height <= 0; }
  // (x, y) with the origin at the top-left; the contract is 0 <= x < width, 0 <= y < height.
  Rgba8 Pixel(int x, int y) const;
  void SetPixel(int x, int y, Rgba8 color);
  // The pixel as 0..1 floats.
  Vec4 PixelColor(int x, int y) const;
};

// Axis-aligned box in the mesh's own space.
struct Bounds {
  Vec3 min{0.0f};
  Vec3 max{0.0f};
  Vec3 Center() const { return (min + max) * 0.5f; }
  Vec3 Extents() const { return (max - min) * 0.5f; }
};

}  // namespace velmora::engine::render
