#pragma once

// Text: a label or paragraph. Font size is in UI units; the text is shaped and
// rasterised at exactly font size × the canvas's pixels per unit, rounded to
// whole pixels, and placed on whole pixels, so it is never blurred by resampling.
// The layout is cached: it is redone only when the content, style, pixel size
// or rect size changes.
//
// Metrics (PreferredWidth, caret positions) are in local UI units, y-up, like
// the rect; they need a UiSystem in the World (without one they read 0).

#include <cstdint>
#include <string>

#include "engine/ui/font_library.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text_layout.h"

namespace velmora::engine::ui {

class Text : public Graphic {
 public:
  const std::string& Content() const { return content_; }
  void Content(std::string content);
  const std::string& Font_family() const { return family_name_; }
  void Font_family(std::string family);
  FontWeight Font_weight() const { return style_.font.weight; }
  void Font_weight(FontWeight weight);
  float Font_size() const { return font_size_; }
  void Font_size(float size);
  TextAnchor Alignment() const { return style_.alignment; }
  void Alignment(TextAnchor alignment);
  HorizontalOverflow Horizontal_overflow() const { return style_.horizontal_overflow; }
  void Horizontal_overflow(HorizontalOverflow overflow);
  VerticalOverflow Vertical_overflow() const { return style_.vertical_overflow; }
  void Vertical_overflow(VerticalOverflow overflow);
  float Line_spacing() const { return style_.line_spacing; }
  void Line_spacing(float spacing);

  // Width and height the content needs on unwrapped lines, in UI units.
  float PreferredWidth();
  float PreferredHeight();
  // Pixels per UI unit the text is laid out at.
  float Pixels_per_unit();
  // The layout in pixels (origin at the rect's top-left, y down).
  const TextLayout& Layout();
  // Top of the caret before `byte` in local UI units, and the line height in units.
  Vec2 CaretLocalPosition(size_t byte);
  float Line_height();
  // Byte offset of the caret stop nearest a local point.
  size_t ByteAtLocalPoint(Vec2 local_point);
  // How many times the content has been shaped (a cache check for tests and tools).
  int Layout_count() const { return layout_count_; }

  // Editing decorations drawn with the text (InputField sets them). Byte offsets
  // are into Content().
  struct Decorations {
    bool caret_visible = false;
    size_t caret = 0;
    float caret_width = 1.0f;  // pixels
    Vec4 caret_color{0.0f, 0.0f, 0.0f, 1.0f};
    size_t selection_begin = 0;
    size_t selection_end = 0;
    Vec4 selection_color{0.66f, 0.81f, 1.0f, 0.75f};
    size_t underline_begin = 0;  // input-method composition
    size_t underline_end = 0;
  };
  Decorations decorations;

  void Populate(UiGeometry& geometry, UiSystem& system) override;

 private:
  UiSystem* System();
  void Invalidate() {
    dirty_ = true;
    preferred_pixels_ = 0;
  }
  // Unwrapped size in pixels at preferred_pixels_ (0: not measured yet).
  Vec2 Preferred_pixels();
  void DrawRange(UiGeometry& geometry, Vec2 origin, size_t begin, size_t end, float y, float height,
                 Vec4 color);

  std::string content_;
  std::string family_name_{kTextFamily};
  float font_size_ = 14.0f;
  TextStyle style_;
  bool family_resolved_ = false;
  bool dirty_ = true;
  TextLayout layout_;
  Vec2 laid_out_box_{-1.0f};
  int laid_out_pixels_ = 0;
  float laid_out_ppu_ = 0.0f;
  int layout_count_ = 0;
  Vec2 preferred_size_{0.0f};
  int preferred_pixels_ = 0;
  WeakRef<UiSystem> system_;
};

}  // namespace velmora::engine::ui
