/*
 * Keeps a UI rect's layout lazily: setters store the input and raise a dirty flag, and the maths
 * runs when a reader such as Rect or ScreenToLocal calls EnsureLayout. That call settles the
 * ancestors first, because a rect is computed from its parent's finished rect, and then writes the
 * local position into the Transform. Changes that can alter the size flag the rects below as well,
 * while a pure move flags this rect alone. Corners and hit tests go through the Transform's
 * matrices, so the layout has to be settled before those are read.
 */
#include "engine/ui/rect_transform.h"

#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"

namespace velmora::engine::ui {

void RectTransform::Anchor_min(Vec2 anchor) {
  if (input_.anchor_min == anchor) return;
  input_.anchor_min = anchor;
  MarkLayoutDirty();
}
void RectTransform::Anchor_max(Vec2 anchor) {
  if (input_.anchor_max == anchor) return;
  input_.anchor_max = anchor;
  MarkLayoutDirty();
}
void RectTransform::Pivot(Vec2 pivot) {
  if (input_.pivot == pivot) return;
  input_.pivot = pivot;
  MarkLayoutDirty();
}
void RectTransform::Size_delta(Vec2 size_delta) {
  if (input_.size_delta == size_delta) return;
  input_.size_delta = size_delta;
  MarkLayoutDirty();
}
void RectTransform::Anchored_position(Vec2 position) {
  if (input_.anchored_position == position) return;
  input_.anchored_position = position;
  // Moving does not change the size: only this rect's position needs redoing,
  // but children read their world corners through the Transform, which follows.
  dirty_ = true;
}
void RectTransform::Anchored_position_3d(Vec3 position) {
  Anchored_position(Vec2(position));
  if (z_ != position.z) {
    z_ = position.z;
    dirty_ = true;
  }
}

void RectTransform::StretchToParent() {
  Anchor_min(Vec2(0.0f));
  Anchor_max(Vec2(1.0f));
  Size_delta(Vec2(0.0f));
  Anchored_position(Vec2(0.0f));
}

RectTransform* RectTransform::Parent_rect() const {
  engine::Transform* parent = Transform().Parent();
  // A missing rect under a live parent is looked up again on each call, so a RectTransform added
  // to the parent later is still found.
  if (!parent_cached_ || parent != cached_parent_transform_ ||
      (cached_parent_rect_.Get() == nullptr && parent != nullptr)) {
    cached_parent_transform_ = parent;
    cached_parent_rect_ =
        parent == nullptr ? nullptr : parent->Object().GetComponent<RectTransform>();
    parent_cached_ = true;
  }
  return cached_parent_rect_.Get();
}

void RectTransform::MarkLayoutDirty() {
  dirty_ = true;
  // A child without a RectTransform ends the walk on its branch, matching Parent_rect, which looks
  // at the direct parent only.
  for (engine::Transform* child : Transform().Children()) {
    if (auto* rect = child->Object().GetComponent<RectTransform>()) rect->MarkLayoutDirty();
  }
}

void RectTransform::DriveRect(ui::Rect rect) {
  if (driven_ && driven_rect_ == rect) return;
  driven_ = true;
  driven_rect_ = rect;
  MarkLayoutDirty();
}

void RectTransform::EnsureLayout() {
  RectTransform* parent = Parent_rect();
  // Runs even when this rect is up to date, since an ancestor moved through Anchored_position does
  // not flag its descendants.
  if (parent != nullptr) parent->EnsureLayout();
  if (!dirty_) return;
  dirty_ = false;
  ui::Rect rect;
  // A driven rect ignores the anchors and leaves the Transform's position alone.
  if (driven_) {
    rect = driven_rect_;
  } else {
    // At the root, a zero parent rect puts the anchors at the origin and makes the size equal to
    // size_delta.
    const ui::Rect parent_rect = parent != nullptr ? parent->rect_ : ui::Rect{};
    const RectLayout layout = ComputeRectLayout(parent_rect, input_);
    rect = layout.rect;
    const Vec3 position(layout.local_position, z_);
    // The Transform is compared as well, so a position written to it directly is replaced at the
    // next dirty layout.
    if (position != applied_position_ || Transform().Local_position() != position) {
      applied_position_ = position;
      Transform().Local_position(position);
      ++version_;
    }
  }
  if (!(rect == rect_)) {
    rect_ = rect;
    ++version_;
  }
}

ui::Rect RectTransform::Rect() {
  EnsureLayout();
  return rect_;
}

std::array<Vec3, 4> RectTransform::GetWorldCorners() {
  const ui::Rect r = Rect();
  const engine::Transform& t = Transform();
  return {t.TransformPoint(Vec3(r.x, r.y, 0.0f)), t.TransformPoint(Vec3(r.x, r.y + r.height, 0.0f)),
          t.TransformPoint(Vec3(r.x + r.width, r.y + r.height, 0.0f)),
          t.TransformPoint(Vec3(r.x + r.width, r.y, 0.0f))};
}

void RectTransform::SetSizeWithCurrentAnchors(RectAxis axis, float size) {
  const int i = axis == RectAxis::Horizontal ? 0 : 1;
  RectTransform* parent = Parent_rect();
  const float parent_size = parent != nullptr ? parent->Rect().Size()[i] : 0.0f;
  Vec2 delta = input_.size_delta;
  delta[i] = SizeDeltaForSize(parent_size, input_.anchor_min[i], input_.anchor_max[i], size);
  Size_delta(delta);
}

bool RectTransform::ScreenToLocal(Vec2 screen_point, Vec2& local_point) {
  EnsureLayout();
  // The screen ray runs along +Z through the point; meet it with the local z = 0 plane.
  const Mat4& to_local = Transform().World_to_local();
  const Vec3 a = Vec3(to_local * Vec4(screen_point, 0.0f, 1.0f));
  const Vec3 b = Vec3(to_local * Vec4(screen_point, 1.0f, 1.0f));
  const float dz = b.z - a.z;
  if (std::abs(dz) < 1e-6f) return false;
  // With a.z = 4 and b.z = 2, dz is -2 and t is 2: the plane is met two a-to-b steps from a.
  const float t = -a.z / dz;
  local_point = Vec2(a + (b - a) * t);
  return true;
}

bool RectTransform::ContainsScreenPoint(Vec2 screen_point) {
  Vec2 local;
  return ScreenToLocal(screen_point, local) && Rect().Contains(local);
}

RectTransform& RequireRectTransform(SceneObject& object) {
  if (auto* rect = object.GetComponent<RectTransform>()) return *rect;
  return *object.AddComponent<RectTransform>();
}

}  // namespace velmora::engine::ui
