#pragma once

// A small software rasteriser for previews: Gouraud-shaded triangles with a depth
// buffer, lines and filled rectangles, into an 8-bit RGB image. Screen
// coordinates are pixels with y down; depth grows away from the viewer.

#include <cstdint>
#include <vector>

#include "engine/core/math.h"

namespace velmora::studio {

using engine::Vec2;
using engine::Vec3;

class SoftwareRasterizer {
 public:
  SoftwareRasterizer(int width, int height, Vec3 background);

  int Width() const { return width_; }
  int Height() const { return height_; }
  const std::vector<uint8_t>& Pixels() const { return rgb_; }

  // Forgets depth in a rectangle, so that each panel of a sheet draws on its own.
  void ClearDepth(int x0, int y0, int x1, int y1);
  void FillRect(int x0, int y0, int x1, int y1, Vec3 colour);
  // Vertices are (screen x, screen y, depth); colours per vertex.
  void DrawTriangle(Vec3 a, Vec3 b, Vec3 c, Vec3 colour_a, Vec3 colour_b, Vec3 colour_c);
  // A line of about `width` pixels drawn over everything (no depth test).
  void DrawLine(Vec2 a, Vec2 b, Vec3 colour, float width = 1.0f);
  // Text in a 5x7 pixel font scaled by `scale`; upper-case letters, digits and . , : - + = / ( ) %.
  void DrawText(int x, int y, const char* text, Vec3 colour, int scale = 1);

 private:
  void Plot(int x, int y, Vec3 colour);

  int width_;
  int height_;
  std::vector<uint8_t> rgb_;
  std::vector<float> depth_;
};

}  // namespace velmora::studio
