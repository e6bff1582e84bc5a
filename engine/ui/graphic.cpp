/*
 * Finds the object's RectTransform on creation, keeps it through a weak reference and fetches it
 * again once that has expired; the default hit test uses its rect.
 */
#include "engine/ui/graphic.h"

#include "engine/core/check.h"
#include "engine/core/scene_object.h"
#include "engine/ui/rect_transform.h"

namespace velmora::engine::ui {

void Graphic::OnCreated() { rect_ = &RequireRectTransform(Object()); }

RectTransform& Graphic::Rect_transform() {
  if (RectTransform* rect = rect_.Get()) return *rect;
  rect_ = &RequireRectTransform(Object());
  return *rect_.Get();
}

bool Graphic::HitsLocalPoint(Vec2 local_point) {
  return Rect_transform().Rect().Contains(local_point);
}

}  // namespace velmora::engine::ui
