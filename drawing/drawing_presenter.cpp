/*
 * Copies plain drawing data onto engine components: an element's order and camera-projected
 * strokes onto a stroke renderer, an overlay text's place, size, content and colour onto a UI text
 * and its rect.
 */
#include "drawing/drawing_presenter.h"

#include "engine/render/stroke_layer.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace orvant::velmora::modules::drawing {

void PresentElementStrokes(const DrawingElement& element, const DrawingCamera& camera,
                           ::velmora::engine::render::StrokeRenderer& renderer) {
  renderer.Order_key(element.Render_order());
  renderer.Paths(element.StrokePaths(camera));
}

void PresentOverlayText(const OverlayText& overlay, ::velmora::engine::ui::Text& text,
                        ::velmora::engine::ui::RectTransform& rect) {
  // With both anchors on one corner, Size_delta is the full size, not an offset from the parent's
  // size.
  rect.Anchor_min(Vec2(0.0f));
  rect.Anchor_max(Vec2(0.0f));
  rect.Pivot(Vec2(0.0f));
  rect.Anchored_position(overlay.anchored_position);
  rect.Size_delta(overlay.size);
  text.Content(overlay.text);
  text.Font_size(static_cast<float>(overlay.font_size));
  // The placeholder reads fainter than typed text.
  Vec4 color = overlay.color;
  // Works on a copy: alpha 0.8 shows as 0.4, and repeated calls fade no further.
  if (overlay.shows_placeholder) color.a *= 0.5f;
  text.Color(color);
}

}  // namespace orvant::velmora::modules::drawing
