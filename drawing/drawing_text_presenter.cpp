/*
 * Connects the drawing's text to the UI: it supplies a glyph measure backed by the UI system and
 * copies a computed overlay text onto a label and its rectangle.
 */
#include "drawing/drawing_presenter.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/utf8.h"

namespace orvant::velmora::modules::drawing {

GlyphMeasure UiGlyphMeasure(::velmora::engine::ui::UiSystem& system) {
  ::velmora::engine::WeakRef<::velmora::engine::ui::UiSystem> weak =
      system.Weak<::velmora::engine::ui::UiSystem>();
  // The returned function may outlive the UI system. It holds a weak reference and falls back to
  // an estimate once the system is gone.
  return [weak](char32_t code_point, int font_size) {
    ::velmora::engine::ui::UiSystem* ui = weak.Get();
    if (!ui) return EstimatedGlyphSize(code_point, font_size);
    std::string text;
    ::velmora::engine::ui::AppendUtf8(text, code_point);
    return ui->MeasureText(text, ::velmora::engine::ui::Font{}, font_size);
  };
}

void PresentOverlayText(const OverlayText& overlay, ::velmora::engine::ui::Text& text,
                        ::velmora::engine::ui::RectTransform& rect) {
  rect.Anchor_min(Vec2(0.0f));
  rect.Anchor_max(Vec2(0.0f));
  rect.Pivot(Vec2(0.0f));
  rect.Anchored_position(overlay.anchored_position);
  rect.Size_delta(overlay.size);
  text.Content(overlay.text);
  text.Font_size(static_cast<float>(overlay.font_size));
  // The placeholder reads fainter than typed text.
  Vec4 color = overlay.color;
  // Works on a copy, since the overlay is const: an alpha of 0.8 shows as 0.4.
  if (overlay.shows_placeholder) color.a *= 0.5f;
  text.Color(color);
}

}  // namespace orvant::velmora::modules::drawing
