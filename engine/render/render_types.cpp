/*
 * Bounds-checked reads and writes of single pixels in a CPU image stored as tightly packed RGBA
 * bytes, plus a float view of the same pixel.
 */
#include "engine/render/render_types.h"

#include "engine/core/check.h"

namespace velmora::engine::render {

Rgba8 Image::Pixel(int x, int y) const {
  VELMORA_CHECK_OR_RETURN(x >= 0 && x < width && y >= 0 && y < height, Rgba8{});
  // Widened to size_t before multiplying, so a large image does not overflow int. With width 4,
  // pixel (1, 2) starts at byte (2 * 4 + 1) * 4 = 36.
  const uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

void Image::SetPixel(int x, int y, Rgba8 color) {
  VELMORA_CHECK_OR_RETURN(x >= 0 && x < width && y >= 0 && y < height);
  uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
  p[0] = color.r;
  p[1] = color.g;
  p[2] = color.b;
  p[3] = color.a;
}

Vec4 Image::PixelColor(int x, int y) const {
  const Rgba8 p = Pixel(x, y);
  return Vec4(p.r, p.g, p.b, p.a) / 255.0f;
}

}  // namespace velmora::engine::render
