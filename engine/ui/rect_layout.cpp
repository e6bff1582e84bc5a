/*
 * Pure functions that overlap rects, and turn anchors, pivot and size delta into a placed rect or
 * a wanted size back into a size delta.
 */
#include "engine/ui/rect_layout.h"

#include <algorithm>

namespace velmora::engine::ui {

Rect Intersect(const Rect& a, const Rect& b) {
  const Vec2 lo = glm::max(a.Min(), b.Min());
  const Vec2 hi = glm::min(a.Max(), b.Max());
  // Rects that merely touch also count as empty, and returning here keeps width and height from
  // going negative.
  if (hi.x <= lo.x || hi.y <= lo.y) return Rect{lo.x, lo.y, 0.0f, 0.0f};
  return Rect::FromMinMax(lo, hi);
}

RectLayout ComputeRectLayout(const Rect& parent_rect, const RectLayoutInput& input) {
  const Vec2 parent_min = parent_rect.Min();
  const Vec2 parent_size = parent_rect.Size();
  const Vec2 anchor_min_point = parent_min + parent_size * input.anchor_min;
  const Vec2 anchor_max_point = parent_min + parent_size * input.anchor_max;
  // In a parent 200 wide, anchors 0 to 1 with a size_delta of -20 give a width of 180.
  const Vec2 size = anchor_max_point - anchor_min_point + input.size_delta;
  RectLayout layout;
  layout.local_position = anchor_min_point + (anchor_max_point - anchor_min_point) * input.pivot +
                          input.anchored_position;
  layout.rect = Rect{-input.pivot.x * size.x, -input.pivot.y * size.y, size.x, size.y};
  return layout;
}

float SizeDeltaForSize(float parent_size, float anchor_min, float anchor_max, float size) {
  // Parent 200, anchors 0.25 to 0.75, size 120: 120 - 100 = 20.
  return size - parent_size * (anchor_max - anchor_min);
}

}  // namespace velmora::engine::ui
