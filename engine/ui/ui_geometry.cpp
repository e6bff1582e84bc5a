/*
 * Turns rects and pixel-placed quads into vertices, indices and draw commands of a list it doesn't
 * own. Reset comes first, since the y flip in ToTarget reads the target height it stores;
 * transform, clip and alpha then apply to the quads added after them. Both kinds of quad end in
 * AddQuad, which fades the colour and merges the quad into the last command where it can.
 */
#include "engine/ui/ui_geometry.h"

#include <cmath>

namespace velmora::engine::ui {

void UiGeometry::Reset(IVec2 target_size) {
  list_->target_size = target_size;
  list_->vertices.clear();
  list_->indices.clear();
  list_->commands.clear();
  has_clip_ = false;
  alpha_ = 1.0f;
}

void UiGeometry::SetTransform(const Mat4& local_to_canvas, bool pixel_snap) {
  matrix_ = local_to_canvas;
  pixels_per_unit_ = glm::length(Vec3(matrix_[0]));
  // Positive scales are required too, so a half turn or a mirrored element, whose off-diagonal
  // terms are also near zero, isn't snapped.
  const bool axis_aligned = std::abs(matrix_[0][1]) < 1e-5f && std::abs(matrix_[1][0]) < 1e-5f &&
                            matrix_[0][0] > 0.0f && matrix_[1][1] > 0.0f;
  snap_ = pixel_snap && axis_aligned;
}

void UiGeometry::SetClip(bool has_clip, Vec4 clip) {
  has_clip_ = has_clip;
  clip_ = clip;
}

void UiGeometry::AddRect(const Rect& local, Vec4 uv, Vec4 color, render::TextureId texture) {
  // Corners in target pixels: top-left, top-right, bottom-right, bottom-left.
  const Vec3 c[4] = {
      Vec3(matrix_ * Vec4(local.x, local.y + local.height, 0.0f, 1.0f)),
      Vec3(matrix_ * Vec4(local.x + local.width, local.y + local.height, 0.0f, 1.0f)),
      Vec3(matrix_ * Vec4(local.x + local.width, local.y, 0.0f, 1.0f)),
      Vec3(matrix_ * Vec4(local.x, local.y, 0.0f, 1.0f))};
  Vec2 corners[4] = {ToTarget(c[0]), ToTarget(c[1]), ToTarget(c[2]), ToTarget(c[3])};
  if (snap_) {
    for (Vec2& p : corners) p = glm::round(p);
  }
  AddQuad(corners, uv, color, texture);
}

void UiGeometry::AddPixelQuad(Vec2 origin_local, Vec2 px_min, Vec2 px_max, Vec4 uv, Vec4 color,
                              render::TextureId texture) {
  Vec2 corners[4];
  if (snap_) {
    // The origin is rounded once and the offsets apart from it, so a quad's size doesn't depend on
    // where it falls: from an origin of 10.4, offsets 0 and 7 give 10 and 17.
    const Vec2 origin = glm::round(ToTarget(Vec3(matrix_ * Vec4(origin_local, 0.0f, 1.0f))));
    corners[0] = origin + glm::round(px_min);
    corners[1] = origin + glm::round(Vec2(px_max.x, px_min.y));
    corners[2] = origin + glm::round(px_max);
    corners[3] = origin + glm::round(Vec2(px_min.x, px_max.y));
  } else {
    // Rotated or unsnapped: pixel offsets become local units, y flipped to local up.
    const float unit = pixels_per_unit_ > 0.0f ? 1.0f / pixels_per_unit_ : 1.0f;
    // At a uniform scale of 2 pixels per unit, an offset of 10 pixels becomes 5 local units, which
    // the matrix scales back to 10.
    auto at = [&](Vec2 px) {
      const Vec2 local = origin_local + Vec2(px.x, -px.y) * unit;
      return ToTarget(Vec3(matrix_ * Vec4(local, 0.0f, 1.0f)));
    };
    corners[0] = at(px_min);
    corners[1] = at(Vec2(px_max.x, px_min.y));
    corners[2] = at(px_max);
    corners[3] = at(Vec2(px_min.x, px_max.y));
  }
  AddQuad(corners, uv, color, texture);
}

void UiGeometry::AddQuad(const Vec2 (&corners)[4], Vec4 uv, Vec4 color, render::TextureId texture) {
  color.a *= alpha_;
  if (color.a <= 0.0f) return;
  const auto base = static_cast<uint32_t>(list_->vertices.size());
  list_->vertices.push_back({corners[0], Vec2(uv.x, uv.y), color});
  list_->vertices.push_back({corners[1], Vec2(uv.z, uv.y), color});
  list_->vertices.push_back({corners[2], Vec2(uv.z, uv.w), color});
  list_->vertices.push_back({corners[3], Vec2(uv.x, uv.w), color});
  const auto first = static_cast<uint32_t>(list_->indices.size());
  for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) list_->indices.push_back(base + i);
  if (!list_->commands.empty()) {
    render::UiDrawCommand& last = list_->commands.back();
    // A merge needs the new indices to follow the command's own without a gap. The clip rect
    // counts only while clipping is on, so a rect left over in clip_ doesn't split a batch.
    if (last.texture == texture && last.has_clip == has_clip_ &&
        (!has_clip_ || last.clip_rect == clip_) && last.first_index + last.index_count == first) {
      last.index_count += 6;
      return;
    }
  }
  render::UiDrawCommand command;
  command.texture = texture;
  command.first_index = first;
  command.index_count = 6;
  command.has_clip = has_clip_;
  command.clip_rect = clip_;
  list_->commands.push_back(command);
}

}  // namespace velmora::engine::ui
