/*
 * Gives a stroke renderer an element's order and paths, comparing the new paths with the ones it
 * holds before replacing them.
 */
#include <algorithm>
#include <utility>

#include "drawing/drawing_presenter.h"
#include "engine/render/stroke_layer.h"

namespace orvant::velmora::modules::drawing {

namespace {

// Floats are compared exactly, so the smallest move of one point makes two paths differ.
bool SamePath(const StrokePath& a, const StrokePath& b) {
  return a.closed == b.closed && a.filled == b.filled && a.width == b.width && a.color == b.color &&
         a.miter_limit == b.miter_limit && a.points == b.points;
}

}  // namespace

void PresentStrokes(std::vector<StrokePath> paths, int order_key,
                    ::velmora::engine::render::StrokeRenderer& renderer) {
  // Set ahead of the early return: an element may change its order while its strokes stay the
  // same.
  renderer.Order_key(order_key);
  // A still drawing keeps its tessellation: only changed strokes are handed over.
  const std::span<const StrokePath> shown = renderer.Paths();
  // The two-range form also compares lengths, so an added or removed stroke counts as a change.
  if (std::equal(shown.begin(), shown.end(), paths.begin(), paths.end(), SamePath)) return;
  renderer.Paths(std::move(paths));
}

void PresentElementStrokes(const DrawingElement& element, const DrawingCamera& camera,
                           ::velmora::engine::render::StrokeRenderer& renderer) {
  PresentStrokes(element.StrokePaths(camera), element.Render_order(), renderer);
}

}  // namespace orvant::velmora::modules::drawing
