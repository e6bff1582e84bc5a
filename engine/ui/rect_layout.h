#pragma once

// Layout maths of rect transforms, free of the scene. UI space is y-UP: a rect's
// (x, y) is its bottom-left corner, as phone engines have it. Conversion to the
// draw list's top-left pixel origin happens once, when the draw list is built.

#include "engine/core/math.h"

namespace velmora::engine::ui {

struct Rect {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;

  Vec2 Min() const { return {x, y}; }
  Vec2 Max() const { return {x + width, y + height}; }
  Vec2 Size() const { return {width, height}; }
  Vec2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  // Half-open on the max side, so adjacent rects never both contain a point.
  bool Contains(Vec2 p) const {
    return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height;
  }
  static Rect FromMinMax(Vec2 min, Vec2 max) {
    return {min.x, min.y, max.x - min.x, max.y - min.y};
  }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// Intersection; empty (zero size at a's corner) when they do not overlap.
Rect Intersect(const Rect& a, const Rect& b);

struct RectLayoutInput {
  Vec2 anchor_min{0.5f};
  Vec2 anchor_max{0.5f};
  Vec2 pivot{0.5f};
  Vec2 size_delta{100.0f};
  Vec2 anchored_position{0.0f};  // pivot from the anchor reference point
};

struct RectLayout {
  Vec2 local_position{0.0f};  // the pivot in the parent's local space
  Rect rect;                  // own rect in own local space (origin at the pivot)
};

// Places a rect inside `parent_rect` (the parent's own local rect): the anchors
// pick fractions of the parent, size_delta adds to the anchored span, and the
// pivot lands at the pivot-weighted anchor point plus anchored_position.
RectLayout ComputeRectLayout(const Rect& parent_rect, const RectLayoutInput& input);

// The size_delta along `axis` (0 = x, 1 = y) that gives the rect `size` with
// its current anchors inside a parent of `parent_size`.
float SizeDeltaForSize(float parent_size, float anchor_min, float anchor_max, float size);

}  // namespace velmora::engine::ui
