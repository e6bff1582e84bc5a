/*
 * Draws triangles, lines, rectangles and bitmap text into one RGB image held in memory. Every
 * colour write ends in Plot, which drops pixels outside the image, so shapes may hang over its
 * edges. Only triangles read and write the depth buffer; the other shapes paint over what is there
 * and leave depth as it was, so their place in the order of calls decides what stays visible.
 */
#include "tools/studio/software_rasterizer.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace velmora::studio {

namespace {

uint8_t ToByte(float value) {
  // Adding a half before the cast rounds to nearest: 0.5 gives 128, and 1.0 gives 255.5, which
  // truncates to 255.
  return static_cast<uint8_t>(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// 5x7 glyphs, one byte per row, bit 4 is the leftmost pixel.
struct Glyph {
  char c;
  uint8_t rows[7];
};
constexpr Glyph kGlyphs[] = {
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}},
    {'D', {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}},
    {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}},
    {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}},
    {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}},
    {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}},
    {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}},
    {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}},
    {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
    {'Y', {0x11, 0x11, 0x0A, 0x04, 0x04, 0x04, 0x04}},
    {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}},
    {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}},
    {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}},
    {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}},
    {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}},
    {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}},
    {',', {0x00, 0x00, 0x00, 0x00, 0x0C, 0x04, 0x08}},
    {':', {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}},
    {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}},
    {'+', {0x00, 0x04, 0x04, 0x1F, 0x04, 0x04, 0x00}},
    {'=', {0x00, 0x00, 0x1F, 0x00, 0x1F, 0x00, 0x00}},
    {'/', {0x01, 0x01, 0x02, 0x04, 0x08, 0x10, 0x10}},
    {'(', {0x02, 0x04, 0x08, 0x08, 0x08, 0x04, 0x02}},
    {')', {0x08, 0x04, 0x02, 0x02, 0x02, 0x04, 0x08}},
    {'%', {0x18, 0x19, 0x02, 0x04, 0x08, 0x13, 0x03}},
};

// Lower-case letters share the upper-case glyphs. The cast to unsigned char is needed because
// toupper is undefined for negative values other than EOF. A character without a glyph, such as a
// space, gives null.
const Glyph* FindGlyph(char c) {
  const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const Glyph& glyph : kGlyphs) {
    if (glyph.c == upper) return &glyph;
  }
  return nullptr;
}

}  // namespace

// Depth starts at 1e30, farther than any expected vertex, so the first triangle over a pixel wins.
// The background fill sets colour only.
SoftwareRasterizer::SoftwareRasterizer(int width, int height, Vec3 background)
    : width_(width),
      height_(height),
      rgb_(static_cast<size_t>(width) * height * 3),
      depth_(static_cast<size_t>(width) * height, 1e30f) {
  FillRect(0, 0, width, height, background);
}

void SoftwareRasterizer::Plot(int x, int y, Vec3 colour) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  // Rows run from the top, three bytes a pixel: in an image 10 wide, pixel (2, 1) starts at byte
  // 36.
  uint8_t* p = &rgb_[(static_cast<size_t>(y) * width_ + x) * 3];
  p[0] = ToByte(colour.r);
  p[1] = ToByte(colour.g);
  p[2] = ToByte(colour.b);
}

// The far edges x1 and y1 are excluded, as in FillRect, so adjoining panels don't overlap. Colours
// already drawn stay.
void SoftwareRasterizer::ClearDepth(int x0, int y0, int x1, int y1) {
  for (int y = std::max(0, y0); y < std::min(height_, y1); ++y) {
    for (int x = std::max(0, x0); x < std::min(width_, x1); ++x) {
      depth_[static_cast<size_t>(y) * width_ + x] = 1e30f;
    }
  }
}

void SoftwareRasterizer::FillRect(int x0, int y0, int x1, int y1, Vec3 colour) {
  for (int y = std::max(0, y0); y < std::min(height_, y1); ++y) {
    for (int x = std::max(0, x0); x < std::min(width_, x1); ++x) Plot(x, y, colour);
  }
}

void SoftwareRasterizer::DrawTriangle(Vec3 a, Vec3 b, Vec3 c, Vec3 colour_a, Vec3 colour_b,
                                      Vec3 colour_c) {
  // Twice the signed area. Its sign follows the winding, and dividing by it below makes inside
  // weights positive either way, so both faces are drawn.
  const float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
  // A triangle seen edge-on has no inside and would divide by almost zero.
  if (std::abs(area) < 1e-8f) return;
  const int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))));
  const int x1 = std::min(width_ - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))));
  const int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))));
  const int y1 = std::min(height_ - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))));
  const float inverse_area = 1.0f / area;
  for (int y = y0; y <= y1; ++y) {
    // Coverage is tested at the pixel's centre.
    const float py = static_cast<float>(y) + 0.5f;
    for (int x = x0; x <= x1; ++x) {
      const float px = static_cast<float>(x) + 0.5f;
      // Each weight is the share of the area opposite its vertex. For a (0, 0), b (4, 0), c (0,
      // 4), pixel (0, 0) gives w0 = 12 / 16 = 0.75 and w1 = w2 = 0.125.
      const float w0 = ((b.x - px) * (c.y - py) - (b.y - py) * (c.x - px)) * inverse_area;
      const float w1 = ((c.x - px) * (a.y - py) - (c.y - py) * (a.x - px)) * inverse_area;
      const float w2 = 1.0f - w0 - w1;
      if (w0 < 0.0f || w1 < 0.0f || w2 < 0.0f) continue;
      const float z = w0 * a.z + w1 * b.z + w2 * c.z;
      float& depth = depth_[static_cast<size_t>(y) * width_ + x];
      // At equal depth the earlier triangle keeps the pixel, which also settles edges shared by
      // two triangles.
      if (z >= depth) continue;
      depth = z;
      Plot(x, y, colour_a * w0 + colour_b * w1 + colour_c * w2);
    }
  }
}

void SoftwareRasterizer::DrawLine(Vec2 a, Vec2 b, Vec3 colour, float width) {
  const float length = glm::length(b - a);
  // Two steps per pixel of length leave no gaps. At least one step keeps the division below valid
  // when both ends coincide.
  const int steps = std::max(1, static_cast<int>(length * 2.0f));
  // The brush is a square of 2 * radius + 1 pixels: width 1 gives one pixel, widths 2 and 3 both
  // give three.
  const int radius = std::max(0, static_cast<int>(width * 0.5f));
  for (int i = 0; i <= steps; ++i) {
    const Vec2 p = a + (b - a) * (static_cast<float>(i) / steps);
    // Floor, unlike a plain cast, sends -0.5 to pixel -1, so points just outside don't pile up on
    // the image's edge.
    const int cx = static_cast<int>(std::floor(p.x)), cy = static_cast<int>(std::floor(p.y));
    for (int dy = -radius; dy <= radius; ++dy) {
      for (int dx = -radius; dx <= radius; ++dx) Plot(cx + dx, cy + dy, colour);
    }
  }
}

void SoftwareRasterizer::DrawText(int x, int y, const char* text, Vec3 colour, int scale) {
  // Each character advances five columns plus one blank, times the scale. The step sits in the
  // loop header, so characters without a glyph still leave a gap.
  for (const char* c = text; *c != '\0'; ++c, x += 6 * scale) {
    const Glyph* glyph = FindGlyph(*c);
    if (glyph == nullptr) continue;
    for (int row = 0; row < 7; ++row) {
      for (int column = 0; column < 5; ++column) {
        if ((glyph->rows[row] >> (4 - column)) & 1) {
          // Each set bit becomes a scale by scale block, and the excluded far edges make
          // neighbouring blocks meet exactly.
          FillRect(x + column * scale, y + row * scale, x + (column + 1) * scale,
                   y + (row + 1) * scale, colour);
        }
      }
    }
  }
}

}  // namespace velmora::studio
