#include "engine/ui/image.h"

#include <algorithm>

#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_geometry.h"

namespace velmora::engine::ui {

namespace {

// uv rect (u, v, w, h; v from the top) to (u0, v0, u1, v1) with v0 at the top.
Vec4 Corners(Vec4 uv_rect) {
  return {uv_rect.x, uv_rect.y, uv_rect.x + uv_rect.z, uv_rect.y + uv_rect.w};
}

}  // namespace

void Image::Populate(UiGeometry& geometry, UiSystem& /*system*/) {
  const Rect rect = Rect_transform().Rect();
  const Vec4 color = Drawn_color();
  const Vec4 uv = Corners(sprite.uv_rect);
  switch (type) {
    case ImageType::Simple:
      geometry.AddRect(rect, uv, color, sprite.texture);
      return;
    case ImageType::Filled: {
      const float amount = std::clamp(fill_amount, 0.0f, 1.0f);
      if (amount <= 0.0f) return;
      Rect part = rect;
      Vec4 part_uv = uv;
      if (fill_method == FillMethod::Horizontal) {
        part.width = rect.width * amount;
        if (fill_from_end) part.x = rect.x + rect.width - part.width;
        const float du = (uv.z - uv.x) * amount;
        if (fill_from_end)
          part_uv.x = uv.z - du;
        else
          part_uv.z = uv.x + du;
      } else {
        part.height = rect.height * amount;
        if (fill_from_end) part.y = rect.y + rect.height - part.height;
        // v grows downwards: the bottom of the rect is uv.w.
        const float dv = (uv.w - uv.y) * amount;
        if (fill_from_end)
          part_uv.w = uv.y + dv;
        else
          part_uv.y = uv.w - dv;
      }
      geometry.AddRect(part, part_uv, color, sprite.texture);
      return;
    }
    case ImageType::Sliced:
      break;
  }
  // Nine patches. Borders in UI units, shrunk together when the rect is too small.
  const float ppu = pixels_per_unit_multiplier > 0.0f ? pixels_per_unit_multiplier : 1.0f;
  Vec4 b = sprite.border / ppu;  // left, bottom, right, top
  const float sx = b.x + b.z > rect.width && b.x + b.z > 0.0f ? rect.width / (b.x + b.z) : 1.0f;
  const float sy = b.y + b.w > rect.height && b.y + b.w > 0.0f ? rect.height / (b.y + b.w) : 1.0f;
  b.x *= sx;
  b.z *= sx;
  b.y *= sy;
  b.w *= sy;
  const Vec2 px = glm::max(sprite.pixel_size, Vec2(1.0f));
  const float du = uv.z - uv.x;
  const float dv = uv.w - uv.y;
  const float xs[4] = {rect.x, rect.x + b.x, rect.x + rect.width - b.z, rect.x + rect.width};
  const float ys[4] = {rect.y, rect.y + b.y, rect.y + rect.height - b.w, rect.y + rect.height};
  const float us[4] = {uv.x, uv.x + du * sprite.border.x / px.x, uv.z - du * sprite.border.z / px.x,
                       uv.z};
  // v from the top: the bottom row of the rect is the bottom of the texture.
  const float vs[4] = {uv.w, uv.w - dv * sprite.border.y / px.y, uv.y + dv * sprite.border.w / px.y,
                       uv.y};
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      const Rect cell{xs[col], ys[row], xs[col + 1] - xs[col], ys[row + 1] - ys[row]};
      if (cell.width <= 0.0f || cell.height <= 0.0f) continue;
      geometry.AddRect(cell, Vec4(us[col], vs[row + 1], us[col + 1], vs[row]), color,
                       sprite.texture);
    }
  }
}

}  // namespace velmora::engine::ui
