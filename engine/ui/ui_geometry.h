#pragma once

// Writes UI quads into a draw list. Graphics give their geometry in their own
// local UI units (y-up); this turns it into target pixels with the origin at the
// top-left, batching consecutive quads of one texture and one clip rect into one
// command. With pixel snapping on and an unrotated element, quad edges land on
// whole pixels.

#include "engine/core/math.h"
#include "engine/render/ui_draw_list.h"
#include "engine/ui/rect_layout.h"

namespace velmora::engine::ui {

class UiGeometry {
 public:
  explicit UiGeometry(render::UiDrawList& list) : list_(&list) {}

  void Reset(IVec2 target_size);
  // `local_to_canvas` maps the element's local units into canvas pixels (y-up).
  void SetTransform(const Mat4& local_to_canvas, bool pixel_snap);
  // `clip` in target pixels (top-left origin: x, y, width, height).
  void SetClip(bool has_clip, Vec4 clip);
  void SetAlpha(float alpha) { alpha_ = alpha; }
  float Alpha() const { return alpha_; }

  // Pixels per local unit along x (the scale text is rasterised at).
  float Pixels_per_unit() const { return pixels_per_unit_; }
  bool Snapping() const { return snap_; }

  // A rect in local units; `uv` is (u0, v0, u1, v1) with v0 at the rect's TOP.
  void AddRect(const Rect& local, Vec4 uv, Vec4 color, render::TextureId texture);
  // A quad placed in whole pixels from `origin_local` (a local point): pixel
  // offsets x right, y DOWN. Used for glyphs, so text is never resampled.
  void AddPixelQuad(Vec2 origin_local, Vec2 px_min, Vec2 px_max, Vec4 uv, Vec4 color,
                    render::TextureId texture);

  // Canvas pixels (y-up) to target pixels (y-down).
  Vec2 ToTarget(Vec3 canvas_point) const {
    return {canvas_point.x, static_cast<float>(list_->target_size.y) - canvas_point.y};
  }

 private:
  void AddQuad(const Vec2 (&corners)[4], Vec4 uv, Vec4 color, render::TextureId texture);
  render::UiDrawList* list_;
  Mat4 matrix_{1.0f};
  bool snap_ = false;  // snapping asked for and the matrix is axis-aligned
  float pixels_per_unit_ = 1.0f;
  bool has_clip_ = false;
  Vec4 clip_{0.0f};
  float alpha_ = 1.0f;
};

}  // namespace velmora::engine::ui
