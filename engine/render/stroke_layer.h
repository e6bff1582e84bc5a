#pragma once

// The 2D stroke layer: constant-width ribbons in screen space for annotations
// over a picture. A StrokeRenderer component holds the strokes of one drawn
// element; the layer tessellates each stroke once when it changes (miter joins
// limited to a bevel, butt caps, closed loops, zero-length segments skipped),
// batches every renderer's triangles by material into one draw each, in order-key
// order, with flat colours, and draws them after the 3D scene in the pixel space
// of the target (origin bottom left, y up).
//
// This header is the contract the drawing elements use; the implementation adds
// its fields.

#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace velmora::engine::render {

struct StrokePath {
  std::vector<Vec2> points;  // pixels of the target, origin bottom left
  bool closed = false;       // joins the last point to the first
  float width = 4.0f;        // pixels
  Vec4 color{1.0f};
  // A filled polygon (text backgrounds, markers) instead of a ribbon; `width` unused.
  bool filled = false;
};

class StrokeRenderer : public Component {
 public:
  // Strokes drawn later cover earlier ones; within one renderer, in list order.
  void Order_key(int32_t key);
  int32_t Order_key() const;
  void Paths(std::vector<StrokePath> paths);
  std::span<const StrokePath> Paths() const;
  void Clear();

  void OnEnabled() override;
  void OnDisabled() override;
  void OnDestroyed() override;

  // The implementation adds its fields here.
};

}  // namespace velmora::engine::render
