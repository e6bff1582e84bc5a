#pragma once

// RectTransform: the rectangle of a UI element, next to its object's Transform.
// The rect is placed in the parent's rect by anchors, pivot, size delta and
// anchored position (see rect_layout.h); its rotation and scale are the
// Transform's own local rotation and scale. Layout writes the Transform's local
// position, so move UI elements through Anchored_position, not the Transform.
//
// Units: UI units inside a canvas; the root canvas scales UI units to pixels, so
// world space of a screen-space canvas is canvas pixels, y-UP, origin at the
// bottom-left of the window.

#include <array>
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/weak_ref.h"
#include "engine/ui/rect_layout.h"

namespace velmora::engine::ui {

enum class RectAxis { Horizontal, Vertical };

class RectTransform : public Component {
 public:
  Vec2 Anchor_min() const { return input_.anchor_min; }
  void Anchor_min(Vec2 anchor);
  Vec2 Anchor_max() const { return input_.anchor_max; }
  void Anchor_max(Vec2 anchor);
  Vec2 Pivot() const { return input_.pivot; }
  void Pivot(Vec2 pivot);
  Vec2 Size_delta() const { return input_.size_delta; }
  void Size_delta(Vec2 size_delta);
  Vec2 Anchored_position() const { return input_.anchored_position; }
  void Anchored_position(Vec2 position);
  // x, y as Anchored_position; z is the local z of the Transform.
  Vec3 Anchored_position_3d() const { return {input_.anchored_position, z_}; }
  void Anchored_position_3d(Vec3 position);
  // Anchors (0,0)-(1,1) with no size delta: fills the parent.
  void StretchToParent();

  // Own rect in local space (origin at the pivot), UI units.
  ui::Rect Rect();
  // The rect's corners in canvas pixels (y-up): bottom-left, top-left,
  // top-right, bottom-right.
  std::array<Vec3, 4> GetWorldCorners();
  // Keeps the anchors and sets size_delta so the rect is `size` along `axis`.
  void SetSizeWithCurrentAnchors(RectAxis axis, float size);

  // A point in canvas pixels (y-up) on the rect's plane, in local UI units;
  // false when the rect is edge-on to the screen.
  bool ScreenToLocal(Vec2 screen_point, Vec2& local_point);
  bool ContainsScreenPoint(Vec2 screen_point);

  // The parent's RectTransform, or null at the root of a UI tree.
  RectTransform* Parent_rect() const;
  // Recomputes the rect and the Transform's local position if this or an
  // ancestor changed since the last time.
  void EnsureLayout();
  // Marks this rect and every rect below it for recomputation.
  void MarkLayoutDirty();
  // Changes whenever the rect's size or position in its parent changes.
  std::uint64_t Layout_version() const { return version_; }

  // Root canvases drive their rect from the screen (Canvas does this).
  void DriveRect(ui::Rect rect);
  bool Driven() const { return driven_; }

 private:
  RectLayoutInput input_;
  // The parent's RectTransform, looked up again only when the parent changes.
  mutable const engine::Transform* cached_parent_transform_ = nullptr;
  mutable WeakRef<RectTransform> cached_parent_rect_;
  mutable bool parent_cached_ = false;
  float z_ = 0.0f;
  ui::Rect rect_;
  ui::Rect driven_rect_;
  Vec3 applied_position_{0.0f};
  bool dirty_ = true;
  bool driven_ = false;
  std::uint64_t version_ = 0;
};

// The object's RectTransform, added if it has none.
RectTransform& RequireRectTransform(SceneObject& object);

}  // namespace velmora::engine::ui
