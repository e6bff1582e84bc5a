#include "drawing/drawing_presenter.h"
#include "engine/render/stroke_layer.h"

namespace orvant::velmora::modules::drawing {

void PresentElementStrokes(const DrawingElement& element, const DrawingCamera& camera,
                           ::velmora::engine::render::StrokeRenderer& renderer) {
  renderer.Order_key(element.Render_order());
  renderer.Paths(element.StrokePaths(camera));
}

}  // namespace orvant::velmora::modules::drawing
