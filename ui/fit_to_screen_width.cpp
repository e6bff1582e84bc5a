/*
 * Each late update compares the object's width with that of its parent canvas and sets a uniform
 * local scale.
 */
#include "ui/fit_to_screen_width.h"

#include <algorithm>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace orvant::velmora::modules::generic {

float FitToScreenWidth::ScaleFor(float designed_width, float canvas_width, float margin) {
  const float room = canvas_width - 2.0f * margin;
  // Without a usable width or any room between the margins, the scale stays 1, which also avoids
  // dividing by zero.
  if (designed_width <= 0.0f || room <= 0.0f) return 1.0f;
  // A width of 800 in a canvas of 464 with margin 32 leaves 400, so the scale is 0.5.
  return std::min(1.0f, room / designed_width);
}

void FitToScreenWidth::OnLateUpdate() {
  auto* own = Object().GetComponent<engine::ui::RectTransform>();
  auto* canvas = Object().GetComponentInParent<engine::ui::Canvas>();
  if (own == nullptr || canvas == nullptr) return;
  auto* canvas_rect = canvas->Object().GetComponent<engine::ui::RectTransform>();
  if (canvas_rect == nullptr) return;
  const float scale = ScaleFor(own->Rect().width, canvas_rect->Rect().width, margin);
  if (Transform().Local_scale() != engine::Vec3(scale, scale, 1.0f))
    Transform().Local_scale(engine::Vec3(scale, scale, 1.0f));
}

}  // namespace orvant::velmora::modules::generic
