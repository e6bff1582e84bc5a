#pragma once

// The one place where the drawing's plain output meets the engine: an
// element's strokes go onto a StrokeRenderer of the 2D stroke layer, a text
// laid over the picture onto a UI text whose rect sits in a panel covering the
// picture (anchored at its bottom left, in its pixels).

#include "drawing/drawing_element.h"

namespace velmora::engine::render {
class StrokeRenderer;
}
namespace velmora::engine::ui {
class RectTransform;
class Text;
}  // namespace velmora::engine::ui

namespace orvant::velmora::modules::drawing {

// Its order key is the element's render order, so later elements cover earlier ones.
void PresentElementStrokes(const DrawingElement& element, const DrawingCamera& camera,
                           ::velmora::engine::render::StrokeRenderer& renderer);

void PresentOverlayText(const OverlayText& overlay, ::velmora::engine::ui::Text& text,
                        ::velmora::engine::ui::RectTransform& rect);

}  // namespace orvant::velmora::modules::drawing
