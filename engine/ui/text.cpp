/*
 * Keeps a cached pixel layout of the string and serves both metrics and drawing from it. Setters
 * only mark the cache stale; the next call to Layout() does the shaping, so several changes in a
 * row cost one pass. Layout pixels run down from the rect's top-left corner while local units run
 * up, so the metric methods flip y and divide by the pixels per unit.
 */
#include "engine/ui/text.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/ui/glyph_atlas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_geometry.h"
#include "engine/ui/ui_system.h"

namespace velmora::engine::ui {

void Text::Content(std::string content) {
  if (content == content_) return;
  content_ = std::move(content);
  Invalidate();
}
void Text::Font_family(std::string family) {
  if (family == family_name_) return;
  family_name_ = std::move(family);
  // The name is looked up in Layout(), so it can be set before a UiSystem exists.
  family_resolved_ = false;
  Invalidate();
}
void Text::Font_weight(FontWeight weight) {
  if (style_.font.weight == weight) return;
  style_.font.weight = weight;
  Invalidate();
}
void Text::Font_size(float size) {
  if (font_size_ == size) return;
  font_size_ = std::max(0.0f, size);
  Invalidate();
}
void Text::Alignment(TextAnchor alignment) {
  if (style_.alignment == alignment) return;
  style_.alignment = alignment;
  Invalidate();
}
void Text::Horizontal_overflow(HorizontalOverflow overflow) {
  if (style_.horizontal_overflow == overflow) return;
  style_.horizontal_overflow = overflow;
  Invalidate();
}
void Text::Vertical_overflow(VerticalOverflow overflow) {
  if (style_.vertical_overflow == overflow) return;
  style_.vertical_overflow = overflow;
  Invalidate();
}
void Text::Line_spacing(float spacing) {
  if (style_.line_spacing == spacing) return;
  style_.line_spacing = spacing;
  Invalidate();
}

// Holds the system weakly and searches the World's instances again once the reference is empty, so
// a replaced system is picked up.
UiSystem* Text::System() {
  if (UiSystem* system = system_.Get()) return system;
  system_ = World().Instances().Get<UiSystem>();
  return system_.Get();
}

float Text::Pixels_per_unit() {
  Rect_transform().EnsureLayout();
  // The length of the matrix's first column is the scale along local x. A zero scale falls back to
  // 1 because callers divide by the result.
  const float ppu = glm::length(Vec3(Transform().Local_to_world()[0]));
  return ppu > 0.0f ? ppu : 1.0f;
}

const TextLayout& Text::Layout() {
  UiSystem* system = System();
  // Without a system the last layout is returned as it stands, which is empty if none was ever
  // made.
  if (system == nullptr) return layout_;
  const float ppu = Pixels_per_unit();
  // A 14-unit font at 1.5 pixels per unit is laid out at 21 pixels. The floor of 1 also keeps the
  // size distinct from 0, which marks an unmeasured preferred size.
  const int pixels = std::max(1, static_cast<int>(std::lround(font_size_ * ppu)));
  const Vec2 box = Rect_transform().Rect().Size() * ppu;
  // The box comparison allows 0.01 pixel of drift so that float noise in the rect does not cause
  // reshaping.
  if (!dirty_ && pixels == laid_out_pixels_ && ppu == laid_out_ppu_ &&
      glm::all(glm::lessThan(glm::abs(box - laid_out_box_), Vec2(0.01f)))) {
    return layout_;
  }
  if (!family_resolved_) {
    const int family = system->Fonts().FindFamily(family_name_);
    // An unknown family name falls back to family 0.
    style_.font.family = family >= 0 ? family : 0;
    family_resolved_ = true;
  }
  style_.pixel_size = pixels;
  layout_ = LayoutText(system->Fonts(), content_, style_, box);
  laid_out_box_ = box;
  laid_out_pixels_ = pixels;
  laid_out_ppu_ = ppu;
  dirty_ = false;
  ++layout_count_;
  return layout_;
}

Vec2 Text::Preferred_pixels() {
  UiSystem* system = System();
  if (system == nullptr) return Vec2(0.0f);
  Layout();  // resolves the family and the pixel size
  // Invalidate() resets preferred_pixels_ to 0, so a changed text or style is measured again here,
  // as is a changed pixel size. A change of the box alone keeps the measurement.
  if (preferred_pixels_ != laid_out_pixels_) {
    preferred_size_ = MeasureText(system->Fonts(), content_, style_.font, laid_out_pixels_);
    preferred_pixels_ = laid_out_pixels_;
  }
  return preferred_size_;
}

float Text::PreferredWidth() { return Preferred_pixels().x / Pixels_per_unit(); }

float Text::PreferredHeight() { return Preferred_pixels().y / Pixels_per_unit(); }

Vec2 Text::CaretLocalPosition(size_t byte) {
  const TextLayout& layout = Layout();
  const Rect rect = Rect_transform().Rect();
  const float ppu = Pixels_per_unit();
  const Vec2 px = layout.carets.empty() ? Vec2(0.0f) : layout.CaretFor(byte).position;
  // At 2 pixels per unit, a stop at (30, 20) lies 15 units right of and 10 units below the rect's
  // top-left corner.
  return Vec2(rect.x, rect.y + rect.height) + Vec2(px.x, -px.y) / ppu;
}

float Text::Line_height() { return Layout().line_height / Pixels_per_unit(); }

size_t Text::ByteAtLocalPoint(Vec2 local_point) {
  const TextLayout& layout = Layout();
  if (layout.carets.empty()) return 0;
  const Rect rect = Rect_transform().Rect();
  const float ppu = Pixels_per_unit();
  const Vec2 offset = local_point - Vec2(rect.x, rect.y + rect.height);
  // The inverse of the conversion in CaretLocalPosition: flip y, then scale to pixels.
  return layout.ByteAt(Vec2(offset.x, -offset.y) * ppu);
}

// Adds one quad for each line the byte range touches, offset from that line's top. It reads
// layout_ directly, so Layout() must have run first, as Populate() makes sure.
void Text::DrawRange(UiGeometry& geometry, Vec2 origin, size_t begin, size_t end, float y_offset,
                     float height, Vec4 color) {
  if (begin >= end) return;
  for (const TextLine& line : layout_.lines) {
    const size_t b = std::max(begin, line.first_byte);
    const size_t e = std::min(end, line.end_byte);
    // An empty piece counts only where the range runs on past the line's end
    // (a selected line feed), so it shows.
    if (b > e || (b == e && !(end > line.end_byte && begin <= line.end_byte))) continue;
    const float x0 = layout_.CaretFor(b).position.x;
    // The two-pixel minimum keeps an empty selected line visible: for a line at bytes 6..6 and a
    // range of 3..8, both ends fall on the same stop.
    const float x1 = std::max(layout_.CaretFor(e).position.x, x0 + 2.0f);
    geometry.AddPixelQuad(origin, Vec2(x0, line.top + y_offset),
                          Vec2(x1, line.top + y_offset + height), Vec4(0.0f), color,
                          render::TextureId::Null);
  }
}

// Adds quads in the order selection, glyphs, underline, caret, all relative to the rect's top-left
// corner.
void Text::Populate(UiGeometry& geometry, UiSystem& system) {
  Layout();
  const Rect rect = Rect_transform().Rect();
  const Vec2 origin(rect.x, rect.y + rect.height);  // layout origin: the rect's top-left
  const float line_height = layout_.line_height;

  if (decorations.selection_end > decorations.selection_begin) {
    DrawRange(geometry, origin, decorations.selection_begin, decorations.selection_end, 0.0f,
              line_height, decorations.selection_color);
  }

  GlyphAtlas& atlas = system.Atlas();
  const float page = static_cast<float>(atlas.Page_size());
  const Vec4 color = Drawn_color();
  for (const LaidOutGlyph& glyph : layout_.glyphs) {
    const AtlasGlyph& placed =
        atlas.Get(system.Fonts(), glyph.face, layout_.pixel_size, glyph.glyph);
    if (placed.width == 0) continue;
    // The pen is rounded before the whole-pixel bitmap offsets are added, so glyph corners stay on
    // whole layout pixels.
    const Vec2 pen = glm::round(glyph.origin);
    // `top` counts upwards from the baseline, so it is negated for the y-down layout.
    const Vec2 top_left =
        pen + Vec2(static_cast<float>(placed.left), static_cast<float>(-placed.top));
    const Vec2 size(static_cast<float>(placed.width), static_cast<float>(placed.height));
    const Vec4 uv(static_cast<float>(placed.x) / page, static_cast<float>(placed.y) / page,
                  static_cast<float>(placed.x + placed.width) / page,
                  static_cast<float>(placed.y + placed.height) / page);
    geometry.AddPixelQuad(origin, top_left, top_left + size, uv, color,
                          system.AtlasTexture(placed.page));
  }

  if (decorations.underline_end > decorations.underline_begin) {
    // One pixel for every 14 of font size, at least 1: 28 pixels give 2.
    const float thickness =
        std::max(1.0f, std::round(static_cast<float>(layout_.pixel_size) / 14.0f));
    // All lines share one set of font metrics, so the first line's distance from top to baseline
    // serves for each of them.
    const float baseline_offset = layout_.lines.empty()
                                      ? line_height
                                      : layout_.lines.front().baseline - layout_.lines.front().top;
    DrawRange(geometry, origin, decorations.underline_begin, decorations.underline_end,
              std::round(baseline_offset) + thickness, thickness, color);
  }
  if (decorations.caret_visible && !layout_.carets.empty()) {
    const Vec2 at = glm::round(layout_.CaretFor(decorations.caret).position);
    geometry.AddPixelQuad(
        origin, at, at + Vec2(std::max(1.0f, decorations.caret_width), std::round(line_height)),
        Vec4(0.0f), decorations.caret_color, render::TextureId::Null);
  }
}

}  // namespace velmora::engine::ui
