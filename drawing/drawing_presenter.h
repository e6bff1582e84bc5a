#pragma once

// Where the drawing's plain output meets the engine: an element's strokes go
// onto a StrokeRenderer of the 2D stroke layer (drawing_stroke_presenter.cpp),
// a text laid over the picture onto a UI text whose rect sits in a panel
// covering the picture, anchored at its bottom left, in its pixels
// (drawing_text_presenter.cpp).

#include <vector>

#include "drawing/drawing_board.h"
#include "drawing/drawing_element.h"

namespace velmora::engine::render {
class StrokeRenderer;
}
namespace velmora::engine::ui {
class RectTransform;
class Text;
class UiSystem;
}  // namespace velmora::engine::ui

namespace orvant::velmora::modules::drawing {

// Hands `paths` to the renderer unless it holds the same already (a still drawing is
// not tessellated again each frame).
void PresentStrokes(std::vector<StrokePath> paths, int order_key,
                    ::velmora::engine::render::StrokeRenderer& renderer);
// Its order key is the element's render order, so later elements cover earlier ones.
void PresentElementStrokes(const DrawingElement& element, const DrawingCamera& camera,
                           ::velmora::engine::render::StrokeRenderer& renderer);

// Glyph sizes from the UI's fonts (the default text family); the estimate of
// EstimatedGlyphSize once the UI system is gone.
GlyphMeasure UiGlyphMeasure(::velmora::engine::ui::UiSystem& system);

void PresentOverlayText(const OverlayText& overlay, ::velmora::engine::ui::Text& text,
                        ::velmora::engine::ui::RectTransform& rect);

}  // namespace orvant::velmora::modules::drawing
