#pragma once

// Graphic: a UI element that draws. Colours are straight-alpha RGBA 0..1; the
// drawn colour is color × tint × the alpha of enclosing canvas groups (tint is
// what control transitions animate, so color stays the author's).
// Graphics draw in hierarchy order (parents before children, children in
// order): later graphics are on top and are hit first.

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/weak_ref.h"

namespace velmora::engine::ui {

class RectTransform;
class UiGeometry;
class UiSystem;

class Graphic : public Component {
 public:
  Vec4 Color() const { return color_; }
  void Color(Vec4 color) { color_ = color; }
  Vec4 Tint() const { return tint_; }
  void Tint(Vec4 tint) { tint_ = tint; }
  // Only raycast targets are hit by pointers.
  bool Raycast_target() const { return raycast_target_; }
  void Raycast_target(bool target) { raycast_target_ = target; }

  RectTransform& Rect_transform();
  // Whether a pointer at `local_point` (local UI units) hits this graphic;
  // the whole rect by default.
  virtual bool HitsLocalPoint(Vec2 local_point);
  // Emits this graphic's quads; `geometry` already has its transform, clip and alpha.
  virtual void Populate(UiGeometry& geometry, UiSystem& system) = 0;

  void OnCreated() override;

 protected:
  Vec4 Drawn_color() const { return color_ * tint_; }

 private:
  Vec4 color_{1.0f};
  Vec4 tint_{1.0f};
  bool raycast_target_ = true;
  WeakRef<RectTransform> rect_;
};

}  // namespace velmora::engine::ui
